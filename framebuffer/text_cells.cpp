#include "framebuffer/text_cells.h"

#include <algorithm>

#include "framebuffer/framebuffer.h"

bool text_cells_waiting = false;

namespace {

constexpr int MAX_COLUMNS = FB_MAX_WIDTH / 8;
constexpr int MAX_ROWS = FB_MAX_HEIGHT / 8;
// In shown: the cell's pixels are not known to be any glyph's.
constexpr std::int16_t NOT_SHOWN = -1;
// In wanted: nothing was put into the cell since the last paint.
constexpr std::int16_t NOT_PUT = -2;

const std::uint8_t* font = nullptr;
int cell_height = 8;
int columns = 0;
int rows = 0;
// The code last put into each cell since the last paint, NOT_PUT where none was.
std::int16_t wanted[MAX_ROWS][MAX_COLUMNS];
// The code whose glyph each cell's pixels and marks hold, as painted last.
std::int16_t shown[MAX_ROWS][MAX_COLUMNS];
// Per row, the cells put since the last paint lie in columns waiting_lo to waiting_hi - 1
// (none when waiting_lo >= waiting_hi); cells between them may have been left alone.
int waiting_lo[MAX_ROWS];
int waiting_hi[MAX_ROWS];

void forget_shown() {
    std::fill(&shown[0][0], &shown[0][0] + MAX_ROWS * MAX_COLUMNS, NOT_SHOWN);
}

void forget_waiting() {
    std::fill(&wanted[0][0], &wanted[0][0] + MAX_ROWS * MAX_COLUMNS, NOT_PUT);
    std::fill(waiting_lo, waiting_lo + MAX_ROWS, 0);
    std::fill(waiting_hi, waiting_hi + MAX_ROWS, 0);
    text_cells_waiting = false;
}

} // namespace

void text_cells_reset(const std::uint8_t* glyphs, int height, int grid_columns, int grid_rows) {
    font = glyphs;
    cell_height = std::max(height, 1);
    columns = std::clamp(grid_columns, 0, MAX_COLUMNS);
    rows = std::clamp(grid_rows, 0, std::min(MAX_ROWS, FB_MAX_HEIGHT / cell_height));
    forget_shown();
    forget_waiting();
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
    const unsigned char* from = codes + (first - column);
    for (int c = first; c < end; ++c) {
        wanted[row][c] = from[c - first];
    }
    if (waiting_lo[row] >= waiting_hi[row]) {
        waiting_lo[row] = first;
        waiting_hi[row] = end;
    } else {
        waiting_lo[row] = std::min(waiting_lo[row], first);
        waiting_hi[row] = std::max(waiting_hi[row], end);
    }
    text_cells_waiting = true;
}

namespace {

// Whether cell (column, row) was put since the last paint with a glyph it doesn't show.
bool needs_paint(int row, int column) {
    const std::int16_t code = wanted[row][column];
    return code != NOT_PUT && code != shown[row][column];
}

} // namespace

void text_cells_paint_now() {
    // Cleared first: the paints below are screen writes, which ask for this again.
    text_cells_waiting = false;
    unsigned char codes[MAX_COLUMNS];
    for (int row = 0; row < rows; ++row) {
        int column = waiting_lo[row];
        const int end = waiting_hi[row];
        waiting_lo[row] = 0;
        waiting_hi[row] = 0;
        // Each stretch of cells to paint, in one go.
        while (column < end) {
            if (!needs_paint(row, column)) {
                wanted[row][column] = NOT_PUT;
                ++column;
                continue;
            }
            int stretch = column;
            while (stretch < end && needs_paint(row, stretch)) {
                codes[stretch - column] = static_cast<unsigned char>(wanted[row][stretch]);
                ++stretch;
            }
            screen_paint_text(font, cell_height, codes, stretch - column, column * 8,
                              row * cell_height);
            for (int c = column; c < stretch; ++c) {
                shown[row][c] = wanted[row][c];
                wanted[row][c] = NOT_PUT;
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
            shown[row][c] = NOT_SHOWN;
        }
    }
}

void text_cells_forget() {
    forget_shown();
    forget_waiting();
}
