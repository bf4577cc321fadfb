// Every pixel write of the program: the canvas writes of framebuffer.h, and the screen's own
// writes of screen_writes.h (text glyphs, the clear of a mode change, plots in a drawing
// mode). Spans are clipped as a whole and copied at once; the pixels set are exactly those a
// clipped plot per pixel would set.
#include "screen/framebuffer.h"

#include "screen/canvas_kernels.h"
#include "screen/screen_memory.h"
#include "screen/screen_writes.h"
#include "screen/text_cells.h"

#include <algorithm>
#include <cstring>

namespace {

using canvas_kernels::copy_row;
using canvas_kernels::fill_column;
using canvas_kernels::fill_row;
using canvas_kernels::GROUP;
using canvas_kernels::store_column;
using canvas_kernels::store_columns_as_rows;
using screen_memory::screen;
using screen_memory::screen_pixels;
using screen_memory::screen_text;
using screen_memory::text_bottom;
using screen_memory::text_hi;
using screen_memory::text_lo;
using screen_memory::text_top;

// A write of pixels x_begin to x_end - 1 on screen row y: the marks it covers are cleared
// and the row's bounds shrink when the write reaches past one of their ends.
void clear_screen_text(int y, int x_begin, int x_end) {
    const int lo = text_lo[y];
    const int hi = text_hi[y];
    const int from = std::max(lo, x_begin);
    const int to = std::min(hi, x_end);
    if (from >= to) {
        return;
    }
    text_cells_damage(y, y + 1, from, to);
    std::memset(screen_text + y * screen.pitch + from, TEXT_NONE,
                static_cast<std::size_t>(to - from));
    if (x_begin <= lo) {
        text_lo[y] = static_cast<std::int16_t>(to);
    }
    if (x_end >= hi) {
        text_hi[y] = static_cast<std::int16_t>(from);
    }
}

// Clips the span [x, x + count) against [0, limit). Returns the number of pixels left and
// moves x to the first of them; skip says how many leading pixels were cut.
inline int clip_span(int& x, int count, int limit, int& skip) {
    skip = 0;
    if (count <= 0 || x >= limit) {
        return 0;
    }
    // Compute in 64 bits: x + count may exceed the int range for huge spans.
    const std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(x) + count, limit);
    if (end <= 0) {
        return 0;
    }
    // Here x > -count, so -x can't overflow.
    if (x < 0) {
        skip = -x;
        x = 0;
    }
    return end > x ? static_cast<int>(end - x) : 0;
}

// Clears the text marks under a row write of count pixels from (x, y).
inline void clear_text_row(Canvas& canvas, int x, int y, int count) {
    if (canvas.text_mask == screen_text) {
        if (y >= text_top && y < text_bottom) {
            clear_screen_text(y, x, x + count);
        }
    } else if (canvas.text_mask != nullptr) {
        std::memset(canvas.text_mask + y * canvas.pitch + x, TEXT_NONE,
                    static_cast<std::size_t>(count));
    }
}

// Clears the text marks under a column write of count pixels from (x, y). Inline, with the
// screen's common case (no text on any row the column crosses) decided before any loop, as
// column groups ask this for each of their sixteen columns.
inline void clear_text_column(Canvas& canvas, int x, int y, int count) {
    if (canvas.text_mask == screen_text) {
        if (y >= text_bottom || y + count <= text_top) {
            return;
        }
        const int from = std::max(y, text_top);
        const int to = std::min(y + count, text_bottom);
        for (int row = from; row < to; ++row) {
            if (x >= text_lo[row] && x < text_hi[row]) {
                clear_screen_text(row, x, x + 1);
            }
        }
    } else if (canvas.text_mask != nullptr) {
        std::uint8_t* mask = canvas.text_mask + y * canvas.pitch + x;
        for (int i = 0; i < count; ++i) {
            mask[static_cast<std::ptrdiff_t>(i) * canvas.pitch] = TEXT_NONE;
        }
    }
}

