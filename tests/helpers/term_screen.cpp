// The tests' terminal model.
#include "tests/helpers/term_screen.h"

#include <algorithm>
#include <cmath>

#include "text/cp437.h"

namespace {

// The parameters of a CSI sequence; an empty one counts as -1.
std::vector<int> parameters(const std::string& text) {
    // Starting with one absent entry means the result is never empty, so p[0] can be read without
    // a size check: an empty text gives {-1}, and "5;" gives {5, -1}.
    std::vector<int> values{-1};
    for (const char c : text) {
        if (c == ';') {
            values.push_back(-1);
        } else if (c >= '0' && c <= '9') {
            int& v = values.back();
            // The first digit replaces the -1 and later ones shift it up: "12" goes -1, 1, 12. The
            // cap keeps v * 10 within an int however long the number is. Characters other than
            // digits and semicolons are ignored, so "?25" gives {25}.
            v = std::min((v < 0 ? 0 : v * 10) + (c - '0'), 100000);
        }
    }
    return values;
}

// Changes fg and bg in place, since colours persist from one sequence to the next. Codes without a
// branch here, such as 1 for bold, leave both as they were.
void apply_sgr(const std::vector<int>& p, std::uint32_t& fg, std::uint32_t& bg) {
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int v = p[i];
        // An absent parameter counts as 0, so a bare "m" resets both colours.
        if (v <= 0) {
            fg = bg = TERM_DEFAULT_COLOUR;
        } else if ((v == 38 || v == 48) && i + 1 < p.size()) {
            std::uint32_t colour = TERM_DEFAULT_COLOUR;
            if (p[i + 1] == 2 && i + 4 < p.size()) {
                // Each component is cut to eight bits so that it can't spill into its neighbour:
                // 205, 0, 0 gives 0xCD0000.
                colour = (static_cast<std::uint32_t>(p[i + 2] & 0xFF) << 16U) |
                         (static_cast<std::uint32_t>(p[i + 3] & 0xFF) << 8U) |
                         static_cast<std::uint32_t>(p[i + 4] & 0xFF);
                // The components must be stepped over, or a 0 among them would be taken for a
                // reset; the loop's own ++i passes the last one.
                i += 4;
            } else if (p[i + 1] == 5 && i + 2 < p.size()) {
                colour = palette_256_rgb(p[i + 2]);
                i += 2;
            } else {
                ++i;
            }
            (v == 38 ? fg : bg) = colour;
        } else if (v == 39) {
            fg = TERM_DEFAULT_COLOUR;
        } else if (v == 49) {
            bg = TERM_DEFAULT_COLOUR;
        }
    }
}

// The eighths of the cell in x0 <= column < x1, y0 <= row < y1.
std::uint64_t rectangle(int x0, int x1, int y0, int y1) {
    // The bounds must lie in 0 to 8; an empty range gives no bits. The constant has to be 64 bits
    // wide because the shift reaches 63: rectangle(0, 8, 7, 8) sets bits 56 to 63.
    std::uint64_t shape = 0;
    for (int row = y0; row < y1; ++row) {
        for (int column = x0; column < x1; ++column) {
            shape |= std::uint64_t{1} << static_cast<unsigned>(8 * row + column);
        }
    }
    return shape;
}

// The shape of quadrants: bit 0 upper left, 1 upper right, 2 lower left, 3 lower right.
std::uint64_t quadrants(int mask) {
    std::uint64_t shape = 0;
    for (int q = 0; q < 4; ++q) {
        if ((mask & (1 << q)) != 0) {
            // The low bit of q picks the side and the high bit the half: q = 2 gives x = 0, y = 4,
            // the lower left.
            const int x = q % 2 * 4;
            const int y = q / 2 * 4;
            shape |= rectangle(x, x + 4, y, y + 4);
        }
    }
    return shape;
}

// The length of the overlap of [a0, a1) and [b0, b1).
int overlap(int a0, int a1, int b0, int b1) {
    // Disjoint ranges give a negative difference, which counts as 0: for [0, 8) and [12, 24) it is
    // 8 - 12.
    return std::max(0, std::min(a1, b1) - std::max(a0, b0));
}

