// The glyph and colours chosen for small blocks of pixels: exact where one glyph splits the
// block's two colours, the means of both sides where none does, the plainest glyph on ties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/term/block_glyph.h"

namespace {

constexpr std::uint32_t R = 0xFF0000;
constexpr std::uint32_t G = 0x00FF00;
constexpr std::uint32_t B = 0x0000FF;
constexpr std::uint32_t K = 0x000000;
constexpr std::uint32_t W = 0xFFFFFF;

struct Case {
    const char* name;
    int step;
    unsigned mask;
    std::uint32_t fg;
    std::uint32_t bg;
    std::vector<std::uint32_t> pixels; // step columns x 2 * step rows
};

TEST(BlockGlyph, LeastSquaredErrorOfEachBlock) {
    // At an odd step the middle column lies half on each side: a picture split on it can't
    // be shown exactly, and each side's mean counts it half.
    const Case cases[] = {
        {"one colour is a space", 2, 0, R, R, {R, R, R, R, R, R, R, R}},
        {"upper half", 2, 3, R, B, {R, R, R, R, B, B, B, B}},
        {"lower colour first is still the upper half", 2, 3, B, R, {B, B, B, B, R, R, R, R}},
        {"left half", 2, 5, R, B, {R, B, R, B, R, B, R, B}},
        {"upper left quadrant", 2, 1, W, K, {W, K, W, K, K, K, K, K}},
        {"upper right quadrant", 2, 2, W, K, {K, W, K, W, K, K, K, K}},
        {"lower left quadrant", 2, 4, W, K, {K, K, K, K, W, K, W, K}},
        {"three quadrants: the lone one is the foreground", 2, 8, R, G, {G, G, G, G, G, R, G, R}},
        {"diagonal", 2, 9, W, K, {W, K, W, K, K, W, K, W}},
        {"a line averaged into its half", 2, 3, 0x808080, K, {W, W, K, K, K, K, K, K}},
        {"means of a noisy split",
         2,
         3,
         0x120000,
         0x0000F2,
         {0x100000, 0x120000, 0x110000, 0x130000, 0x0000F0, 0x0000F2, 0x0000F1, 0x0000F3}},
        {"odd step, top and bottom",
         3,
         3,
         R,
         B,
         {R, R, R, R, R, R, R, R, R, B, B, B, B, B, B, B, B, B}},
        {"odd step, middle column shared",
         3,
         5,
         0xAA5500,
         0x0055AA,
         {R, G, B, R, G, B, R, G, B, R, G, B, R, G, B, R, G, B}},
        {"step 1: the two pixels exactly", 1, 3, R, B, {R, B}},
        {"step 1, one colour", 1, 0, G, G, {G, G}},
        {"the top byte is not colour", 1, 0, G, G, {0xFF00FF00, 0x0000FF00}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.pixels.size(), static_cast<std::size_t>(2 * c.step * c.step)) << c.name;
        const BlockGlyph glyph = block_glyph(c.pixels.data(), c.step);
        EXPECT_EQ(glyph.mask, c.mask) << c.name;
        EXPECT_EQ(glyph.fg, c.fg) << c.name;
        EXPECT_EQ(glyph.bg, c.bg) << c.name;
    }
}

// Without quadrants (the Linux console) a block takes the best of space, the full block and
// the half blocks.
TEST(BlockGlyph, HalvesOnlyWithoutQuadrants) {
    const Case cases[] = {
        {"a quadrant becomes the half that holds it", 2, 3, 0x808080, K, {W, K, W, K, K, K, K, K}},
        {"the left half stays", 2, 5, R, B, {R, B, R, B, R, B, R, B}},
        {"a diagonal: no half does better than one colour",
         2,
         0,
         0x808080,
         0x808080,
         {W, K, W, K, K, W, K, W}},
        {"three quadrants: the half with the lone one",
         2,
         3,
         G,
         0x808000,
         {G, G, G, G, G, R, G, R}},
    };
    for (const Case& c : cases) {
        const BlockGlyph glyph = block_glyph(c.pixels.data(), c.step, false);
        EXPECT_EQ(glyph.mask, c.mask) << c.name;
        EXPECT_EQ(glyph.fg, c.fg) << c.name;
        EXPECT_EQ(glyph.bg, c.bg) << c.name;
    }
}

// Of all sixteen shapes with the chosen colours, none leaves less error than the chosen one.
TEST(BlockGlyph, NoOtherShapeOrColourPairDoesBetter) {
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245U + 12345U;
        return (seed >> 8U) & 0xFFFFFFU;
    };
    for (int trial = 0; trial < 300; ++trial) {
        const int step = 2 + trial % 3;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(2 * step * step));
        const std::uint32_t few[3] = {next(), next(), next()};
        for (std::uint32_t& p : pixels) {
            p = few[next() % 3];
        }
        const BlockGlyph chosen = block_glyph(pixels.data(), step);
        // The error of a shape with each side at its own mean, in the same half-pixel
        // weights as the chooser, computed the plain way.
        const auto error_of = [&](unsigned mask) {
            double sum[2][3] = {};
            double weight[2] = {};
            double squares = 0;
            const auto add = [&](unsigned quadrant, std::uint32_t p, double w) {
                const int side = (mask >> quadrant) & 1U;
                for (int k = 0; k < 3; ++k) {
                    const double v = (p >> (16 - 8 * k)) & 0xFFU;
                    sum[side][k] += w * v;
                    squares += w * v * v;
                }
                weight[side] += w;
            };
            for (int y = 0; y < 2 * step; ++y) {
                for (int x = 0; x < step; ++x) {
                    const std::uint32_t p = pixels[static_cast<std::size_t>(y) * step + x];
                    const unsigned top = y < step ? 0U : 2U;
                    const int centre = 2 * x + 1 - step;
                    add(top + (centre > 0 ? 1U : 0U), p, centre == 0 ? 1.0 : 2.0);
                    if (centre == 0) {
                        add(top + 1U, p, 1.0);
                    }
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
        const double best = error_of(chosen.mask);
        for (unsigned mask = 0; mask < 16; ++mask) {
            EXPECT_LE(best, error_of(mask) + 1e-6) << "trial " << trial << ": mask " << chosen.mask
                                                   << " chosen, " << mask << " is better";
        }
    }
}

TEST(BlockGlyph, CharactersOfTheMasks) {
    const std::u32string expected = U" \u2598\u259D\u2580\u2596\u258C\u259E\u259B"
                                    U"\u2597\u259A\u2590\u259C\u2584\u2599\u259F\u2588";
    for (unsigned mask = 0; mask < 16; ++mask) {
        EXPECT_EQ(block_glyph_character(mask), expected[mask]) << mask;
    }
}

} // namespace
