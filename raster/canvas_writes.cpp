// Every pixel write to a canvas (raster/canvas.h). Spans are clipped as a whole and copied at
// once; the pixels set are exactly those a clipped plot per pixel would set.
#include "raster/canvas.h"

#include "raster/canvas_kernels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

using canvas_kernels::copy_row;
using canvas_kernels::fill_column;
using canvas_kernels::fill_row;
using canvas_kernels::GROUP;
using canvas_kernels::store_column;
using canvas_kernels::store_columns_as_rows;

// A write of pixels x_begin to x_end - 1 on row y of a canvas with mark bounds: the marks it
// covers are cleared and the row's bounds shrink when the write reaches past one of their ends.
void clear_bounded_marks(Canvas& canvas, CanvasMarkRows& rows, int y, int x_begin, int x_end) {
    const int lo = rows.lo[y];
    const int hi = rows.hi[y];
    const int from = std::max(lo, x_begin);
    const int to = std::min(hi, x_end);
    if (from >= to) {
        return;
    }
    rows.cleared(y, y + 1, from, to);
    std::memset(canvas.marks + y * canvas.pitch + from, MARK_NONE,
                static_cast<std::size_t>(to - from));
    if (x_begin <= lo) {
        rows.lo[y] = static_cast<std::int16_t>(to);
    }
    if (x_end >= hi) {
        rows.hi[y] = static_cast<std::int16_t>(from);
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
    if (canvas.mark_rows != nullptr) {
        CanvasMarkRows& rows = *canvas.mark_rows;
        if (y >= rows.top && y < rows.bottom) {
            clear_bounded_marks(canvas, rows, y, x, x + count);
        }
    } else if (canvas.marks != nullptr) {
        std::memset(canvas.marks + y * canvas.pitch + x, MARK_NONE,
                    static_cast<std::size_t>(count));
    }
}

// Clears the text marks under a column write of count pixels from (x, y). Inline, with the
// common case of bounded marks (none on any row the column crosses) decided before any loop,
// as column groups ask this for each of their sixteen columns.
inline void clear_text_column(Canvas& canvas, int x, int y, int count) {
    if (canvas.mark_rows != nullptr) {
        CanvasMarkRows& rows = *canvas.mark_rows;
        if (y >= rows.bottom || y + count <= rows.top) {
            return;
        }
        const int from = std::max(y, rows.top);
        const int to = std::min(y + count, rows.bottom);
        for (int row = from; row < to; ++row) {
            if (x >= rows.lo[row] && x < rows.hi[row]) {
                clear_bounded_marks(canvas, rows, row, x, x + 1);
            }
        }
    } else if (canvas.marks != nullptr) {
        std::uint8_t* mask = canvas.marks + y * canvas.pitch + x;
        for (int i = 0; i < count; ++i) {
            mask[static_cast<std::ptrdiff_t>(i) * canvas.pitch] = MARK_NONE;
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
