// The glyph and colours chosen for small blocks of pixels: exact where one glyph splits the
// block's two colours, the means of both sides where none does (a pixel an edge runs through
// shared by its covered fractions), the plainest glyph on ties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "displays/terminal/block_glyph.h"

namespace {

constexpr std::uint32_t R = 0xFF0000;
constexpr std::uint32_t G = 0x00FF00;
constexpr std::uint32_t B = 0x0000FF;
constexpr std::uint32_t K = 0x000000;
constexpr std::uint32_t W = 0xFFFFFF;
constexpr std::uint32_t M = 0x800080;

constexpr BlockShape UPPER = SHAPE_UPPER_HALF;
constexpr BlockShape LEFT = SHAPE_LEFT_HALF;

// A block of step x 2 * step pixels whose rows, top first, are the colours given.
std::vector<std::uint32_t> by_rows(int step, const std::vector<std::uint32_t>& rows) {
    std::vector<std::uint32_t> pixels;
    for (const std::uint32_t colour : rows) {
        pixels.insert(pixels.end(), static_cast<std::size_t>(step), colour);
    }
    return pixels;
}

// A block of step x 2 * step pixels whose columns, left first, are the colours given.
std::vector<std::uint32_t> by_columns(int step, const std::vector<std::uint32_t>& columns) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 2 * step; ++y) {
        pixels.insert(pixels.end(), columns.begin(), columns.end());
    }
    return pixels;
}

struct Case {
    const char* name;
    int step;
    BlockShape shape;
    std::uint32_t fg;
    std::uint32_t bg;
    std::vector<std::uint32_t> pixels; // step columns x 2 * step rows
};

TEST(BlockGlyph, LeastSquaredErrorOfEachBlock) {
    // Where a glyph's edge runs through a column or row of pixels (at odd steps, and for the
    // eighths at most steps), each side's mean counts the fraction of it on that side.
    const Case cases[] = {
        {"one colour is a space", 2, SHAPE_SPACE, R, R, {R, R, R, R, R, R, R, R}},
        {"upper half", 2, UPPER, R, B, {R, R, R, R, B, B, B, B}},
        {"lower colour first is still the upper half", 2, UPPER, B, R, {B, B, B, B, R, R, R, R}},
        {"left half", 2, LEFT, R, B, {R, B, R, B, R, B, R, B}},
        {"upper left quadrant", 2, SHAPE_UPPER_LEFT, W, K, {W, K, W, K, K, K, K, K}},
        {"upper right quadrant", 2, SHAPE_UPPER_RIGHT, W, K, {K, W, K, W, K, K, K, K}},
        {"lower left quadrant", 2, SHAPE_LOWER_LEFT, W, K, {K, K, K, K, W, K, W, K}},
        {"three quadrants: the lone one is the foreground",
         2,
         SHAPE_LOWER_RIGHT,
         R,
         G,
         {G, G, G, G, G, R, G, R}},
        {"diagonal", 2, SHAPE_UPPER_LEFT | SHAPE_LOWER_RIGHT, W, K, {W, K, W, K, K, W, K, W}},
        {"a line a quarter high: the lower three quarters, colours swapped",
         2,
         shape_lower(6),
         K,
         W,
         {W, W, K, K, K, K, K, K}},
        {"means of a noisy split",
         2,
         UPPER,
         0x120000,
         0x0000F2,
         {0x100000, 0x120000, 0x110000, 0x130000, 0x0000F0, 0x0000F2, 0x0000F1, 0x0000F3}},
        {"odd step, top and bottom",
         3,
         UPPER,
         R,
         B,
         {R, R, R, R, R, R, R, R, R, B, B, B, B, B, B, B, B, B}},
        {"odd step, three columns: the left three eighths, an eighth of the middle one", 3,
         shape_left(3), 0xE31C00, 0x007788, by_columns(3, {R, G, B})},
        {"step 1: the two pixels exactly", 1, UPPER, R, B, {R, B}},
        {"step 1, one colour", 1, SHAPE_SPACE, G, G, {G, G}},
        {"the top byte is not colour", 1, SHAPE_SPACE, G, G, {0xFF00FF00, 0x0000FF00}},
        // The eighths: a row of pixels is two eighths of the height at step 4, a column two
        // eighths of the width; one of each at step 8.
        {"lower three eighths", 4, shape_lower(3), B, R, by_rows(4, {R, R, R, R, R, B, B, B})},
        {"lower one eighth", 4, shape_lower(1), W, G, by_rows(4, {G, G, G, G, G, G, G, W})},
        {"an upper eighth is the lower seven eighths, colours swapped", 4, shape_lower(7), K, W,
         by_rows(4, {W, K, K, K, K, K, K, K})},
        {"lower quarter at step 2", 2, shape_lower(2), M, R, by_rows(2, {R, R, R, M})},
        {"left quarter", 4, shape_left(2), R, B, by_columns(4, {R, B, B, B})},
        {"left seven eighths", 8, shape_left(7), G, K, by_columns(8, {G, G, G, G, G, G, G, K})},
        {"left one eighth", 8, shape_left(1), R, G, by_columns(8, {R, G, G, G, G, G, G, G})},
        // At step 3 the edge five eighths across runs through the second column, 7/8 of it
        // on the left: the left mean is red, the right one 1/9 red and 8/9 purple.
        {"an edge through a pixel shares it by the eighths on each side", 3, shape_left(5), R,
         0x8E0072, by_columns(3, {R, R, M})},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.pixels.size(), static_cast<std::size_t>(2 * c.step * c.step)) << c.name;
        const BlockGlyph glyph = block_glyph(c.pixels.data(), c.step);
        EXPECT_EQ(glyph.shape, c.shape) << c.name;
        EXPECT_EQ(glyph.fg, c.fg) << c.name;
        EXPECT_EQ(glyph.bg, c.bg) << c.name;
    }
}

