// The console's character cells over the screen: one grid that holds, for each cell, the code
// written into it (read back by the console) and the glyph its pixels show. Text put into a
// cell is painted only when the screen is next written, read or shown, and only where the cell
// doesn't show that glyph already: status lines blanked and written again at every key cost
// the cells whose character changed, and text wiped before anything showed it costs nothing.
// What the screen holds whenever it is written, read or shown is exactly what painting every
// put at once would have left.
#pragma once

#include <cstdint>

// Sets the grid: columns x rows cells of 8 x height pixels from the top-left of the screen,
// glyphs from font (256 glyphs of height rows each). Sizes beyond the largest screen are
// cut to it; 0 columns or rows is no grid. Every cell is empty (code 0), none counts as
// showing a glyph, and nothing waits to be painted.
void text_cells_reset(const std::uint8_t* font, int height, int columns, int rows);
// The grid as the last reset set it (0 columns or rows: none), and the height of its cells.
int text_cells_columns();
int text_cells_rows();
int text_cells_height();

// Puts count codes into the cells of row from column on, to be painted. Cells outside the
// grid are dropped. Code 0 empties a cell: it reads back as 0 and is painted as a space.
void text_cells_put(const unsigned char* codes, int count, int column, int row);
// The code last put into cell (column, row) since the reset, 0 where none was (or the cell
// was emptied); 0 outside the grid. Painted or not: the code is the cell's at once.
unsigned char text_cells_code(int column, int row);

// True while some put cell waits to be painted.
extern bool text_cells_waiting;
// Paints what waits. The screen's own operations (screen_canvas, plots, fills, the
// conversions for a display) call this first, so that pixels written after text land over it.
void text_cells_paint_now();
inline void text_cells_paint() {
    if (text_cells_waiting) {
        text_cells_paint_now();
    }
}

// For the screen's writes: the text marks of pixels x_begin to x_end - 1 of rows y_begin to
// y_end - 1 were cleared or painted over, so the cells there show their glyph no longer.
// A range reaching outside the grid is cut to it; an empty one changes nothing.
void text_cells_damage(int y_begin, int y_end, int x_begin, int x_end);
// The whole screen was cleared: no cell shows a glyph, and nothing put waits any more. The
// codes written stay, to be read back.
void text_cells_forget();
