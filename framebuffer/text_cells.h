// The console's character cells over the screen. Text put into a cell is painted only when the
// screen is next written, read or shown, and only where the cell doesn't show that glyph
// already: status lines blanked and written again at every key cost the cells whose character
// changed, and text wiped before anything showed it costs nothing. What the screen holds
// whenever it is written, read or shown is exactly what painting every put at once would
// have left.
#pragma once

#include <cstdint>

// Sets the grid: columns x rows cells of 8 x height pixels from the top-left of the screen,
// glyphs from font (256 glyphs of height rows each). Sizes beyond the largest screen are
// cut to it; 0 columns or rows is no grid. No cell counts as showing a glyph, and nothing
// waits to be painted.
void text_cells_reset(const std::uint8_t* font, int height, int columns, int rows);
// Puts count codes into the cells of row from column on, to be painted. Cells outside the
// grid are dropped.
void text_cells_put(const unsigned char* codes, int count, int column, int row);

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
void text_cells_damage(int y_begin, int y_end, int x_begin, int x_end);
// The whole screen was cleared: no cell shows a glyph, and nothing put waits any more.
void text_cells_forget();