// The fraction of screen pixel (x, y) of a cell of step x 2 * step pixels that a shape covers.
double covered(std::uint64_t shape, int step, int x, int y) {
    // In units of an eighth of a pixel, the pixel spans [8x, 8x + 8) across and [8y, 8y + 8)
    // down; an eighth of the cell spans step units across and 2 * step down.
    int area = 0;
    for (int row = 0; row < 8; ++row) {
        // For step 1 and the lower one eighth block, row 7 spans units 14 to 16, so pixel y = 1
        // gets down = 2. Its eight columns add 2 * 1 each, an area of 16 and a result of 0.25.
        const int down = overlap(8 * y, 8 * y + 8, 2 * row * step, 2 * (row + 1) * step);
        for (int column = 0; column < 8 && down > 0; ++column) {
            if ((shape >> static_cast<unsigned>(8 * row + column) & 1U) != 0) {
                area += down * overlap(8 * x, 8 * x + 8, column * step, (column + 1) * step);
            }
        }
    }
    return area / 64.0;
}

} // namespace

std::string TermScreen::row_text(int row) const {
    std::string text;
    for (int c = 0; c < columns; ++c) {
        append_utf8(text, at(c, row).character);
    }
    // Trimming bytes is enough for UTF-8, as a space byte can't be part of a longer character. A
    // blank row gives an empty string.
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

std::uint32_t palette_256_rgb(int index) {
    static constexpr std::uint32_t SYSTEM[16] = {
        0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
        0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    // This also catches the -1 of an absent index.
    if (index < 0 || index > 255) {
        return TERM_DEFAULT_COLOUR;
    }
    if (index < 16) {
        return SYSTEM[index];
    }
    if (index >= 232) {
        // The ramp runs from 8 at index 232 to 238 at index 255, without pure black or white.
        const auto grey = static_cast<std::uint32_t>(8 + 10 * (index - 232));
        return (grey << 16U) | (grey << 8U) | grey;
    }
    static constexpr std::uint32_t LEVELS[6] = {0, 95, 135, 175, 215, 255};
    // The cube's index is red * 36 + green * 6 + blue: 208 gives i = 192, levels 5, 2 and 0, and
    // so 0xFF8700.
    const int i = index - 16;
    return (LEVELS[i / 36] << 16U) | (LEVELS[(i / 6) % 6] << 8U) | LEVELS[i % 6];
}

TermScreen term_screen_read(const std::string& bytes, int columns, int rows) {
    TermScreen screen;
    screen.columns = columns;
    screen.rows = rows;
    screen.cells.assign(static_cast<std::size_t>(columns) * rows, TermCell{});
    int x = 0;
    int y = 0;
    std::uint32_t fg = TERM_DEFAULT_COLOUR;
    std::uint32_t bg = TERM_DEFAULT_COLOUR;
    const auto put = [&](char32_t ch) {
        if (x < columns && y < rows) {
            screen.cells[static_cast<std::size_t>(y) * columns + x] = TermCell{fg, bg, ch};
        }
        // The cursor moves on even where nothing is stored, and it doesn't wrap: text past the
        // edge is lost until a sequence or newline moves x back.
        ++x;
    };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) {
                ++end;
            }
            // A sequence cut off by the end of the data stops the reading; the cells so far are
            // kept.
            if (end >= bytes.size()) {
                break;
            }
            const std::vector<int> p = parameters(bytes.substr(i + 2, end - i - 2));
            switch (bytes[end]) {
            case 'H':
                // Positions count from 1 on the wire and from 0 here; absent or 0 means 1. "5;10"
                // gives y = 4, x = 9. The place may lie off the screen, so each write checks it.
                y = std::max(p[0], 1) - 1;
                x = p.size() > 1 ? std::max(p[1], 1) - 1 : 0;
                break;
            case 'm':
                apply_sgr(p, fg, bg);
                break;
            case 'K':
                for (int c = x; c < columns && y < rows; ++c) {
                    screen.cells[static_cast<std::size_t>(y) * columns + c] = TermCell{fg, bg, ' '};
                }
                break;
            case 'J':
                if (p[0] == 2) {
                    std::fill(screen.cells.begin(), screen.cells.end(), TermCell{fg, bg, ' '});
                }
                break;
            default:
                break;
            }
            i = end + 1;
        } else if (b == '\n') {
            // A newline also returns to column 0, so lines separated by a bare newline start at
            // the left edge. Nothing scrolls; rows below the last are dropped.
            x = 0;
            ++y;
            ++i;
        } else if (b == '\r') {
            x = 0;
            ++i;
        } else if (b < 0x20 || b == 0x7F) {
            ++i;
        } else if (b < 0x80) {
            put(b);
            ++i;
        } else {
            const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            // The lead byte's payload bits come first, then six from each following byte: E2 96 80
            // goes 0x2, 0x96, 0x2580.
            char32_t cp = b & (length == 2 ? 0x1FU : length == 3 ? 0x0FU : 0x07U);
            for (int k = 1; k < length && i + k < bytes.size(); ++k) {
                cp = (cp << 6U) | (static_cast<unsigned char>(bytes[i + k]) & 0x3FU);
            }
            put(cp);
            i += length;
        }
    }
    return screen;
}

