// A small terminal model for the tests: it reads the bytes the symbols protocol writes (and
// what tmux's capture-pane -e prints) into cells, and turns block-glyph cells back into
// pixels, so that a picture on a terminal can be compared with the in-memory screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr std::uint32_t TERM_DEFAULT_COLOUR = 0xFF000000U; // no colour set: black here

struct TermCell {
    std::uint32_t fg = TERM_DEFAULT_COLOUR; // 0xRRGGBB, or TERM_DEFAULT_COLOUR
    std::uint32_t bg = TERM_DEFAULT_COLOUR;
    char32_t character = ' ';
};

struct TermScreen {
    int columns = 0;
    int rows = 0;
    std::vector<TermCell> cells;
    const TermCell& at(int column, int row) const {
        return cells[static_cast<std::size_t>(row) * columns + column];
    }
    // The characters of one row, as UTF-8, trailing spaces dropped.
    std::string row_text(int row) const;
};

// The screen after bytes on a blank terminal of columns x rows: cursor placement (CUP, "H"),
// SGR colours (0, 38/48 with ;2;r;g;b or ;5;n, 39, 49), erase to the end of the line (K, in
// the current background), erase of the display (2J), newlines and UTF-8 text. Anything else
// is skipped; text past the right edge is dropped.
TermScreen term_screen_read(const std::string& bytes, int columns, int rows);
// The RGB colour of a 256-colour palette index (the xterm palette).
std::uint32_t palette_256_rgb(int index);
// The pixels the cells show: width columns x 2 * rows, 0xRRGGBB, row by row. A cell is read
// as upper half block, lower half block, full block or space; any other character gives
// its background in both halves.
std::vector<std::uint32_t> term_screen_pixels(const TermScreen& screen, int columns, int rows);
// The part of a cell a block character draws in its foreground, as a terminal draws it, on a
// grid of 8 x 8 (eighths of the cell's width and height): bit 8 * row + column, row 0 at
// the top. Space 0, the full block all; the half and quadrant blocks; the lower eighths
// U+2581 to U+2587 (the bottom n eighths of the height), the left eighths U+2589 to U+258F
// (the left n eighths of the width), the upper and the right eighth. None for any other
// character.
std::optional<std::uint64_t> term_block_shape(char32_t character);
// The peak signal-to-noise ratio, in dB, of the cells as a picture of width x height screen
// pixels (0xRRGGBB, row by row) at step screen columns per cell and 2 * step rows: each cell
// drawn as its block character's shape in its two colours, a pixel the shape's edge runs
// through counted in each colour by the fraction of it on that side; any character that is
// no block glyph as its background; pixels past the screen's cells count as black. 99 dB
// when the cells show the pixels exactly.
double term_screen_psnr(const TermScreen& screen, const std::uint32_t* rgb, int width, int height,
                        int step);