// One clipped row write: colours, or colour when colours is null. True when a pixel was set.
inline bool write_row(Canvas& canvas, const std::uint8_t* colours, std::uint8_t colour, int count,
                      int x, int y) {
    if (y < 0 || y >= canvas.height) {
        return false;
    }
    int skip = 0;
    const int n = clip_span(x, count, canvas.width, skip);
    if (n <= 0) {
        return false;
    }
    std::uint8_t* out = canvas.pixels + y * canvas.pitch + x;
    if (colours != nullptr) {
        copy_row(out, colours + skip, static_cast<std::size_t>(n));
    } else {
        fill_row(out, colour, static_cast<std::size_t>(n));
    }
    clear_text_row(canvas, x, y, n);
    return true;
}

// One clipped column write, as write_row.
inline bool write_column(Canvas& canvas, const std::uint8_t* colours, std::uint8_t colour,
                         int count, int x, int y) {
    if (x < 0 || x >= canvas.width) {
        return false;
    }
    int skip = 0;
    const int n = clip_span(y, count, canvas.height, skip);
    if (n <= 0) {
        return false;
    }
    std::uint8_t* out = canvas.pixels + y * canvas.pitch + x;
    if (colours != nullptr) {
        store_column(out, canvas.pitch, colours + skip, n);
    } else {
        fill_column(out, canvas.pitch, colour, n);
    }
    clear_text_column(canvas, x, y, n);
    return true;
}

} // namespace

void canvas_plot(Canvas& canvas, std::uint8_t colour, int x, int y) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) {
        return;
    }
    canvas.pixels[y * canvas.pitch + x] = colour;
    clear_text_row(canvas, x, y, 1);
    canvas.dirty = true;
}

void canvas_row(Canvas& canvas, const std::uint8_t* colours, int count, int x, int y) {
    if (write_row(canvas, colours, 0, count, x, y)) {
        canvas.dirty = true;
    }
}

void canvas_fill_row(Canvas& canvas, std::uint8_t colour, int count, int x, int y) {
    if (write_row(canvas, nullptr, colour, count, x, y)) {
        canvas.dirty = true;
    }
}

void canvas_column(Canvas& canvas, const std::uint8_t* colours, int count, int x, int y) {
    if (write_column(canvas, colours, 0, count, x, y)) {
        canvas.dirty = true;
    }
}

void canvas_fill_column(Canvas& canvas, std::uint8_t colour, int count, int x, int y) {
    if (write_column(canvas, nullptr, colour, count, x, y)) {
        canvas.dirty = true;
    }
}

namespace {

// Sixteen column writes side by side (x, x + 1, ..., x + 15, all on the canvas, all with
// colours of their own) over a common stretch of at least sixteen rows: there they are
// written a row of sixteen pixels at a time instead of sixteen stores a row apart each. The
// columns are distinct, so the order among them doesn't matter. False, having written
// nothing, when the writes are not such a group.
bool write_column_group(Canvas& canvas, const CanvasWrite* w) {
    const int x = w[0].x;
    if (x < 0 || x + GROUP > canvas.width) {
        return false;
    }
    int top[GROUP];
    int bottom[GROUP];
    const std::uint8_t* from[GROUP]; // the colour of row top[k]
    int common_top = 0;
    int common_bottom = canvas.height;
    for (int k = 0; k < GROUP; ++k) {
        if (w[k].x != x + k || w[k].colours == nullptr) {
            return false;
        }
        int y = w[k].y;
        int skip = 0;
        const int n = clip_span(y, w[k].count, canvas.height, skip);
        top[k] = y;
        bottom[k] = y + n;
        from[k] = w[k].colours + skip;
        common_top = std::max(common_top, top[k]);
        common_bottom = std::min(common_bottom, bottom[k]);
    }
    if (common_bottom - common_top < GROUP) {
        return false;
    }
    const std::ptrdiff_t pitch = canvas.pitch;
    for (int k = 0; k < GROUP; ++k) {
        std::uint8_t* column = canvas.pixels + x + k;
        if (top[k] < common_top) {
            store_column(column + top[k] * pitch, pitch, from[k], common_top - top[k]);
        }
        if (bottom[k] > common_bottom) {
            store_column(column + common_bottom * pitch, pitch, from[k] + (common_bottom - top[k]),
                         bottom[k] - common_bottom);
        }
        from[k] += common_top - top[k]; // now the colour of row common_top
    }
    store_columns_as_rows(canvas.pixels + common_top * pitch + x, pitch, from,
                          common_bottom - common_top);
    for (int k = 0; k < GROUP; ++k) {
        clear_text_column(canvas, x + k, top[k], bottom[k] - top[k]);
    }
    return true;
}

} // namespace

