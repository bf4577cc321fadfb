// The plot and box fill of platform.h, with their drawing modes, and its palette load, over
// the screen. The pixels are written by framebuffer/screen_writes.cpp.
#include "framebuffer/framebuffer.h"
#include "framebuffer/screen_memory.h"
#include "framebuffer/screen_writes.h"
#include "framebuffer/text_cells.h"
#include "screen/platform.h"

#include <algorithm>
#include <cstdint>

using screen_memory::screen;

// One pixel combined in the drawing mode, after text put before is painted.
void gfx_plot(PixelMode mode, int colour, int x, int y) {
    text_cells_paint();
    screen_combine_pixel(mode, static_cast<std::uint8_t>(colour), x, y);
}

// A set box as one canvas fill; the other modes pixel by pixel.
void gfx_fill_box(PixelMode mode, int colour, int x1, int y1, int x2, int y2) {
    text_cells_paint();
    const auto c = static_cast<std::uint8_t>(colour);
    if (mode == PIXEL_SET) {
        canvas_fill_box(screen, c, x1, y1, x2, y2);
        return;
    }
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), screen.width - 1);
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), screen.height - 1);
    screen_combine_box(mode, c, left, top, right, bottom);
}

// The graphics library's palette load is the screen's DAC.
void gfx_load_palette(const std::uint8_t* table, int first, int last) {
    screen_set_dac(table, first, last);
}
