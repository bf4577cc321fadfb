// The least-squares choice of a block glyph and its two colours.
#include "displays/terminal/block_glyph.h"

#include <algorithm>
#include <array>

namespace {

using Rgb = std::array<std::int64_t, 3>;

Rgb rgb_of(std::uint32_t p) {
    return {(p >> 16U) & 0xFFU, (p >> 8U) & 0xFFU, p & 0xFFU};
}

// a + w * b, channel by channel.
Rgb plus(const Rgb& a, const Rgb& b, std::int64_t w = 1) {
    return {a[0] + w * b[0], a[1] + w * b[1], a[2] + w * b[2]};
}

double squared(const Rgb& c) {
    double total = 0.0;
    for (const std::int64_t v : c) {
        total += static_cast<double>(v) * static_cast<double>(v);
    }
    return total;
}

// Colour sums of the parts of a block. Each pixel weighs 8 in every sum, in eighths of a pixel
// along the axis a split runs across, so that a pixel an edge runs through is shared by its
// covered fractions. The weight of a part is then fixed by its share of the cell: a part of
// a/64 of the cell weighs a * step * step / 4.
struct BlockSums {
    Rgb whole{};
    std::array<Rgb, 8> above{}; // [k]: the rows above the edge k eighths down the block
    std::array<Rgb, 8> left{};  // [k]: the columns left of the edge k eighths across
    Rgb upper_left{};           // the left half of the upper half
    Rgb lower_left{};           // the left half of the lower half
};

// The sums of a block of step x 2 * step pixels; step must be at least 1.
BlockSums block_sums(const std::uint32_t* rgb, int step) {
    BlockSums s;
    // Down the rows: the edge k eighths down a block of 2 * step rows lies 2 * k * step
    // eighths of a row down; the sum above it is that of the whole rows above, and the
    // fraction of the row it runs through.
    int k = 1;
    for (int y = 0; y < 2 * step; ++y) {
        Rgb row{};
        for (int x = 0; x < step; ++x) {
            row = plus(row, rgb_of(rgb[static_cast<std::ptrdiff_t>(y) * step + x]));
        }
        for (; k < 8 && 2 * k * step < 8 * (y + 1); ++k) {
            s.above[static_cast<std::size_t>(k)] = plus(s.whole, row, 2 * k * step - 8 * y);
        }
        s.whole = plus(s.whole, row, 8);
    }
    // Across the columns the same, the edge k eighths across lying k * step eighths of a
    // column in, the upper and lower halves apart for the quadrants.
    Rgb upper_before{};
    Rgb lower_before{};
    k = 1;
    for (int x = 0; x < step; ++x) {
        Rgb upper{};
        Rgb lower{};
        for (int y = 0; y < 2 * step; ++y) {
            Rgb& half = y < step ? upper : lower;
            half = plus(half, rgb_of(rgb[static_cast<std::ptrdiff_t>(y) * step + x]));
        }
        for (; k < 8 && k * step < 8 * (x + 1); ++k) {
            const std::int64_t part = k * step - 8 * x;
            const Rgb upper_left = plus(upper_before, upper, part);
            const Rgb lower_left = plus(lower_before, lower, part);
            s.left[static_cast<std::size_t>(k)] = plus(upper_left, lower_left);
            if (k == 4) {
                s.upper_left = upper_left;
                s.lower_left = lower_left;
            }
        }
        upper_before = plus(upper_before, upper, 8);
        lower_before = plus(lower_before, lower, 8);
    }
    return s;
}

struct Split {
    BlockShape shape = SHAPE_SPACE;
    Rgb fg{};     // the sum of the pixels under the shape
    int area = 0; // the shape's share of the cell, in 64ths
};

// The eighths used besides the halves: n of 1 to 7, the half left out.
constexpr int EIGHTHS[] = {1, 2, 3, 5, 6, 7};
constexpr std::size_t SPLIT_COUNT = 7 + 2 * std::size(EIGHTHS);
constexpr std::size_t HALF_SPLITS = 2;

// One shape of each pair of complements, plainest first: the colours then decide which of
// the two the terminal is sent.
std::array<Split, SPLIT_COUNT> splits_of(const BlockSums& s) {
    const Rgb& upper = s.above[4];
    const Rgb lower = plus(s.whole, upper, -1);
    const Rgb lower_right = plus(lower, s.lower_left, -1);
    std::array<Split, SPLIT_COUNT> splits = {{
        {SHAPE_UPPER_HALF, upper, 32},
        {SHAPE_LEFT_HALF, s.left[4], 32},
        {SHAPE_UPPER_LEFT, s.upper_left, 16},
        {SHAPE_UPPER_RIGHT, plus(upper, s.upper_left, -1), 16},
        {SHAPE_LOWER_LEFT, s.lower_left, 16},
        {SHAPE_LOWER_RIGHT, lower_right, 16},
        {SHAPE_UPPER_LEFT | SHAPE_LOWER_RIGHT, plus(s.upper_left, lower_right), 32},
    }};
    std::size_t i = 7;
    for (const int n : EIGHTHS) {
        splits[i++] = {shape_lower(n), plus(s.whole, s.above[static_cast<std::size_t>(8 - n)], -1),
                       8 * n};
    }
    for (const int n : EIGHTHS) {
        splits[i++] = {shape_left(n), s.left[static_cast<std::size_t>(n)], 8 * n};
    }
    return splits;
}

// 1 / a for a part of a/64 of the cell; the squared sum of a part times this is what its mean
// takes off the block's error, over the same factor for all parts.
constexpr auto INVERSE_AREA = [] {
    std::array<double, 65> inverse{};
    for (std::size_t a = 1; a < inverse.size(); ++a) {
        inverse[a] = 1.0 / static_cast<double>(a);
    }
    return inverse;
}();

// The mean colour of a sum over a part of a/64 of a block of step (both at least 1).
std::uint32_t mean(const Rgb& sum, int area, int step) {
    const std::int64_t weight = static_cast<std::int64_t>(area) * step * step / 4;
    std::uint32_t out = 0;
    for (const std::int64_t s : sum) {
        out = (out << 8U) | static_cast<std::uint32_t>((s + weight / 2) / weight);
    }
    return out;
}

// The shape of a quadrant mask: bit 0 upper left, 1 upper right, 2 lower left, 3 lower right.
constexpr BlockShape quadrant_shape(unsigned mask) {
    constexpr BlockShape QUADRANTS[4] = {SHAPE_UPPER_LEFT, SHAPE_UPPER_RIGHT, SHAPE_LOWER_LEFT,
                                         SHAPE_LOWER_RIGHT};
    BlockShape shape = SHAPE_SPACE;
    for (unsigned q = 0; q < 4; ++q) {
        if ((mask & (1U << q)) != 0) {
            shape |= QUADRANTS[q];
        }
    }
    return shape;
}

struct ShapeCharacter {
    BlockShape shape;
    char32_t character;
};

// Every shape that has a character, sorted by shape for a binary search.
constexpr auto SHAPE_CHARACTERS = [] {
    // The quadrant characters by mask, the space, the halves and the full block among them.
    constexpr char32_t QUADRANT_CHARACTERS[16] = {
        U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
        U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
    std::array<ShapeCharacter, 16 + 2 * std::size(EIGHTHS) + 2> table{};
    std::size_t i = 0;
    for (unsigned mask = 0; mask < 16; ++mask) {
        table[i++] = {quadrant_shape(mask), QUADRANT_CHARACTERS[mask]};
    }
    for (const int n : EIGHTHS) {
        // Lower one eighth to seven eighths are U+2581 to U+2587, left seven eighths to one
        // eighth U+2589 to U+258F.
        table[i++] = {shape_lower(n), static_cast<char32_t>(0x2580 + n)};
        table[i++] = {shape_left(n), static_cast<char32_t>(0x2590 - n)};
    }
    table[i++] = {~shape_lower(7), U'\u2594'}; // upper one eighth
    table[i++] = {~shape_left(7), U'\u2595'};  // right one eighth
    std::sort(table.begin(), table.end(),
              [](const ShapeCharacter& a, const ShapeCharacter& b) { return a.shape < b.shape; });
    return table;
}();

} // namespace

BlockGlyph block_glyph(const std::uint32_t* rgb, int step, bool all_blocks) {
    step = std::max(step, 1);
    const BlockSums sums = block_sums(rgb, step);
    const std::array<Split, SPLIT_COUNT> splits = splits_of(sums);
    // The error of a split is the block's sum of squares (the same for all) less the gains of
    // its two parts; the block in one colour comes first.
    const Split* best = nullptr;
    double best_gain = squared(sums.whole) * INVERSE_AREA[64];
    const std::size_t count = all_blocks ? splits.size() : HALF_SPLITS; // the halves come first
    for (std::size_t i = 0; i < count; ++i) {
        const Split& split = splits[i];
        const double gain = squared(split.fg) * INVERSE_AREA[static_cast<std::size_t>(split.area)] +
                            squared(plus(sums.whole, split.fg, -1)) *
                                INVERSE_AREA[static_cast<std::size_t>(64 - split.area)];
        // Rounding of equal gains must not pick a busier glyph.
        if (gain > best_gain * (1.0 + 1e-12) + 1e-9) {
            best = &split;
            best_gain = gain;
        }
    }
    BlockGlyph glyph;
    if (best == nullptr) {
        glyph.bg = mean(sums.whole, 64, step);
        glyph.fg = glyph.bg;
        return glyph;
    }
    glyph.shape = best->shape;
    glyph.fg = mean(best->fg, best->area, step);
    glyph.bg = mean(plus(sums.whole, best->fg, -1), 64 - best->area, step);
    return glyph;
}

char32_t block_glyph_character(BlockShape shape) {
    const auto* found = std::lower_bound(
        SHAPE_CHARACTERS.begin(), SHAPE_CHARACTERS.end(), shape,
        [](const ShapeCharacter& entry, BlockShape wanted) { return entry.shape < wanted; });
    return found != SHAPE_CHARACTERS.end() && found->shape == shape ? found->character : 0;
}
