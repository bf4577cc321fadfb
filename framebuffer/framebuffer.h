// The 8-bit indexed screen: its canvas (raster/canvas.h), text marks and glyphs, palette DAC
// and 32-bit conversion.
#pragma once

#include "raster/canvas.h"
#include "text/text_colours.h"

#include <cstdint>

constexpr int FB_MAX_WIDTH = 640;
constexpr int FB_MAX_HEIGHT = 480;

// The screen's marks (Canvas::marks): where text painted a pixel, its ink or its paper (any other
// write leaves MARK_NONE), so that text can be shown in fixed colours whatever the palette.
constexpr std::uint8_t TEXT_NONE = MARK_NONE;
constexpr std::uint8_t TEXT_INK = 1;
constexpr std::uint8_t TEXT_PAPER = 2;

// The screen: its canvas (width and height are the clip window of the current mode, 0 x 0 in
// text mode) and its 256 DAC entries of three 6-bit components.
Canvas& screen_canvas();
const std::uint8_t* screen_dac();
void screen_set_dac(const std::uint8_t* table, int first, int last);
// Clears pixels, text marks and the dirty flag, and sets the clip window.
void screen_reset(int width, int height);
// Paints one 8-pixel-wide glyph (rows bytes, bit 7 leftmost) with its cell at (x, y).
void screen_paint_glyph(const std::uint8_t* rows, int height, int x, int y);
// Paints count glyphs side by side, the first with its cell at (x, y): codes index font, 256
// glyphs of height rows each. The same pixels and marks as one screen_paint_glyph per glyph.
void screen_paint_text(const std::uint8_t* font, int height, const unsigned char* codes, int count,
                       int x, int y);

// The screen as 0xAARRGGBB pixels, row by row, pitch in pixels: what a display shows. Text
// shows in the fonts' fixed colours (text/text_colours.h), every other
// pixel in its DAC entry's, each component widened by dac_to_8bit (formats/palette.h).
void screen_to_argb(std::uint32_t* out, int pitch);
// The same, each pixel enlarged to a block of scale x scale (1 to 16): width * scale by
// height * scale pixels, pitch in pixels. For drawing straight into a window's surface,
// without a scaled copy after.
void screen_to_argb_scaled(std::uint32_t* out, int pitch, int scale);
std::uint32_t screen_argb_at(int x, int y);
