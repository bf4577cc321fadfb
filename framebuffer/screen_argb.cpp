// The screen as 32-bit pixels for a display: each pixel's DAC colour widened to 8 bits per
// component, and the fixed colours of text where marks are. Reads the screen only.
#include "formats/palette.h"
#include "framebuffer/framebuffer.h"

#include "framebuffer/screen_memory.h"
#include "framebuffer/text_cells.h"

#include <algorithm>
#include <cstring>

namespace {

using screen_memory::screen;
using screen_memory::screen_palette;
using screen_memory::screen_pixels;
using screen_memory::screen_text;
using screen_memory::text_hi;
using screen_memory::text_lo;
using screen_memory::text_rows;

// One pixel as 0xAARRGGBB: the fixed colour of its text mark, or its DAC colour.
std::uint32_t argb_of(const std::uint8_t* dac, std::uint8_t index, std::uint8_t text) {
    if (text == TEXT_INK) {
        return TEXT_INK_RGB;
    }
    if (text == TEXT_PAPER) {
        return TEXT_PAPER_RGB;
    }
    const std::uint8_t* c = dac + 3 * index;
    return 0xFF000000U | (static_cast<std::uint32_t>(dac_to_8bit(c[0])) << 16U) |
           (static_cast<std::uint32_t>(dac_to_8bit(c[1])) << 8U) | dac_to_8bit(c[2]);
}

// The palette as 32-bit pixels.
void palette_lut(std::uint32_t* lut) {
    for (int i = 0; i < 256; ++i) {
        lut[i] = argb_of(screen_palette, static_cast<std::uint8_t>(i), TEXT_NONE);
    }
}

// Screen row y as 32-bit pixels: the palette's colours, and the fixed colours of text where
// marks are.
void argb_row(const std::uint32_t* lut, int y, std::uint32_t* row) {
    const std::uint8_t* in = screen_pixels + y * screen.pitch;
    int x = 0;
    for (; x + 4 <= screen.width; x += 4) {
        const std::uint32_t a = lut[in[x]];
        const std::uint32_t b = lut[in[x + 1]];
        const std::uint32_t c = lut[in[x + 2]];
        const std::uint32_t d = lut[in[x + 3]];
        row[x] = a;
        row[x + 1] = b;
        row[x + 2] = c;
        row[x + 3] = d;
    }
    for (; x < screen.width; ++x) {
        row[x] = lut[in[x]];
    }
    // Text marks lie only within the row's bounds; most rows have none, and within the
    // bounds eight marks at a time are skipped while they are all clear.
    if (y < text_rows.top || y >= text_rows.bottom) {
        return;
    }
    const std::uint8_t* text = screen_text + y * screen.pitch;
    const int to = std::min<int>(text_hi[y], screen.width);
    int t = std::max<int>(text_lo[y], 0);
    while (t < to) {
        if (t + 8 <= to) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, text + t, 8);
            if (eight == 0) {
                t += 8;
                continue;
            }
        }
        if (text[t] != TEXT_NONE) {
            row[t] = text[t] == TEXT_INK ? TEXT_INK_RGB : TEXT_PAPER_RGB;
        }
        ++t;
    }
}

} // namespace

// Row by row through the palette's 32-bit colours.
void screen_to_argb(std::uint32_t* out, int pitch) {
    text_cells_paint();
    std::uint32_t lut[256];
    palette_lut(lut);
    for (int y = 0; y < screen.height; ++y) {
        argb_row(lut, y, out + static_cast<std::ptrdiff_t>(y) * pitch);
    }
}

// Each row converted once, enlarged along the row, then copied down the block.
void screen_to_argb_scaled(std::uint32_t* out, int pitch, int scale) {
    text_cells_paint();
    scale = std::clamp(scale, 1, 16);
    if (scale == 1) {
        screen_to_argb(out, pitch);
        return;
    }
    std::uint32_t lut[256];
    palette_lut(lut);
    std::uint32_t row[FB_MAX_WIDTH];
    const auto wide = static_cast<std::size_t>(screen.width) * static_cast<std::size_t>(scale);
    for (int y = 0; y < screen.height; ++y) {
        argb_row(lut, y, row);
        std::uint32_t* first = out + static_cast<std::ptrdiff_t>(y) * scale * pitch;
        if (scale == 2) {
            for (int x = 0; x < screen.width; ++x) {
                const std::uint64_t two = row[x] * 0x0000000100000001ULL;
                std::memcpy(first + 2 * x, &two, 8);
            }
        } else {
            std::uint32_t* o = first;
            for (int x = 0; x < screen.width; ++x) {
                for (int k = 0; k < scale; ++k) {
                    *o++ = row[x];
                }
            }
        }
        for (int k = 1; k < scale; ++k) {
            std::memcpy(first + static_cast<std::ptrdiff_t>(k) * pitch, first, wide * 4);
        }
    }
}

// One pixel, 0 outside the screen.
std::uint32_t screen_argb_at(int x, int y) {
    text_cells_paint();
    if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) {
        return 0;
    }
    const int offset = y * screen.pitch + x;
    return argb_of(screen_palette, screen_pixels[offset], screen_text[offset]);
}
