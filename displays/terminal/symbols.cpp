// The symbols picture, row by row.
#include "displays/terminal/symbols.h"

#include <algorithm>
#include <charconv>

#include "displays/terminal/block_glyph.h"
#include "framebuffer/framebuffer.h"
#include "text/cp437.h"

namespace {

constexpr std::uint32_t BLACK = 0;

struct Cell {
    std::uint32_t fg = BLACK; // colour keys: RGB, or a palette index in 256 colours
    std::uint32_t bg = BLACK;
    BlockShape shape = SHAPE_SPACE; // the part in fg (block_glyph.h); the rest in bg
    std::uint16_t character = 0;    // a Unicode character of text; 0 for a picture cell
};

// A run of text cells as terminal characters, placed at a terminal row and column.
struct TextRun {
    int row;
    int column;
    std::u16string characters;
};

void append_number(std::string& out, unsigned value) {
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

class RowWriter {
  public:
    RowWriter(std::string& out, SymbolColours colours) : out_(out), colours_(colours) {}

    void cell(const Cell& c) {
        if (c.character != 0) {
            colours(key(TEXT_INK_RGB), key(TEXT_PAPER_RGB), c.character == ' ');
            append_utf8(out_, c.character);
            return;
        }
        const BlockShape shape = c.fg == c.bg ? SHAPE_SPACE : c.shape;
        const std::uint32_t fill = shape == SHAPE_FULL ? c.fg : c.bg;
        if (shape == SHAPE_SPACE || shape == SHAPE_FULL) {
            if (bg_ == fill) {
                out_.push_back(' ');
            } else if (fg_ == fill) {
                out_ += "\xE2\x96\x88";
            } else {
                colours(fg_, fill, true);
                out_.push_back(' ');
            }
            return;
        }
        // The glyph or, where it has one, its complement with the colours swapped, whichever
        // changes fewer colours.
        const int as_is = static_cast<int>(fg_ != c.fg) + static_cast<int>(bg_ != c.bg);
        const int swapped = static_cast<int>(fg_ != c.bg) + static_cast<int>(bg_ != c.fg);
        const char32_t complement = swapped < as_is ? block_glyph_character(~shape) : 0;
        if (complement == 0) {
            colours(c.fg, c.bg, false);
            append_utf8(out_, block_glyph_character(shape));
        } else {
            colours(c.bg, c.fg, false);
            append_utf8(out_, complement);
        }
    }

    // Black from here to the end of the row (erased in the current background colour).
    void black_to_end() {
        colours(fg_, key(BLACK), true);
        out_ += "\x1b[K";
    }

    std::uint32_t key(std::uint32_t argb) const {
        const std::uint32_t rgb = argb & 0xFFFFFFU;
        return colours_ == SymbolColours::palette_256 ? static_cast<std::uint32_t>(nearest_256(rgb))
                                                      : rgb;
    }

  private:
    static constexpr std::uint32_t UNSET = 0xFFFFFFFFU;

    void colour(bool foreground, std::uint32_t value) {
        out_ += foreground ? "38;" : "48;";
        if (colours_ == SymbolColours::palette_256) {
            out_ += "5;";
            append_number(out_, value);
            return;
        }
        out_ += "2;";
        append_number(out_, value >> 16U);
        out_.push_back(';');
        append_number(out_, (value >> 8U) & 0xFFU);
        out_.push_back(';');
        append_number(out_, value & 0xFFU);
    }

    // Sets the colours that differ; the foreground only when the glyph shows it.
    void colours(std::uint32_t fg, std::uint32_t bg, bool background_only) {
        const bool set_fg = !background_only && fg != fg_;
        const bool set_bg = bg != bg_;
        if (!set_fg && !set_bg) {
            return;
        }
        out_ += "\x1b[";
        if (set_fg) {
            colour(true, fg);
            fg_ = fg;
        }
        if (set_bg) {
            if (set_fg) {
                out_.push_back(';');
            }
            colour(false, bg);
            bg_ = bg;
        }
        out_.push_back('m');
    }

    std::string& out_;
    SymbolColours colours_;
    std::uint32_t fg_ = UNSET;
    std::uint32_t bg_ = UNSET;
};

// True when every pixel of text cell (column, row) is still marked as text.
bool cell_is_text(const TextCells& text, const TermImage& img, int column, int row) {
    const int x0 = column * text.cell_width;
    const int y0 = row * text.cell_height;
    if (x0 + text.cell_width > img.width || y0 + text.cell_height > img.height) {
        return false;
    }
    for (int y = y0; y < y0 + text.cell_height; ++y) {
        const std::uint8_t* mask = text.text_mask + static_cast<std::ptrdiff_t>(y) * img.width + x0;
        for (int x = 0; x < text.cell_width; ++x) {
            if (mask[x] == TEXT_NONE) {
                return false;
            }
        }
    }
    return true;
}

// Terminal row of each text row (-1: not shown). Where a text row is at least a terminal
// row high, each goes where its pixels are, except that a row of text right under another
// goes on the terminal row right under that one's: a step that doesn't divide the text row's
// height would otherwise open a blank row between them. Where it is less, each text row gets a
// terminal row of its own from the top, and when the terminal has fewer rows than the text, rows
// without text are left out from the bottom up first, so the status lines stay at the bottom.
std::vector<int> text_row_places(const TextCells& text, const std::vector<bool>& has_text,
                                 const SymbolsFit& fit, int term_rows) {
    std::vector<int> place(static_cast<std::size_t>(text.rows), -1);
    const int pixels_per_row = 2 * fit.step;
    if (text.cell_height >= pixels_per_row) {
        for (int r = 0; r < text.rows; ++r) {
            const auto at = static_cast<std::size_t>(r);
            place[at] = r > 0 && has_text[at] && has_text[at - 1]
                            ? place[at - 1] + 1
                            : r * text.cell_height / pixels_per_row;
        }
        return place;
    }
    int excess = text.rows - term_rows;
    std::vector<bool> left_out(static_cast<std::size_t>(text.rows), false);
    for (int r = text.rows - 1; r >= 0 && excess > 0; --r) {
        if (!has_text[static_cast<std::size_t>(r)]) {
            left_out[static_cast<std::size_t>(r)] = true;
            --excess;
        }
    }
    int next = 0;
    for (int r = 0; r < text.rows; ++r) {
        if (!left_out[static_cast<std::size_t>(r)]) {
            place[static_cast<std::size_t>(r)] = std::min(next++, term_rows - 1);
        }
    }
    return place;
}

// The runs of text cells, each written from the terminal column of its first cell on.
std::vector<TextRun> text_runs(const TextCells& text, const TermImage& img, const SymbolsFit& fit,
                               int term_rows) {
    std::vector<std::vector<TextRun>> by_row(static_cast<std::size_t>(text.rows));
    std::vector<bool> has_text(static_cast<std::size_t>(text.rows), false);
    for (int r = 0; r < text.rows; ++r) {
        TextRun* run = nullptr;
        for (int c = 0; c < text.columns; ++c) {
            const unsigned char code =
                text.codes[static_cast<std::ptrdiff_t>(r) * text.columns + c];
            if (code == 0 || !cell_is_text(text, img, c, r)) {
                run = nullptr;
                continue;
            }
            if (run == nullptr) {
                by_row[static_cast<std::size_t>(r)].push_back(
                    TextRun{0, c * text.cell_width / fit.step, {}});
                run = &by_row[static_cast<std::size_t>(r)].back();
            }
            run->characters.push_back(cp437_to_unicode(code));
            has_text[static_cast<std::size_t>(r)] =
                has_text[static_cast<std::size_t>(r)] || code != ' ';
        }
    }
    const std::vector<int> place = text_row_places(text, has_text, fit, term_rows);
    std::vector<TextRun> runs;
    for (int r = 0; r < text.rows; ++r) {
        for (TextRun& run : by_row[static_cast<std::size_t>(r)]) {
            run.row = place[static_cast<std::size_t>(r)];
            if (run.row >= 0) {
                runs.push_back(std::move(run));
            }
        }
    }
    return runs;
}

} // namespace

SymbolsFit symbols_fit(int width, int height, int term_columns, int term_rows) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (term_columns <= 0 || term_rows <= 0) {
        term_columns = 80;
        term_rows = 24;
    }
    SymbolsFit fit;
    for (fit.step = 1;; ++fit.step) {
        fit.columns = (width + fit.step - 1) / fit.step;
        fit.rows = (height + 2 * fit.step - 1) / (2 * fit.step);
        if ((fit.columns <= term_columns && fit.rows <= term_rows) || fit.step >= width + height) {
            return fit;
        }
    }
}

