// The symbols picture: two screen pixels per character cell, one above the other, as a half
// block (or a full block or a space) in 24-bit colour or the nearest of the 256-colour
// palette. At step 1 each cell shows its two pixels exactly; on a smaller terminal the
// picture shrinks by whole steps (a cell then stands for step x 2*step pixels and shows them
// as the block glyph and two colours that come nearest, without dithering), and the screen's
// text is written as terminal characters at its place instead of as font pixels no one could
// read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "encoders/pixel_encoders.h"

// The picture's size on the terminal: each cell column stands for step screen columns, each
// cell row for 2 * step screen rows.
struct SymbolsFit {
    int step = 1;
    int columns = 0;
    int rows = 0;
};
// The smallest whole step at which width x height pixels fit term_columns x term_rows cells.
// Sizes of 0 or less count as a terminal of 80 x 24, a picture of 0 or less as 1 x 1.
SymbolsFit symbols_fit(int width, int height, int term_columns, int term_rows);
// True when the 8-pixel font can't be read at this step, so text goes as characters.
bool symbols_text_as_characters(const SymbolsFit& fit);

// The screen's text: the code page 437 code of each cell (0: none), row by row, with the
// cell's size in pixels. A cell counts as text only where every pixel of it is still
// marked as text in text_mask (so a picture drawn over old text hides it).
struct TextCells {
    const unsigned char* codes = nullptr;
    const std::uint8_t* text_mask = nullptr; // one byte per screen pixel, pitch = image width
    int columns = 0;
    int rows = 0;
    int cell_width = 8;
    int cell_height = 8;
};

enum class SymbolColours { true_colour, palette_256 };
// The glyphs a shrunk cell may be: the quadrant and eighth blocks too, or only space, the full
// block and the half blocks (code page 437's, for the Linux console, whose fonts lack the
// others).
enum class SymbolGlyphs { blocks, halves };

// The terminal's rows for the screen img at fit on a terminal of term_columns x term_rows:
// rows[i] holds the bytes that draw row i whole (its cursor placement included), the
// picture at the top-left and black around it. With text given and the fit too small for the
// font, text cells become characters in the screen's text colours.
void symbols_render(const TermImage& img, const SymbolsFit& fit, int term_columns, int term_rows,
                    SymbolColours colours, const TextCells* text, std::vector<std::string>& rows,
                    SymbolGlyphs glyphs = SymbolGlyphs::blocks);
// The index of the 256-colour palette nearest to an RGB colour (cube or grey ramp).
int nearest_256(std::uint32_t rgb);
