// The screen: its memory, its DAC, and the reset of a mode change. Pixels and marks are
// written only by the canvas writes and framebuffer/screen_writes.cpp; here they are defined and
// cleared through the latter.
#include "framebuffer/framebuffer.h"

#include "framebuffer/screen_memory.h"
#include "framebuffer/screen_writes.h"
#include "framebuffer/text_cells.h"

#include <algorithm>
#include <cstring>

namespace screen_memory {

alignas(64) std::uint8_t screen_pixels[FB_MAX_WIDTH * FB_MAX_HEIGHT];
alignas(64) std::uint8_t screen_text[FB_MAX_WIDTH * FB_MAX_HEIGHT];
std::uint8_t screen_palette[768];
std::int16_t text_lo[FB_MAX_HEIGHT];
std::int16_t text_hi[FB_MAX_HEIGHT];
CanvasMarkRows text_rows{text_lo, text_hi, 0, 0, text_cells_damage};
Canvas screen{screen_pixels, screen_text, 0, 0, 0, false, &text_rows};

} // namespace screen_memory

namespace {

using screen_memory::screen;
using screen_memory::screen_palette;

// No row can hold text marks any more.
void forget_text_bounds() {
    std::memset(screen_memory::text_lo, 0, sizeof screen_memory::text_lo);
    std::memset(screen_memory::text_hi, 0, sizeof screen_memory::text_hi);
    screen_memory::text_rows.top = 0;
    screen_memory::text_rows.bottom = 0;
}

} // namespace

// The screen's canvas, with waiting text painted first.
Canvas& screen_canvas() {
    // Whoever takes the screen writes or reads it next: text put before is painted first.
    text_cells_paint();
    return screen;
}

// The 768 bytes of the DAC.
const std::uint8_t* screen_dac() {
    return screen_palette;
}

// Entries first..last copied, clamped to 0..255.
void screen_set_dac(const std::uint8_t* table, int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, 255);
    if (first <= last) {
        std::memcpy(screen_palette + 3 * first, table + 3 * first,
                    3 * static_cast<std::size_t>(last - first + 1));
    }
    screen.dirty = true;
}

// Clears what the mode being left used, then takes the new size.
void screen_reset(int width, int height) {
    width = std::clamp(width, 0, FB_MAX_WIDTH);
    height = std::clamp(height, 0, FB_MAX_HEIGHT);
    // Every write is clipped to the screen's width x height with a pitch of width, so only the
    // first width x height bytes of the mode being left can be other than 0: they are cleared
    // and the rest is still 0. A mode change then costs the size of the old mode, not twice
    // the largest screen.
    const auto used =
        static_cast<std::size_t>(screen.width) * static_cast<std::size_t>(screen.height);
    screen_clear_memory(used);
    forget_text_bounds();
    text_cells_forget();
    screen.width = width;
    screen.height = height;
    screen.pitch = width;
    screen.dirty = true;
}
