// The character cell that shows a block of pixels best: out of space, the full block, the
// four half blocks, the quadrant blocks and the lower and left eighth blocks, the one whose
// two colours (the means of the pixels under and outside its shape) leave the least squared
// error over the block. No dithering: a block of one colour is that colour exactly, a block
// of two split along a glyph's edges is both exactly.
#pragma once

#include <cstdint>

// The part of a cell a glyph's foreground covers, on a grid of 8 x 8 (eighths of the cell's
// width and of its height): bit 8 * row + column, row 0 at the top. Every block glyph used
// here is exact on that grid.
using BlockShape = std::uint64_t;

constexpr BlockShape SHAPE_SPACE = 0;
constexpr BlockShape SHAPE_FULL = ~BlockShape{0};

// The bottom n eighths of the cell (n below 0 counts as 0, above 8 as 8).
constexpr BlockShape shape_lower(int n) {
    return n <= 0 ? SHAPE_SPACE : n >= 8 ? SHAPE_FULL : SHAPE_FULL << (8U * (8U - unsigned(n)));
}

// The left n eighths of the cell (n below 0 counts as 0, above 8 as 8).
constexpr BlockShape shape_left(int n) {
    const unsigned columns = n <= 0 ? 0U : n >= 8 ? 8U : unsigned(n);
    return ((BlockShape{1} << columns) - 1U) * 0x0101010101010101ULL;
}

constexpr BlockShape SHAPE_UPPER_HALF = ~shape_lower(4);
constexpr BlockShape SHAPE_LEFT_HALF = shape_left(4);
constexpr BlockShape SHAPE_UPPER_LEFT = SHAPE_UPPER_HALF & SHAPE_LEFT_HALF;
constexpr BlockShape SHAPE_UPPER_RIGHT = SHAPE_UPPER_HALF & ~SHAPE_LEFT_HALF;
constexpr BlockShape SHAPE_LOWER_LEFT = ~SHAPE_UPPER_HALF & SHAPE_LEFT_HALF;
constexpr BlockShape SHAPE_LOWER_RIGHT = ~SHAPE_UPPER_HALF & ~SHAPE_LEFT_HALF;

struct BlockGlyph {
    BlockShape shape = SHAPE_SPACE; // the part in fg; the rest shows bg
    std::uint32_t fg = 0;           // 0xRRGGBB
    std::uint32_t bg = 0;           // 0xRRGGBB; the block's mean when shape is SHAPE_SPACE
};

// The best glyph for a block of step columns x 2 * step rows of 0xRRGGBB pixels (the top
// byte ignored), row by row with a pitch of step. The glyph's shape covers the block
// exactly: its edges fall at eighths of the block's width and height, and a pixel an edge
// runs through counts on each side with the fraction of it that lies there. Of glyphs equally
// good the plainest wins (space, then the halves, then the quadrants, then the eighths). A
// step below 1 counts as 1. Without all_blocks, only space, the full block and the half
// blocks are chosen from (the block glyphs of code page 437, all a console font of the Linux
// console may hold).
BlockGlyph block_glyph(const std::uint32_t* rgb, int step, bool all_blocks = true);
// The Unicode character that draws a shape: the space, the full block, a half, quadrant or
// eighth block (lower or left, and the upper and right eighth); 0 for any other shape.
char32_t block_glyph_character(BlockShape shape);
