// The 8-bit indexed screen, its palette DAC, and every pixel write of the program. Shape
// decoding writes through a Canvas, so the same code draws into the screen or into an image.
#pragma once

#include <cstdint>

constexpr int FB_MAX_WIDTH = 640;
constexpr int FB_MAX_HEIGHT = 480;

// A rectangle of 8-bit pixels. Writes outside 0..width-1, 0..height-1 are dropped, whole
// spans at a time. text_mask, when present, marks pixels painted by text (cleared by any
// other write) so that text can be shown in fixed colours whatever the palette.
struct Canvas {
    std::uint8_t* pixels = nullptr;
    std::uint8_t* text_mask = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    bool dirty = false;
};

// text_mask values
constexpr std::uint8_t TEXT_NONE = 0;
constexpr std::uint8_t TEXT_INK = 1;
constexpr std::uint8_t TEXT_PAPER = 2;

// Exactly the pixels that one clipped plot per pixel would set, written a span at a time.
void canvas_plot(Canvas& canvas, std::uint8_t colour, int x, int y);
void canvas_row(Canvas& canvas, const std::uint8_t* colours, int count, int x, int y);
void canvas_column(Canvas& canvas, const std::uint8_t* colours, int count, int x, int y);
void canvas_fill_row(Canvas& canvas, std::uint8_t colour, int count, int x, int y);
void canvas_fill_column(Canvas& canvas, std::uint8_t colour, int count, int x, int y);
// One write of a batch: count pixels from (x, y) on, along a row or down a column, taking
// their colours from colours, or all of them colour when colours is null.
struct CanvasWrite {
    const std::uint8_t* colours;
    int x;
    int y;
    int count;
    std::uint8_t colour;
};
// The writes in order, each exactly as one canvas_row / canvas_fill_row call would make it
// (canvas_column / canvas_fill_column when columns is true), for decoders that make many.
void canvas_write_batch(Canvas& canvas, const CanvasWrite* writes, int n, bool columns);
// Both corners included, either order.
void canvas_fill_box(Canvas& canvas, std::uint8_t colour, int x1, int y1, int x2, int y2);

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

// Fixed colours of text, so that it stays readable whatever palette is loaded.
constexpr std::uint32_t TEXT_INK_RGB = 0xFFE0E0E0U;
constexpr std::uint32_t TEXT_PAPER_RGB = 0xFF000000U;
// A 6-bit DAC component widened to 8 bits.
constexpr std::uint8_t dac_to_8bit(std::uint8_t v) {
    const unsigned six = v & 0x3FU;
    return static_cast<std::uint8_t>((six << 2U) | (six >> 4U));
}
// The screen as 0xAARRGGBB pixels, row by row, pitch in pixels: what a display shows.
void screen_to_argb(std::uint32_t* out, int pitch);
// The same, each pixel enlarged to a block of scale x scale (1 to 16): width * scale by
// height * scale pixels, pitch in pixels. For drawing straight into a window's surface,
// without a scaled copy after.
void screen_to_argb_scaled(std::uint32_t* out, int pitch, int scale);
std::uint32_t screen_argb_at(int x, int y);