// Without quadrants (the Linux console) a block takes the best of space, the full block and
// the half blocks.
TEST(BlockGlyph, HalvesOnlyWithoutQuadrants) {
    const Case cases[] = {
        {"a quadrant becomes the half that holds it",
         2,
         UPPER,
         0x808080,
         K,
         {W, K, W, K, K, K, K, K}},
        {"the left half stays", 2, LEFT, R, B, {R, B, R, B, R, B, R, B}},
        {"a diagonal: no half does better than one colour",
         2,
         SHAPE_SPACE,
         0x808080,
         0x808080,
         {W, K, W, K, K, W, K, W}},
        {"three quadrants: the half with the lone one",
         2,
         UPPER,
         G,
         0x808000,
         {G, G, G, G, G, R, G, R}},
        {"an eighth becomes the half that holds it", 4, UPPER, G, 0x40FF40,
         by_rows(4, {G, G, G, G, G, G, G, W})},
        {"odd step: the halves share the middle column", 3, LEFT, 0xAA5500, 0x0055AA,
         by_columns(3, {R, G, B})},
        {"odd step: the halves share a middle column of the left colour", 3, LEFT, R, 0xAA0055,
         by_columns(3, {R, R, M})},
    };
    for (const Case& c : cases) {
        const BlockGlyph glyph = block_glyph(c.pixels.data(), c.step, false);
        EXPECT_EQ(glyph.shape, c.shape) << c.name;
        EXPECT_EQ(glyph.fg, c.fg) << c.name;
        EXPECT_EQ(glyph.bg, c.bg) << c.name;
    }
}

// Every shape a block character draws: the quadrant shapes, the lower and left n eighths and
// the complements of all of them.
std::vector<BlockShape> drawn_shapes() {
    std::vector<BlockShape> shapes;
    for (unsigned mask = 0; mask < 16; ++mask) {
        BlockShape shape = SHAPE_SPACE;
        const BlockShape quadrant[4] = {SHAPE_UPPER_LEFT, SHAPE_UPPER_RIGHT, SHAPE_LOWER_LEFT,
                                        SHAPE_LOWER_RIGHT};
        for (unsigned q = 0; q < 4; ++q) {
            shape |= (mask >> q & 1U) != 0 ? quadrant[q] : 0;
        }
        shapes.push_back(shape);
    }
    for (int n = 1; n < 8; ++n) {
        for (const BlockShape shape : {shape_lower(n), shape_left(n)}) {
            shapes.push_back(shape);
            shapes.push_back(~shape);
        }
    }
    return shapes;
}