namespace {

// How many writes each of GROUP columns side by side has when the n writes from w on are that
// many to column x, as many to x + 1, and so on, all with their colours; 0 when they aren't.
int layers_of_group(const CanvasWrite* w, int n) {
    constexpr int MOST_LAYERS = 4;
    int layers = 1;
    while (layers < n && w[layers].x == w[0].x) {
        ++layers;
    }
    if (layers < 2 || layers > MOST_LAYERS || n < GROUP * layers) {
        return 0;
    }
    for (int k = 0; k < GROUP * layers; ++k) {
        if (w[k].x != w[0].x + k / layers || w[k].colours == nullptr) {
            return 0;
        }
    }
    return layers;
}

// The GROUP * layers writes from w on, as layers_of_group found them: the j-th write of every
// column is written with the j-th of the others, in order of j, so each column gets its
// writes in their order and columns don't share pixels. True when a pixel was set.
bool write_layered_group(Canvas& canvas, const CanvasWrite* w, int layers) {
    bool any = false;
    for (int j = 0; j < layers; ++j) {
        CanvasWrite layer[GROUP];
        for (int k = 0; k < GROUP; ++k) {
            layer[k] = w[k * layers + j];
        }
        if (write_column_group(canvas, layer)) {
            any = true;
            continue;
        }
        for (const CanvasWrite& c : layer) {
            any |= write_column(canvas, c.colours, c.colour, c.count, c.x, c.y);
        }
    }
    return any;
}

} // namespace

void canvas_write_batch(Canvas& canvas, const CanvasWrite* writes, int n, bool columns) {
    bool any = false;
    if (columns) {
        int i = 0;
        while (i < n) {
            // Several writes to each of GROUP columns side by side (a ring, or a sprite with
            // gaps, has more than one span per row): written as groups layer by layer.
            const int layers = layers_of_group(writes + i, n - i);
            if (layers > 1) {
                any |= write_layered_group(canvas, writes + i, layers);
                i += GROUP * layers;
                continue;
            }
            // The writes from i on that lie in columns side by side, each with its colours.
            int side_by_side = 1;
            while (i + side_by_side < n && writes[i + side_by_side].colours != nullptr &&
                   writes[i + side_by_side].x == writes[i + side_by_side - 1].x + 1) {
                ++side_by_side;
            }
            const int end = i + side_by_side;
            while (i < end) {
                if (end - i >= GROUP && writes[i].colours != nullptr &&
                    write_column_group(canvas, writes + i)) {
                    any = true;
                    i += GROUP;
                    continue;
                }
                // No group here (too few rows in common, as at the ends of a round sprite):
                // the next few go one by one before a group is tried again, so that a failed
                // try is not paid for every column.
                for (const int stop = std::min(end, i + GROUP / 4); i < stop; ++i) {
                    const CanvasWrite& w = writes[i];
                    any |= write_column(canvas, w.colours, w.colour, w.count, w.x, w.y);
                }
            }
        }
    } else {
        for (int i = 0; i < n; ++i) {
            const CanvasWrite& w = writes[i];
            any |= write_row(canvas, w.colours, w.colour, w.count, w.x, w.y);
        }
    }
    if (any) {
        canvas.dirty = true;
    }
}

void canvas_fill_box(Canvas& canvas, std::uint8_t colour, int x1, int y1, int x2, int y2) {
    const int left = std::max(std::min(x1, x2), 0);
    const int right = std::min(std::max(x1, x2), canvas.width - 1);
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), canvas.height - 1);
    for (int y = top; y <= bottom; ++y) {
        canvas_fill_row(canvas, colour, right - left + 1, left, y);
    }
}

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