bool symbols_text_as_characters(const SymbolsFit& fit) {
    // At step 1 a glyph of 8 x 8 pixels takes 8 x 4 cells, each pixel shown; from step 2 on
    // half of its pixels are gone.
    return fit.step > 1;
}

int nearest_256(std::uint32_t rgb) {
    const int r = static_cast<int>((rgb >> 16U) & 0xFFU);
    const int g = static_cast<int>((rgb >> 8U) & 0xFFU);
    const int b = static_cast<int>(rgb & 0xFFU);
    static constexpr int LEVELS[6] = {0, 95, 135, 175, 215, 255};
    const auto level = [](int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
    const int lr = level(r);
    const int lg = level(g);
    const int lb = level(b);
    const auto distance = [&](int cr, int cg, int cb) {
        return (r - cr) * (r - cr) + (g - cg) * (g - cg) + (b - cb) * (b - cb);
    };
    const int cube = distance(LEVELS[lr], LEVELS[lg], LEVELS[lb]);
    const int average = (r + g + b) / 3;
    const int grey_step = std::clamp((average - 3) / 10, 0, 23);
    const int grey = 8 + 10 * grey_step;
    if (distance(grey, grey, grey) < cube) {
        return 232 + grey_step;
    }
    return 16 + 36 * lr + 6 * lg + lb;
}

namespace {

// The RGB colour of the screen pixel at (x, y): black outside the screen, and the paper colour
// for text pixels when the text goes as characters.
struct ScreenPixels {
    const TermImage& img;
    const TextCells* text;
    bool characters;
    std::uint32_t operator()(int x, int y) const {
        if (x >= img.width || y >= img.height) {
            return BLACK;
        }
        if (characters && text->text_mask[static_cast<std::ptrdiff_t>(y) * img.width + x] != 0) {
            return TEXT_PAPER_RGB & 0xFFFFFFU;
        }
        return img.argb[static_cast<std::ptrdiff_t>(y) * img.pitch + x] & 0xFFFFFFU;
    }
};

// How many cells of a row the picture or the text covers, at most the terminal's width; the
// rest of a row is black, erased in one sequence, however wide the terminal.
int covered_columns_of(const std::vector<TextRun>& runs, int shown_columns, int term_columns) {
    int covered = shown_columns;
    for (const TextRun& run : runs) {
        covered = std::max(covered, run.column + static_cast<int>(run.characters.size()));
    }
    return std::min(covered, term_columns);
}

// The picture's cells of terminal row `row`: each cell's block of step x 2*step pixels as its
// nearest glyph and two colours (at step 1 the two pixels exactly, as an upper half block).
void picture_cells(const ScreenPixels& pixel, int row, int step, int shown_columns,
                   SymbolGlyphs glyphs, RowWriter& keys, std::vector<std::uint32_t>& block,
                   std::vector<Cell>& cells) {
    const int top_y = 2 * row * step;
    for (int column = 0; column < shown_columns; ++column) {
        Cell& cell = cells[static_cast<std::size_t>(column)];
        if (step == 1) {
            cell.fg = keys.key(pixel(column, top_y));
            cell.bg = keys.key(pixel(column, top_y + 1));
            cell.shape = SHAPE_UPPER_HALF;
            continue;
        }
        for (int y = 0; y < 2 * step; ++y) {
            for (int x = 0; x < step; ++x) {
                block[static_cast<std::size_t>(y) * step + x] = pixel(column * step + x, top_y + y);
            }
        }
        const BlockGlyph glyph = block_glyph(block.data(), step, glyphs == SymbolGlyphs::blocks);
        cell.fg = keys.key(glyph.fg);
        cell.bg = keys.key(glyph.bg);
        cell.shape = glyph.shape;
    }
}

// The letters of the text runs on row `row` put into its cells; letters past the cells are
// dropped.
void place_text(const std::vector<TextRun>& runs, int row, std::vector<Cell>& cells) {
    for (const TextRun& run : runs) {
        if (run.row != row) {
            continue;
        }
        for (std::size_t i = 0; i < run.characters.size(); ++i) {
            const auto column = static_cast<std::size_t>(run.column) + i;
            if (column < cells.size()) {
                cells[column].character = run.characters[i];
            }
        }
    }
}

// The bytes of one row: the cursor to its start, its cells up to the last that isn't plain
// black, then an erase to the end of the line when cells are left.
void write_row(const std::vector<Cell>& cells, int row, int term_columns, std::uint32_t black,
               SymbolColours colours, std::string& out) {
    out = "\x1b[";
    append_number(out, static_cast<unsigned>(row + 1));
    out += ";1H";
    int last = static_cast<int>(cells.size()) - 1;
    while (last >= 0) {
        const Cell& c = cells[static_cast<std::size_t>(last)];
        if (c.character != 0 || c.fg != black || c.bg != black) {
            break;
        }
        --last;
    }
    RowWriter writer(out, colours);
    for (int column = 0; column <= last; ++column) {
        writer.cell(cells[static_cast<std::size_t>(column)]);
    }
    if (last < term_columns - 1) {
        writer.black_to_end();
    }
}

} // namespace

void symbols_render(const TermImage& img, const SymbolsFit& fit, int term_columns, int term_rows,
                    SymbolColours colours, const TextCells* text, std::vector<std::string>& rows,
                    SymbolGlyphs glyphs) {
    term_columns = std::max(term_columns, 1);
    term_rows = std::max(term_rows, 1);
    rows.assign(static_cast<std::size_t>(term_rows), std::string());
    const bool characters = text != nullptr && text->codes != nullptr &&
                            text->text_mask != nullptr && symbols_text_as_characters(fit);
    std::vector<TextRun> runs;
    if (characters) {
        runs = text_runs(*text, img, fit, term_rows);
    }
    std::string scratch;
    RowWriter keys(scratch, colours);
    const int step = std::max(fit.step, 1);
    const int shown_columns = std::min(fit.columns, term_columns);
    std::vector<Cell> cells(
        static_cast<std::size_t>(covered_columns_of(runs, shown_columns, term_columns)));
    std::vector<std::uint32_t> block(static_cast<std::size_t>(2) * step * step);
    const ScreenPixels pixel{img, text, characters};
    const std::uint32_t black = keys.key(BLACK);
    for (int row = 0; row < term_rows; ++row) {
        std::fill(cells.begin(), cells.end(), Cell{black, black, 0, 0});
        if (row < fit.rows) {
            picture_cells(pixel, row, step, shown_columns, glyphs, keys, block, cells);
        }
        place_text(runs, row, cells);
        write_row(cells, row, term_columns, black, colours, rows[static_cast<std::size_t>(row)]);
    }
}