std::vector<std::uint32_t> term_screen_pixels(const TermScreen& screen, int columns, int rows) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(columns) * rows * 2, 0);
    const auto rgb = [](std::uint32_t c) { return c == TERM_DEFAULT_COLOUR ? 0U : c; };
    for (int r = 0; r < rows && r < screen.rows; ++r) {
        for (int c = 0; c < columns && c < screen.columns; ++c) {
            const TermCell& cell = screen.at(c, r);
            // Both halves start as background, so characters without a branch below need no case
            // of their own.
            std::uint32_t top = rgb(cell.bg);
            std::uint32_t bottom = rgb(cell.bg);
            if (cell.character == U'\u2580') {
                top = rgb(cell.fg);
            } else if (cell.character == U'\u2584') {
                bottom = rgb(cell.fg);
            } else if (cell.character == U'\u2588') {
                top = bottom = rgb(cell.fg);
            }
            pixels[static_cast<std::size_t>(2 * r) * columns + c] = top;
            pixels[static_cast<std::size_t>(2 * r + 1) * columns + c] = bottom;
        }
    }
    return pixels;
}

std::optional<std::uint64_t> term_block_shape(char32_t character) {
    // U+2581 starts at row 7 and U+2588 at row 0. The lower half, U+2584, is handled here too,
    // which is why the table below lacks it.
    if (character >= U'\u2581' && character <= U'\u2588') { // lower n eighths
        return rectangle(0, 8, static_cast<int>(U'\u2588' - character), 8);
    }
    if (character >= U'\u2589' && character <= U'\u258F') { // left n eighths
        return rectangle(0, static_cast<int>(U'\u2590' - character), 0, 8);
    }
    struct Glyph {
        char32_t character;
        int quadrants;
    };
    static constexpr Glyph QUADRANT_GLYPHS[] = {
        {U' ', 0},       {U'\u2598', 1},  {U'\u259D', 2},  {U'\u2580', 3}, {U'\u2596', 4},
        {U'\u259E', 6},  {U'\u259B', 7},  {U'\u2597', 8},  {U'\u259A', 9}, {U'\u2590', 10},
        {U'\u259C', 11}, {U'\u2599', 13}, {U'\u259F', 14},
    };
    for (const Glyph& g : QUADRANT_GLYPHS) {
        if (g.character == character) {
            return quadrants(g.quadrants);
        }
    }
    if (character == U'\u2594') { // upper one eighth
        return rectangle(0, 8, 0, 1);
    }
    if (character == U'\u2595') { // right one eighth
        return rectangle(7, 8, 0, 8);
    }
    // No value differs from the space's empty shape: it lets a caller draw the character some
    // other way.
    return std::nullopt;
}

double term_screen_psnr(const TermScreen& screen, const std::uint32_t* rgb, int width, int height,
                        int step) {
    const auto plain = [](std::uint32_t c) { return c == TERM_DEFAULT_COLOUR ? 0U : c; };
    const auto squared = [](std::uint32_t a, std::uint32_t b) {
        double total = 0;
        for (const unsigned shift : {16U, 8U, 0U}) {
            const double d = static_cast<double>((a >> shift) & 0xFFU) -
                             static_cast<double>((b >> shift) & 0xFFU);
            total += d * d;
        }
        return total;
    };
    double error = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t want = rgb[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFU;
            const int column = x / step;
            const int row = y / (2 * step);
            if (column >= screen.columns || row >= screen.rows) {
                error += squared(want, 0);
                continue;
            }
            const TermCell& cell = screen.at(column, row);
            const double fg = covered(term_block_shape(cell.character).value_or(0), step, x % step,
                                      y % (2 * step));
            // The two errors are weighted, not the colours blended first, so a grey pixel split
            // between black and white still counts as wrong.
            error += fg * squared(want, plain(cell.fg)) + (1 - fg) * squared(want, plain(cell.bg));
        }
    }
    const double mean = error / (3.0 * width * height);
    // A mean of 0 would divide by zero, hence the fixed 99. A mean of 65.025 gives a ratio of
    // 1000, or 30 dB.
    return mean <= 0 ? 99.0 : std::min(99.0, 10.0 * std::log10(255.0 * 255.0 / mean));
}