// Of all shapes with their sides' means, none leaves less error than the chosen one, at steps
// where the eighths fall on whole pixels and where they cut through them.
TEST(BlockGlyph, NoOtherShapeOrColourPairDoesBetter) {
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245U + 12345U;
        return (seed >> 8U) & 0xFFFFFFU;
    };
    const std::vector<BlockShape> shapes = drawn_shapes();
    for (int trial = 0; trial < 400; ++trial) {
        const int step = 2 + trial % 4;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(2 * step * step));
        const std::uint32_t few[3] = {next(), next(), next()};
        for (std::uint32_t& p : pixels) {
            p = few[next() % 3];
        }
        const BlockGlyph chosen = block_glyph(pixels.data(), step);
        // The error of a shape with each side at its own mean, the plain way: each pixel as
        // 8 x 8 samples, each sample on the side of the eighth of the cell it falls in.
        const auto error_of = [&](BlockShape shape) {
            double sum[2][3] = {};
            double weight[2] = {};
            double squares = 0;
            for (int y = 0; y < 8 * 2 * step; ++y) {
                for (int x = 0; x < 8 * step; ++x) {
                    const std::uint32_t p = pixels[static_cast<std::size_t>(y / 8) * step +
                                                   static_cast<unsigned>(x / 8)];
                    const unsigned eighth = 8U * static_cast<unsigned>(y / (2 * step)) +
                                            static_cast<unsigned>(x / step);
                    const unsigned side = (shape >> eighth) & 1U;
                    for (int k = 0; k < 3; ++k) {
                        const double v = (p >> (16 - 8 * k)) & 0xFFU;
                        sum[side][k] += v;
                        squares += v * v;
                    }
                    weight[side] += 1;
                }
            }
            double error = squares;
            for (int side = 0; side < 2; ++side) {
                for (int k = 0; k < 3 && weight[side] > 0; ++k) {
                    error -= sum[side][k] * sum[side][k] / weight[side];
                }
            }
            return error;
        };
        const double best = error_of(chosen.shape);
        for (const BlockShape shape : shapes) {
            EXPECT_LE(best, error_of(shape) + 1e-6 * (1 + best))
                << "trial " << trial << " at step " << step << ": shape " << std::hex
                << chosen.shape << " chosen, " << shape << " is better";
        }
    }
}

TEST(BlockGlyph, CharactersOfTheShapes) {
    const std::u32string quadrants = U" \u2598\u259D\u2580\u2596\u258C\u259E\u259B"
                                     U"\u2597\u259A\u2590\u259C\u2584\u2599\u259F\u2588";
    const std::vector<BlockShape> shapes = drawn_shapes();
    for (unsigned mask = 0; mask < 16; ++mask) {
        EXPECT_EQ(block_glyph_character(shapes[mask]), quadrants[mask]) << "quadrants " << mask;
    }
    // Lower and left one eighth to seven eighths; of their complements only the halves and
    // the upper and the right one eighth have characters.
    const std::u32string lower = U"\u2581\u2582\u2583\u2584\u2585\u2586\u2587";
    const std::u32string left = U"\u258F\u258E\u258D\u258C\u258B\u258A\u2589";
    const char32_t upper[7] = {0, 0, 0, U'\u2580', 0, 0, U'\u2594'};
    const char32_t right[7] = {0, 0, 0, U'\u2590', 0, 0, U'\u2595'};
    for (int n = 1; n < 8; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        EXPECT_EQ(block_glyph_character(shape_lower(n)), lower[i]) << "lower " << n;
        EXPECT_EQ(block_glyph_character(shape_left(n)), left[i]) << "left " << n;
        EXPECT_EQ(block_glyph_character(~shape_lower(n)), upper[i]) << "upper " << 8 - n;
        EXPECT_EQ(block_glyph_character(~shape_left(n)), right[i]) << "right " << 8 - n;
    }
    EXPECT_EQ(block_glyph_character(shape_lower(3) | shape_left(1)), 0U) << "no such character";
}

} // namespace
