// The character cells of the graphics screen: their geometry in the current mode and the
// text written into each, which can be read back cell by cell.
#pragma once

#include <string>

// Sets the cell grid for a screen of width x height pixels (8x8 cells up to 200 lines,
// 8x16 above) and empties it; 0 x 0 is text mode, which has no grid.
void console_grid_reset(int width, int height);
// Back to the start of a run: no grid, input open again.
void console_reset();
int console_columns();
int console_rows();
int console_cell_height();
// The code page 437 code last written into a cell, 0 where nothing was; 0 outside the grid.
unsigned char console_char_at(int column, int row);
// The text of one row, trailing spaces and empty cells dropped.
std::string console_row_text(int row);
