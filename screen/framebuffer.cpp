// Every pixel write of the program. Spans are clipped as a whole and copied at once; the
// pixels set are exactly those a clipped plot per pixel would set.
#include "screen/framebuffer.h"

#include "screen/canvas_kernels.h"
#include "screen/platform.h"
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

// Aligned so that row copies and texture uploads start on cache lines.
alignas(64) std::uint8_t screen_pixels[FB_MAX_WIDTH * FB_MAX_HEIGHT];
alignas(64) std::uint8_t screen_text[FB_MAX_WIDTH * FB_MAX_HEIGHT];
std::uint8_t screen_palette[768];
Canvas screen{screen_pixels, screen_text, 0, 0, 0, false};

// Where the screen's text marks can be: on row y only in columns text_lo[y] to text_hi[y] - 1
// (none when text_lo[y] >= text_hi[y]), and only on rows text_top to text_bottom - 1. Writes
// clear marks only there, and screen_to_argb looks for them only there, so that rows without
// text cost nothing extra. The bounds may be wider than the marks, never narrower.
std::int16_t text_lo[FB_MAX_HEIGHT];
std::int16_t text_hi[FB_MAX_HEIGHT];
int text_top = 0;
int text_bottom = 0;

void forget_text_bounds() {
    std::memset(text_lo, 0, sizeof text_lo);
    std::memset(text_hi, 0, sizeof text_hi);
    text_top = 0;
    text_bottom = 0;
}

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
    if (text_top >= text_bottom) {
        text_top = y_begin;
        text_bottom = y_end;
    } else {
        text_top = text_top < y_begin ? text_top : y_begin;
        text_bottom = text_bottom > y_end ? text_bottom : y_end;
    }
}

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

Canvas& screen_canvas() {
    // Whoever takes the screen writes or reads it next: text put before is painted first.
    text_cells_paint();
    return screen;
}

const std::uint8_t* screen_dac() {
    return screen_palette;
}

void screen_set_dac(const std::uint8_t* table, int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, 255);
    if (first <= last) {
        std::memcpy(screen_palette + 3 * first, table + 3 * first,
                    3 * static_cast<std::size_t>(last - first + 1));
    }
    screen.dirty = true;
}

void screen_reset(int width, int height) {
    width = std::clamp(width, 0, FB_MAX_WIDTH);
    height = std::clamp(height, 0, FB_MAX_HEIGHT);
    // Every write is clipped to the screen's width x height with a pitch of width, so only the
    // first width x height bytes of the mode being left can be other than 0: they are cleared
    // and the rest is still 0. A mode change then costs the size of the old mode, not twice
    // the largest screen.
    const auto used =
        static_cast<std::size_t>(screen.width) * static_cast<std::size_t>(screen.height);
    std::memset(screen_pixels, 0, used);
    std::memset(screen_text, TEXT_NONE, used);
    forget_text_bounds();
    text_cells_forget();
    screen.width = width;
    screen.height = height;
    screen.pitch = width;
    screen.dirty = true;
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

namespace {
// Paints glyph rows r_begin to r_end - 1 of one glyph whose cell is at (x, y), the parts of it
// that lie in columns x_begin to x_end - 1 (the part of the screen it covers, not empty).
void paint_glyph_rows(const std::uint8_t* rows, int r_begin, int r_end, int x, int y, int x_begin,
                      int x_end) {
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

// True when each of the glyph's rows r_begin to r_end - 1 is all paper or all ink.
bool rows_are_uniform(const std::uint8_t* rows, int r_begin, int r_end) {
    for (int r = r_begin; r < r_end; ++r) {
        if (rows[r] != 0x00 && rows[r] != 0xFF) {
            return false;
        }
    }
    return true;
}

// Paints rows r_begin to r_end - 1 of glyphs whose rows are each all paper or all ink (as
// rows_are_uniform found), side by side over columns from to to - 1: one fill per row.
void fill_glyph_rows(const std::uint8_t* rows, int r_begin, int r_end, int y, int from, int to) {
    const auto length = static_cast<std::size_t>(to - from);
    for (int r = r_begin; r < r_end; ++r) {
        const int offset = (y + r) * screen.pitch + from;
        const bool ink = rows[r] != 0;
        std::memset(screen_pixels + offset, ink ? 15 : 0, length);
        std::memset(screen_text + offset, ink ? TEXT_INK : TEXT_PAPER, length);
    }
}
} // namespace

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
            fill_glyph_rows(glyph, static_cast<int>(r_begin), static_cast<int>(r_end), y,
                            static_cast<int>(from), static_cast<int>(to));
            k = same;
            continue;
        }
        for (; k < same; ++k) {
            const std::int64_t glyph_x = x + 8 * k;
            if (glyph_x >= x_end) {
                return;
            }
            paint_glyph_rows(glyph, static_cast<int>(r_begin), static_cast<int>(r_end),
                             static_cast<int>(glyph_x), y,
                             static_cast<int>(std::max(glyph_x, x_begin)),
                             static_cast<int>(std::min(glyph_x + 8, x_end)));
        }
    }
}

void screen_paint_glyph(const std::uint8_t* rows, int height, int x, int y) {
    // The glyph as a font of one character, code 0.
    const unsigned char code = 0;
    screen_paint_text(rows, height, &code, 1, x, y);
}

namespace {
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
} // namespace

namespace {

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
    if (y < text_top || y >= text_bottom) {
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

void screen_to_argb(std::uint32_t* out, int pitch) {
    text_cells_paint();
    std::uint32_t lut[256];
    palette_lut(lut);
    for (int y = 0; y < screen.height; ++y) {
        argb_row(lut, y, out + static_cast<std::ptrdiff_t>(y) * pitch);
    }
}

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

std::uint32_t screen_argb_at(int x, int y) {
    text_cells_paint();
    if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) {
        return 0;
    }
    const int offset = y * screen.pitch + x;
    return argb_of(screen_palette, screen_pixels[offset], screen_text[offset]);
}

// --- the plot and box fill of platform.h, with their drawing modes -------------------------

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

void gfx_plot(PixelMode mode, int colour, int x, int y) {
    text_cells_paint();
    if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) {
        return;
    }
    combine(mode, static_cast<std::uint8_t>(colour), y * screen.pitch + x);
}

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
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            combine(mode, c, y * screen.pitch + x);
        }
    }
}

void gfx_load_palette(const std::uint8_t* table, int first, int last) {
    screen_set_dac(table, first, last);
}
