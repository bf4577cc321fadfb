// The screen's own pixel writes of screen_writes.h (text glyphs, the clear of a mode change,
// plots in a drawing mode); every other pixel write is a canvas write (raster/canvas_writes.cpp).
#include "framebuffer/screen_writes.h"

#include "framebuffer/framebuffer.h"
#include "framebuffer/screen_memory.h"
#include "framebuffer/text_cells.h"

#include <cstddef>
#include <cstring>

namespace {
using screen_memory::screen;
using screen_memory::screen_pixels;
using screen_memory::screen_text;
} // namespace

// Both planes cleared with one memset each.
void screen_clear_memory(std::size_t count) {
    std::memset(screen_pixels, 0, count);
    std::memset(screen_text, TEXT_NONE, count);
}

namespace {
// For each glyph row byte (bit 7 leftmost), its eight pixels as one little-endian word: 1 in
// the byte of each ink pixel, 0 elsewhere.
struct GlyphRows {
    std::uint64_t ink[256];
    constexpr GlyphRows() : ink{} {
        for (unsigned b = 0; b < 256; ++b) {
            std::uint64_t word = 0;
            for (unsigned c = 0; c < 8; ++c) {
                if (((b >> (7U - c)) & 1U) != 0) {
                    word |= std::uint64_t{1} << (8U * c);
                }
            }
            ink[b] = word;
        }
    }
};
constexpr GlyphRows GLYPH_ROWS;
constexpr std::uint64_t BYTES_OF_ONE = 0x0101010101010101ULL;
} // namespace

// A row of eight pixels at once where the whole glyph row lands on the screen.
void screen_paint_glyph_rows(const std::uint8_t* rows, int r_begin, int r_end, int x, int y,
                             int x_begin, int x_end) {
    for (int r = r_begin; r < r_end; ++r) {
        const int offset = (y + r) * screen.pitch + x;
        // Under its marks, text sets its pixels to colour 15 (ink) and colour 0 (paper).
        if (x_begin == x && x_end == x + 8) {
            // All eight pixels of the row at once: ink is 15 and TEXT_INK, paper 0 and
            // TEXT_PAPER.
            const std::uint64_t ink = GLYPH_ROWS.ink[rows[r]];
            const std::uint64_t pixels = ink * 15;
            const std::uint64_t marks = TEXT_PAPER * BYTES_OF_ONE - ink * (TEXT_PAPER - TEXT_INK);
            std::memcpy(screen_pixels + offset, &pixels, 8);
            std::memcpy(screen_text + offset, &marks, 8);
            continue;
        }
        for (int px = x_begin; px < x_end; ++px) {
            const bool ink = ((rows[r] >> (7 - (px - x))) & 1U) != 0;
            screen_pixels[offset + px - x] = ink ? 15 : 0;
            screen_text[offset + px - x] = ink ? TEXT_INK : TEXT_PAPER;
        }
    }
}

// One fill of pixels and one of marks per row, as each row is all ink or all paper.
void screen_fill_glyph_rows(const std::uint8_t* rows, int r_begin, int r_end, int y, int from,
                            int to) {
    const auto length = static_cast<std::size_t>(to - from);
    for (int r = r_begin; r < r_end; ++r) {
        const int offset = (y + r) * screen.pitch + from;
        const bool ink = rows[r] != 0;
        std::memset(screen_pixels + offset, ink ? 15 : 0, length);
        std::memset(screen_text + offset, ink ? TEXT_INK : TEXT_PAPER, length);
    }
}

namespace {
// Combines colour into the pixel at offset as the drawing mode says.
void combine(PixelMode mode, std::uint8_t colour, int offset) {
    std::uint8_t& pixel = screen_pixels[offset];
    switch (mode) {
    case PIXEL_NONE:
        return;
    case PIXEL_SET:
        pixel = colour;
        break;
    case PIXEL_XOR:
        pixel = static_cast<std::uint8_t>(pixel ^ colour);
        break;
    case PIXEL_OR:
        pixel = static_cast<std::uint8_t>(pixel | colour);
        break;
    default:
        pixel = static_cast<std::uint8_t>(pixel & colour);
        break;
    }
    if (screen_text[offset] != TEXT_NONE) {
        const int y = offset / screen.pitch;
        const int x = offset - y * screen.pitch;
        text_cells_damage(y, y + 1, x, x + 1);
    }
    screen_text[offset] = TEXT_NONE;
    screen.dirty = true;
}
} // namespace

// Clipped to the screen, then one combine.
void screen_combine_pixel(PixelMode mode, std::uint8_t colour, int x, int y) {
    if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) {
        return;
    }
    combine(mode, colour, y * screen.pitch + x);
}

// One combine per pixel, row by row and left to right.
void screen_combine_box(PixelMode mode, std::uint8_t colour, int left, int top, int right,
                        int bottom) {
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            combine(mode, colour, y * screen.pitch + x);
        }
    }
}
