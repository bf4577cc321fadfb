#include "framebuffer/text_cells.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "framebuffer/framebuffer.h"

bool text_cells_waiting = false;

namespace {

constexpr int MAX_COLUMNS = FB_MAX_WIDTH / 8;
constexpr int MAX_ROWS = FB_MAX_HEIGHT / 8;
// In a cell's shown: its pixels are not known to be any glyph's.
constexpr std::int16_t NOT_SHOWN = -1;

// One row of cells, each array indexed by column.
struct Row {
    // The code last put into each cell, 0 where none was.
    unsigned char code[MAX_COLUMNS];
    // Put since the last paint, so to be painted unless it shows that glyph already.
    bool put[MAX_COLUMNS];
    // The glyph whose pixels and marks each cell holds, as painted last.
    std::int16_t shown[MAX_COLUMNS];
    // The cells put since the last paint lie in columns put_lo to put_hi - 1 (none when
    // put_lo >= put_hi); cells between them may have been left alone.
    int put_lo;
    int put_hi;
};

const std::uint8_t* font = nullptr;
int cell_height = 8;
int columns = 0;
int rows = 0;
Row grid[MAX_ROWS];

// The glyph a code is painted with: an empty cell shows a space.
std::int16_t glyph_of(unsigned char code) {
    return code == 0 ? std::int16_t{' '} : std::int16_t{code};
}

// Whether cell (column, row) was put since the last paint with a glyph it doesn't show.
bool needs_paint(const Row& r, int column) {
    return r.put[column] && glyph_of(r.code[column]) != r.shown[column];
}

// Every cell of every row left showing no glyph, with nothing put since.
void forget_painting() {
    for (Row& r : grid) {
        std::fill(r.put, r.put + MAX_COLUMNS, false);
        std::fill(r.shown, r.shown + MAX_COLUMNS, NOT_SHOWN);
        r.put_lo = 0;
        r.put_hi = 0;
    }
    text_cells_waiting = false;
}

} // namespace

void text_cells_reset(const std::uint8_t* glyphs, int height, int grid_columns, int grid_rows) {
    font = glyphs;
    cell_height = std::max(height, 1);
    columns = std::clamp(grid_columns, 0, MAX_COLUMNS);
    rows = std::clamp(grid_rows, 0, std::min(MAX_ROWS, FB_MAX_HEIGHT / cell_height));
    for (Row& r : grid) {
        std::fill(r.code, r.code + MAX_COLUMNS, 0);
    }
    forget_painting();
}

int text_cells_columns() {
    return columns;
}
int text_cells_rows() {
    return rows;
}
int text_cells_height() {
    return cell_height;
}

void text_cells_put(const unsigned char* codes, int count, int column, int row) {
    if (font == nullptr || row < 0 || row >= rows || count <= 0) {
        return;
    }
    // The part of the run inside the grid, in 64 bits as a column far outside may be given.
    const auto first = static_cast<int>(std::clamp<std::int64_t>(column, 0, columns));
    const auto end =
        static_cast<int>(std::clamp<std::int64_t>(std::int64_t{column} + count, 0, columns));
    if (first >= end) {
        return;
    }
    Row& r = grid[row];
    const auto n = static_cast<std::size_t>(end - first);
    std::memcpy(r.code + first, codes + (first - column), n);
    std::fill(r.put + first, r.put + end, true);
    if (r.put_lo >= r.put_hi) {
        r.put_lo = first;
        r.put_hi = end;
    } else {
        r.put_lo = std::min(r.put_lo, first);
        r.put_hi = std::max(r.put_hi, end);
    }
    text_cells_waiting = true;
}

unsigned char text_cells_code(int column, int row) {
    if (column < 0 || row < 0 || column >= columns || row >= rows) {
        return 0;
    }
    return grid[row].code[column];
}

void text_cells_paint_now() {
    // Cleared first: the paints below are screen writes, which ask for this again.
    text_cells_waiting = false;
    unsigned char codes[MAX_COLUMNS];
    for (int row = 0; row < rows; ++row) {
        Row& r = grid[row];
        int column = r.put_lo;
        const int end = r.put_hi;
        r.put_lo = 0;
        r.put_hi = 0;
        // Each stretch of cells to paint, in one go.
        while (column < end) {
            if (!needs_paint(r, column)) {
                r.put[column] = false;
                ++column;
                continue;
            }
            int stretch = column;
            while (stretch < end && needs_paint(r, stretch)) {
                codes[stretch - column] = static_cast<unsigned char>(glyph_of(r.code[stretch]));
                ++stretch;
            }
            screen_paint_text(font, cell_height, codes, stretch - column, column * 8,
                              row * cell_height);
            for (int c = column; c < stretch; ++c) {
                r.shown[c] = glyph_of(r.code[c]);
                r.put[c] = false;
            }
            column = stretch;
        }
    }
}

void text_cells_damage(int y_begin, int y_end, int x_begin, int x_end) {
    if (rows == 0 || y_begin >= y_end || x_begin >= x_end) {
        return;
    }
    // In 64 bits, as the ends are rounded up and may be given near the int range's end.
    const int first_row = std::max(y_begin, 0) / cell_height;
    const auto end_row = static_cast<int>(std::min<std::int64_t>(
        (std::int64_t{std::max(y_end, 0)} + cell_height - 1) / cell_height, rows));
    const int first = std::max(x_begin, 0) / 8;
    const auto end = static_cast<int>(
        std::min<std::int64_t>((std::int64_t{std::max(x_end, 0)} + 7) / 8, columns));
    if (first >= end) {
        return;
    }
    for (int row = first_row; row < end_row; ++row) {
        std::fill(grid[row].shown + first, grid[row].shown + end, NOT_SHOWN);
    }
}

void text_cells_forget() {
    forget_painting();
}
