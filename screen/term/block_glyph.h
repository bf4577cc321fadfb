// The character cell that shows a block of pixels best: out of space, the full block, the
// four half blocks and the quadrant blocks, the one whose two colours (the means of the
// pixels under and outside its shape) leave the least squared error over the block. No
// dithering: a block of one colour is that colour exactly, a block of two split along a
// glyph's edges is both exactly.
#pragma once

#include <cstdint>

// The quadrants a glyph's foreground covers: bit 0 upper left, 1 upper right, 2 lower left,
// 3 lower right (0: space, 3: upper half, 15: full block).
constexpr unsigned QUADRANT_UPPER_LEFT = 1U;
constexpr unsigned QUADRANT_UPPER_RIGHT = 2U;
constexpr unsigned QUADRANT_LOWER_LEFT = 4U;
constexpr unsigned QUADRANT_LOWER_RIGHT = 8U;
constexpr unsigned QUADRANTS_ALL = 15U;

struct BlockGlyph {
    unsigned mask = 0;    // the quadrants in fg; the others show bg
    std::uint32_t fg = 0; // 0xRRGGBB
    std::uint32_t bg = 0; // 0xRRGGBB; the block's mean when mask is 0
};

// The best glyph for a block of step columns x 2 * step rows of 0xRRGGBB pixels (the top
// byte ignored), row by row with a pitch of step. The halves of a cell split the block
// exactly: rows at step; columns at step / 2, a middle column of an odd step counting half
// on each side. Of glyphs equally good the plainest wins (space, then the halves, then the
// quadrants). A step below 1 counts as 1. Without quadrants, only space, the full block and
// the half blocks are chosen from (the block glyphs of code page 437, all a console font of
// the Linux console may hold).
BlockGlyph block_glyph(const std::uint32_t* rgb, int step, bool quadrants = true);
// The Unicode character of a quadrant mask (0 to 15).
char32_t block_glyph_character(unsigned mask);
