// The screen's writes that are not canvas writes, for the other files of the canvas library:
// text glyphs, the clear of a mode change, and plots in a drawing mode. They live in
// framebuffer/screen_writes.cpp, the one file of the screen that writes pixels and marks; every
// other pixel write is a canvas write (raster/canvas_writes.cpp).
#pragma once

#include "screen/platform.h"

#include <cstddef>
#include <cstdint>

// Sets the first count pixels of the screen's memory to 0 and their text marks to TEXT_NONE.
void screen_clear_memory(std::size_t count);
// Paints glyph rows r_begin to r_end - 1 of one glyph whose cell is at (x, y), the parts of it
// that lie in columns x_begin to x_end - 1 (the part of the screen it covers, not empty): ink
// as colour 15 marked TEXT_INK, paper as colour 0 marked TEXT_PAPER.
void screen_paint_glyph_rows(const std::uint8_t* rows, int r_begin, int r_end, int x, int y,
                             int x_begin, int x_end);
// Paints rows r_begin to r_end - 1 of glyphs whose rows are each all paper or all ink, side
// by side over columns from to to - 1: one fill per row.
void screen_fill_glyph_rows(const std::uint8_t* rows, int r_begin, int r_end, int y, int from,
                            int to);
// Combines colour into the pixel at (x, y) as the drawing mode says, clearing its mark;
// nothing outside the screen.
void screen_combine_pixel(PixelMode mode, std::uint8_t colour, int x, int y);
// Combines colour into every pixel of columns left to right and rows top to bottom (both
// included, all on the screen) as the drawing mode says, row by row, clearing their marks.
void screen_combine_box(PixelMode mode, std::uint8_t colour, int left, int top, int right,
                        int bottom);
