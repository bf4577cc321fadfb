// Text on the screen: glyphs painted with their marks, and the bounds of where marks are kept
// up to date as text is painted. The pixels themselves are written by
// framebuffer/screen_writes.cpp; the console's cells (framebuffer/text_cells.h) hear of every run.
#include "framebuffer/framebuffer.h"

#include "framebuffer/screen_memory.h"
#include "framebuffer/screen_writes.h"
#include "framebuffer/text_cells.h"

#include <algorithm>
#include <cstdint>

namespace {

using screen_memory::screen;
using screen_memory::text_hi;
using screen_memory::text_lo;
using screen_memory::text_rows;

// Text was painted on rows y_begin to y_end - 1 (a non-empty range), columns x_begin to
// x_end - 1. Called once per glyph, so that painting text costs one pass over its rows here;
// values, not references, so that the function keeps no locals in memory.
void note_text(int y_begin, int y_end, int x_begin, int x_end) {
    const auto lo = static_cast<std::int16_t>(x_begin);
    const auto hi = static_cast<std::int16_t>(x_end);
    for (int y = y_begin; y < y_end; ++y) {
        if (text_lo[y] >= text_hi[y]) {
            text_lo[y] = lo;
            text_hi[y] = hi;
        } else {
            text_lo[y] = text_lo[y] < lo ? text_lo[y] : lo;
            text_hi[y] = text_hi[y] > hi ? text_hi[y] : hi;
        }
    }
    if (text_rows.top >= text_rows.bottom) {
        text_rows.top = y_begin;
        text_rows.bottom = y_end;
    } else {
        text_rows.top = text_rows.top < y_begin ? text_rows.top : y_begin;
        text_rows.bottom = text_rows.bottom > y_end ? text_rows.bottom : y_end;
    }
}

// True when each of the glyph's rows r_begin to r_end - 1 is all paper or all ink.
bool rows_are_uniform(const std::uint8_t* rows, int r_begin, int r_end) {
    for (int r = r_begin; r < r_end; ++r) {
        if (rows[r] != 0x00 && rows[r] != 0xFF) {
            return false;
        }
    }
    return true;
}

} // namespace

// The run clipped to the screen, noted once, then painted a stretch of equal codes at a time.
void screen_paint_text(const std::uint8_t* font, int height, const unsigned char* codes, int count,
                       int x, int y) {
    text_cells_paint();
    screen.dirty = true;
    // The glyph rows r_begin to r_end - 1 and the pixel columns x_begin to x_end - 1 of the
    // run land on the screen. In 64 bits, as a cell far off the screen may be given.
    const std::int64_t rows = std::max(height, 0);
    const std::int64_t r_begin = std::clamp<std::int64_t>(-std::int64_t{y}, 0, rows);
    const std::int64_t r_end = std::clamp<std::int64_t>(std::int64_t{screen.height} - y, 0, rows);
    const std::int64_t x_begin = std::max<std::int64_t>(x, 0);
    const std::int64_t x_end = std::min<std::int64_t>(
        std::int64_t{x} + 8 * std::int64_t{std::max(count, 0)}, screen.width);
    if (r_begin >= r_end || x_begin >= x_end) {
        return;
    }
    // One note for the whole run: painting text is most of what a status line costs.
    text_cells_damage(static_cast<int>(y + r_begin), static_cast<int>(y + r_end),
                      static_cast<int>(x_begin), static_cast<int>(x_end));
    note_text(static_cast<int>(y + r_begin), static_cast<int>(y + r_end), static_cast<int>(x_begin),
              static_cast<int>(x_end));
    // From the first glyph that reaches the screen to the last, a stretch of equal codes at a
    // time: a stretch of a glyph without partly inked rows (spaces, which blank lines and
    // fields are made of) is painted as one fill per row.
    std::int64_t k = (x_begin - x) / 8;
    while (k < count) {
        const std::int64_t cell_x = x + 8 * k;
        if (cell_x >= x_end) {
            break;
        }
        std::int64_t same = k + 1;
        while (same < count && codes[same] == codes[k]) {
            ++same;
        }
        const std::uint8_t* glyph = font + static_cast<std::ptrdiff_t>(codes[k]) * height;
        const std::int64_t from = std::max(cell_x, x_begin);
        const std::int64_t to = std::min(x + 8 * same, x_end);
        if (same - k > 1 &&
            rows_are_uniform(glyph, static_cast<int>(r_begin), static_cast<int>(r_end))) {
            screen_fill_glyph_rows(glyph, static_cast<int>(r_begin), static_cast<int>(r_end), y,
                                   static_cast<int>(from), static_cast<int>(to));
            k = same;
            continue;
        }
        for (; k < same; ++k) {
            const std::int64_t glyph_x = x + 8 * k;
            if (glyph_x >= x_end) {
                return;
            }
            screen_paint_glyph_rows(glyph, static_cast<int>(r_begin), static_cast<int>(r_end),
                                    static_cast<int>(glyph_x), y,
                                    static_cast<int>(std::max(glyph_x, x_begin)),
                                    static_cast<int>(std::min(glyph_x + 8, x_end)));
        }
    }
}

// One glyph as a run of one.
void screen_paint_glyph(const std::uint8_t* rows, int height, int x, int y) {
    // The glyph as a font of one character, code 0.
    const unsigned char code = 0;
    screen_paint_text(rows, height, &code, 1, x, y);
}
