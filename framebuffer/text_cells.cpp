#include "framebuffer/text_cells.h"

#include <algorithm>

#include "framebuffer/framebuffer.h"

bool text_cells_waiting = false;

namespace {

constexpr int MAX_COLUMNS = FB_MAX_WIDTH / 8;
constexpr int MAX_ROWS = FB_MAX_HEIGHT / 8;
// In a cell's shown: its pixels are not known to be any glyph's.
constexpr std::int16_t NOT_SHOWN = -1;

struct Cell {
    // The code last put into the cell, 0 where none was.
    unsigned char code = 0;
    // Put since the last paint, so to be painted unless it shows that glyph already.
    bool put = false;
    // The glyph whose pixels and marks the cell holds, as painted last.
    std::int16_t shown = NOT_SHOWN;
};

struct Row {
    Cell cells[MAX_COLUMNS];
    // The cells put since the last paint lie in columns put_lo to put_hi - 1 (none when
    // put_lo >= put_hi); cells between them may have been left alone.
    int put_lo = 0;
    int put_hi = 0;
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

// Whether the cell was put since the last paint with a glyph it doesn't show.
bool needs_paint(const Cell& cell) {
    return cell.put && glyph_of(cell.code) != cell.shown;
}

} // namespace

void text_cells_reset(const std::uint8_t* glyphs, int height, int grid_columns, int grid_rows) {
    font = glyphs;
    cell_height = std::max(height, 1);
    columns = std::clamp(grid_columns, 0, MAX_COLUMNS);
    rows = std::clamp(grid_rows, 0, std::min(MAX_ROWS, FB_MAX_HEIGHT / cell_height));
    std::fill(grid, grid + MAX_ROWS, Row{});
    text_cells_waiting = false;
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
    const unsigned char* from = codes + (first - column);
    for (int c = first; c < end; ++c) {
        r.cells[c].code = from[c - first];
        r.cells[c].put = true;
    }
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
    return grid[row].cells[column].code;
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
            if (!needs_paint(r.cells[column])) {
                r.cells[column].put = false;
                ++column;
                continue;
            }
            int stretch = column;
            while (stretch < end && needs_paint(r.cells[stretch])) {
                codes[stretch - column] =
                    static_cast<unsigned char>(glyph_of(r.cells[stretch].code));
                ++stretch;
            }
            screen_paint_text(font, cell_height, codes, stretch - column, column * 8,
                              row * cell_height);
            for (int c = column; c < stretch; ++c) {
                r.cells[c].shown = glyph_of(r.cells[c].code);
                r.cells[c].put = false;
            }
            column = stretch;
        }
    }
}

void text_cells_damage(int y_begin, int y_end, int x_begin, int x_end) {
    if (rows == 0 || y_begin >= y_end || x_begin >= x_end) {
        return;
    }
    const int first_row = std::max(y_begin, 0) / cell_height;
    const int end_row = std::min((std::max(y_end, 0) + cell_height - 1) / cell_height, rows);
    const int first = std::max(x_begin, 0) / 8;
    const int end = std::min((std::max(x_end, 0) + 7) / 8, columns);
    for (int row = first_row; row < end_row; ++row) {
        for (int c = first; c < end; ++c) {
            grid[row].cells[c].shown = NOT_SHOWN;
        }
    }
}

void text_cells_forget() {
    for (Row& r : grid) {
        for (Cell& cell : r.cells) {
            cell.put = false;
            cell.shown = NOT_SHOWN;
        }
        r.put_lo = 0;
        r.put_hi = 0;
    }
    text_cells_waiting = false;
}
