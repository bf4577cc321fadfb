// The least-squares choice of a block glyph and its two colours.
#include "screen/term/block_glyph.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// Colour sums of the pixels in each quadrant, each pixel counted with weight 2 (1 on each
// side for the middle column of an odd step), so that every half holds exactly half.
struct QuadrantSums {
    std::array<std::array<std::int64_t, 3>, 4> sum{};
    std::array<std::int64_t, 4> weight{};
};

QuadrantSums quadrant_sums(const std::uint32_t* rgb, int step) {
    QuadrantSums q;
    for (int y = 0; y < 2 * step; ++y) {
        const unsigned row = y < step ? 0U : 2U;
        for (int x = 0; x < step; ++x) {
            const std::uint32_t p = rgb[static_cast<std::ptrdiff_t>(y) * step + x];
            const std::array<std::int64_t, 3> c = {(p >> 16U) & 0xFFU, (p >> 8U) & 0xFFU,
                                                   p & 0xFFU};
            // Where the pixel's centre lies against the block's middle, in half pixels.
            const int side = 2 * x + 1 - step;
            const std::int64_t left = side < 0 ? 2 : side == 0 ? 1 : 0;
            const std::int64_t right = 2 - left;
            for (int k = 0; k < 3; ++k) {
                q.sum[row][static_cast<std::size_t>(k)] += left * c[static_cast<std::size_t>(k)];
                q.sum[row + 1][static_cast<std::size_t>(k)] +=
                    right * c[static_cast<std::size_t>(k)];
            }
            q.weight[row] += left;
            q.weight[row + 1] += right;
        }
    }
    return q;
}

struct Part {
    std::array<std::int64_t, 3> sum{};
    std::int64_t weight = 0;

    // The part's squared sum over its weight: what its mean takes off the block's error.
    double gain() const {
        if (weight == 0) {
            return 0.0;
        }
        double total = 0.0;
        for (const std::int64_t s : sum) {
            total += static_cast<double>(s) * static_cast<double>(s);
        }
        return total / static_cast<double>(weight);
    }

    std::uint32_t mean() const {
        if (weight == 0) {
            return 0;
        }
        std::uint32_t out = 0;
        for (const std::int64_t s : sum) {
            out = (out << 8U) | static_cast<std::uint32_t>((s + weight / 2) / weight);
        }
        return out;
    }
};

Part part_of(const QuadrantSums& q, unsigned mask) {
    Part part;
    for (unsigned i = 0; i < 4; ++i) {
        if ((mask & (1U << i)) != 0) {
            for (std::size_t k = 0; k < 3; ++k) {
                part.sum[k] += q.sum[i][k];
            }
            part.weight += q.weight[i];
        }
    }
    return part;
}

} // namespace

BlockGlyph block_glyph(const std::uint32_t* rgb, int step, bool quadrants) {
    step = std::max(step, 1);
    const QuadrantSums q = quadrant_sums(rgb, step);
    // One shape of each pair of complements, plainest first, after the block in one colour:
    // the colours then decide which of the two the terminal is sent. The error of a split is the
    // block's sum of squares (the same for all) less the gains of its two parts.
    static constexpr unsigned SPLITS[] = {3U, 5U, 1U, 2U, 4U, 8U, 9U};
    unsigned best = 0;
    double best_gain = part_of(q, QUADRANTS_ALL).gain();
    const std::size_t splits = quadrants ? std::size(SPLITS) : 2; // the halves come first
    for (std::size_t i = 0; i < splits; ++i) {
        const unsigned mask = SPLITS[i];
        const double gain = part_of(q, mask).gain() + part_of(q, QUADRANTS_ALL & ~mask).gain();
        // Rounding of equal gains must not pick a busier glyph.
        if (gain > best_gain * (1.0 + 1e-12) + 1e-9) {
            best = mask;
            best_gain = gain;
        }
    }
    BlockGlyph glyph;
    glyph.mask = best;
    glyph.fg = part_of(q, best).mean();
    glyph.bg = part_of(q, QUADRANTS_ALL & ~best).mean();
    if (best == 0) {
        glyph.bg = part_of(q, QUADRANTS_ALL).mean();
        glyph.fg = glyph.bg;
    }
    return glyph;
}

char32_t block_glyph_character(unsigned mask) {
    static constexpr char32_t GLYPHS[16] = {
        U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
        U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588'};
    return GLYPHS[mask & QUADRANTS_ALL];
}
