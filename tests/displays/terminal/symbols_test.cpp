// The symbols picture read back through a terminal model: exact at one column per pixel and
// two pixels per row, shrunk by whole steps on smaller terminals, only changed rows differ,
// and text as terminal characters once the font can't be read.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "displays/memory/memory_display.h"
#include "displays/terminal/symbols.h"
#include "formats/palette.h"
#include "framebuffer/framebuffer.h"
#include "tests/helpers/term_screen.h"
#include "tests/support/test_support.h"
#include "writer/demo/demo_data.h"

namespace {

std::string joined(const std::vector<std::string>& rows) {
    std::string all;
    for (const std::string& row : rows) {
        all += row;
    }
    return all;
}

// A picture of random colours with runs and repeats, so that every glyph choice turns up.
std::vector<std::uint32_t> random_picture(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    const std::uint32_t few[4] = {0xFF000000U, 0xFF102030U, 0xFFFFFFFFU, 0xFF808000U};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (std::uint32_t& p : pixels) {
        p = random() % 3 == 0 ? (0xFF000000U | (random() & 0xFFFFFFU)) : few[random() % 4];
    }
    return pixels;
}

// A picture of columns x rows blocks of step x 2 * step pixels, each in two random colours
// split along the shape (8 x 8 eighths, as block_glyph.h) that shape_of gives block i: each
// pixel in the colour of the eighth of the block its top-left corner lies in.
std::vector<std::uint32_t>
two_colour_blocks(int columns, int rows, int step, unsigned seed,
                  const std::function<std::uint64_t(std::mt19937&, std::size_t)>& shape_of) {
    std::mt19937 random(seed);
    const int width = columns * step;
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(width) * rows * 2 * step);
    for (int by = 0; by < rows; ++by) {
        for (int bx = 0; bx < columns; ++bx) {
            const std::uint32_t colour[2] = {
                0xFF000000U | static_cast<std::uint32_t>(random() & 0xFFFFFFU),
                0xFF000000U | static_cast<std::uint32_t>(random() & 0xFFFFFFU)};
            const std::uint64_t shape =
                shape_of(random, static_cast<std::size_t>(by) * columns + bx);
            for (int y = 0; y < 2 * step; ++y) {
                for (int x = 0; x < step; ++x) {
                    const auto eighth = static_cast<unsigned>(8 * (4 * y / step) + 8 * x / step);
                    picture[static_cast<std::size_t>(by * 2 * step + y) * width + bx * step + x] =
                        colour[(shape >> eighth) & 1U];
                }
            }
        }
    }
    return picture;
}

// The terminal model after the picture is drawn on columns x rows cells, where it fits at step.
TermScreen shown_at_step(const std::vector<std::uint32_t>& picture, int width, int height,
                         int columns, int rows, int step) {
    const SymbolsFit fit = symbols_fit(width, height, columns, rows);
    EXPECT_EQ(fit.step, step);
    std::vector<std::string> out;
    const TermImage image{picture.data(), width, height, width};
    symbols_render(image, fit, columns, rows, SymbolColours::true_colour, nullptr, out);
    return term_screen_read(joined(out), columns, rows);
}

TEST(SymbolsFit, TheSmallestWholeStepThatFits) {
    struct Case {
        int width, height, columns, rows, step;
    };
    const Case cases[] = {
        {320, 200, 320, 100, 1}, {320, 200, 330, 105, 1}, {320, 200, 319, 100, 2},
        {320, 200, 320, 99, 2},  {320, 200, 200, 60, 2},  {320, 200, 80, 24, 5},
        {640, 480, 200, 60, 4},  {640, 480, 80, 24, 10},  {320, 200, 0, 0, 5},
        {320, 200, 1, 1, 320},   {7, 5, 7, 3, 1},
    };
    for (const Case& c : cases) {
        const SymbolsFit fit = symbols_fit(c.width, c.height, c.columns, c.rows);
        EXPECT_EQ(fit.step, c.step)
            << c.width << "x" << c.height << " on " << c.columns << "x" << c.rows;
        EXPECT_EQ(fit.columns, (c.width + fit.step - 1) / fit.step);
        EXPECT_EQ(fit.rows, (c.height + 2 * fit.step - 1) / (2 * fit.step));
    }
}

TEST(SymbolsFit, TextBecomesCharactersFromStepTwo) {
    EXPECT_FALSE(symbols_text_as_characters(symbols_fit(320, 200, 320, 100)));
    EXPECT_TRUE(symbols_text_as_characters(symbols_fit(320, 200, 319, 100)));
    EXPECT_TRUE(symbols_text_as_characters(symbols_fit(320, 200, 80, 24)));
}

// At step 1 every cell shows its two pixels exactly; the odd last row's missing pixel and
// the terminal around the picture are black.
TEST(Symbols, ExactAtOneColumnPerPixel) {
    const int width = 37;
    const int height = 23;
    const std::vector<std::uint32_t> picture = random_picture(width, height, 7);
    const TermImage image{picture.data(), width, height, width};
    const int columns = 45;
    const int rows = 15;
    const SymbolsFit fit = symbols_fit(width, height, columns, rows);
    ASSERT_EQ(fit.step, 1);
    std::vector<std::string> out;
    symbols_render(image, fit, columns, rows, SymbolColours::true_colour, nullptr, out);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(rows));
    const TermScreen screen = term_screen_read(joined(out), columns, rows);
    const std::vector<std::uint32_t> seen = term_screen_pixels(screen, columns, rows);
    for (int y = 0; y < 2 * rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const std::uint32_t expected =
                x < width && y < height
                    ? picture[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFU
                    : 0;
            ASSERT_EQ(seen[static_cast<std::size_t>(y) * columns + x], expected)
                << "pixel " << x << "," << y;
        }
    }
    for (const TermCell& cell : screen.cells) {
        EXPECT_TRUE(cell.character == U' ' || cell.character == U'\u2580' ||
                    cell.character == U'\u2584' || cell.character == U'\u2588');
    }
}

// In 256 colours each half shows the palette entry nearest to its pixel.
TEST(Symbols, NearestPaletteEntryIn256Colours) {
    const int width = 16;
    const int height = 8;
    const std::vector<std::uint32_t> picture = random_picture(width, height, 11);
    const TermImage image{picture.data(), width, height, width};
    std::vector<std::string> out;
    symbols_render(image, symbols_fit(width, height, 16, 4), 16, 4, SymbolColours::palette_256,
                   nullptr, out);
    const std::string all = joined(out);
    EXPECT_EQ(all.find(";2;"), std::string::npos) << "24-bit colour in 256-colour output";
    const std::vector<std::uint32_t> seen = term_screen_pixels(term_screen_read(all, 16, 4), 16, 4);
    for (std::size_t i = 0; i < picture.size(); ++i) {
        ASSERT_EQ(seen[i], palette_256_rgb(nearest_256(picture[i] & 0xFFFFFFU))) << "pixel " << i;
    }
    EXPECT_EQ(nearest_256(0x000000), 16);
    EXPECT_EQ(nearest_256(0xFFFFFF), 231);
    EXPECT_EQ(nearest_256(0x808080), 244);
    EXPECT_EQ(nearest_256(0xFF0000), 196);
}

// On a smaller terminal each cell shows its step x 2*step block by the glyph that fits it
// best: a picture made of blocks that each split into two colours along a glyph's
// quadrants comes back exactly, and a random picture comes back with the blocks' means.
TEST(Symbols, ShrinksToTheBestGlyphOfEachBlock) {
    const int step = 2;
    const int width = 20 * step;
    const int height = 8 * 2 * step;
    const std::vector<std::uint32_t> picture =
        two_colour_blocks(20, 8, step, 9, [](std::mt19937& random, std::size_t) {
            const unsigned mask = random() % 16;
            std::uint64_t shape = 0;
            for (unsigned q = 0; q < 4; ++q) {
                // Quadrant q is the upper or lower four rows of eighths, left or right four.
                const std::uint64_t quadrant = 0x0F0F0F0FULL << (q % 2 * 4 + q / 2 * 32);
                shape |= (mask >> q & 1U) != 0 ? quadrant : 0;
            }
            return shape;
        });
    const int columns = 24;
    const int rows = 9;
    const TermScreen screen = shown_at_step(picture, width, height, columns, rows, step);
    EXPECT_EQ(term_screen_psnr(screen, picture.data(), width, height, step), 99.0);
    // Around the picture the terminal is black.
    for (int r = 0; r < rows; ++r) {
        for (int c = width / step; c < columns; ++c) {
            EXPECT_EQ(screen.at(c, r).bg & 0xFFFFFFU, 0U) << c << "," << r;
        }
    }
    // Random pixels at an odd step: no glyph is exact, yet every cell is the best of all
    // glyphs with its means, so the whole is far better than the top-left pixels.
    const std::vector<std::uint32_t> noise = random_picture(width, height, 3);
    const TermImage noisy{noise.data(), width, height, width};
    const SymbolsFit odd = symbols_fit(width, height, 14, 6);
    ASSERT_EQ(odd.step, 3);
    std::vector<std::string> out;
    symbols_render(noisy, odd, 14, 6, SymbolColours::true_colour, nullptr, out);
    const TermScreen shrunk = term_screen_read(joined(out), 14, 6);
    // The same cells as the top-left pixel of each half would show them.
    TermScreen sampled = shrunk;
    for (int r = 0; r < odd.rows; ++r) {
        for (int c = 0; c < odd.columns; ++c) {
            const auto at = [&](int y) {
                return y < height ? noise[static_cast<std::size_t>(y) * width + c * 3] & 0xFFFFFFU
                                  : 0U;
            };
            sampled.cells[static_cast<std::size_t>(r) * 14 + c] =
                TermCell{at(6 * r), at(6 * r + 3), U'\u2580'};
        }
    }
    const double chosen = term_screen_psnr(shrunk, noise.data(), width, height, 3);
    EXPECT_GT(chosen, term_screen_psnr(sampled, noise.data(), width, height, 3) + 2.0);
    for (const TermCell& cell : shrunk.cells) {
        ASSERT_TRUE(term_block_shape(cell.character).has_value()) << "not a block glyph";
    }
    // For the Linux console only code page 437's blocks, which show less.
    symbols_render(noisy, odd, 14, 6, SymbolColours::true_colour, nullptr, out,
                   SymbolGlyphs::halves);
    const TermScreen halves = term_screen_read(joined(out), 14, 6);
    const std::u32string cp437_blocks = U" \u2580\u2584\u258C\u2590\u2588";
    for (const TermCell& cell : halves.cells) {
        ASSERT_NE(cp437_blocks.find(cell.character), std::u32string::npos)
            << "not one of code page 437's blocks: U+" << std::hex
            << static_cast<unsigned>(cell.character);
    }
    EXPECT_LT(term_screen_psnr(halves, noise.data(), width, height, 3), chosen);
}

// At step 8 an eighth of a cell is one pixel across and two down, so a picture of blocks
// each split along any block character's shape comes back exactly through the terminal
// model, which draws each character as a terminal does.
TEST(Symbols, EveryBlockShapeComesBackExactly) {
    std::vector<std::uint64_t> shapes{*term_block_shape(U' ')};
    for (char32_t character = U'\u2580'; character <= U'\u259F'; ++character) {
        if (const auto shape = term_block_shape(character)) {
            shapes.push_back(*shape);
        }
    }
    ASSERT_EQ(shapes.size(), 30U) << "the block characters drawn";
    const int step = 8;
    const int columns = 10;
    const int rows = 6;
    const int width = columns * step;
    const int height = rows * 2 * step;
    // Each shape once in turn, then at random.
    const std::vector<std::uint32_t> picture =
        two_colour_blocks(columns, rows, step, 21, [&shapes](std::mt19937& random, std::size_t i) {
            return shapes[i < shapes.size() ? i : random() % shapes.size()];
        });
    const TermScreen screen = shown_at_step(picture, width, height, columns, rows, step);
    EXPECT_EQ(term_screen_psnr(screen, picture.data(), width, height, step), 99.0);
}

// A pixel changed changes the one row that shows it, so only that row is sent again.
TEST(Symbols, OnlyTheRowOfAChangedPixelDiffers) {
    const int width = 20;
    const int height = 20;
    std::vector<std::uint32_t> picture = random_picture(width, height, 5);
    const TermImage image{picture.data(), width, height, width};
    const SymbolsFit fit = symbols_fit(width, height, 24, 12);
    std::vector<std::string> before;
    std::vector<std::string> after;
    symbols_render(image, fit, 24, 12, SymbolColours::true_colour, nullptr, before);
    symbols_render(image, fit, 24, 12, SymbolColours::true_colour, nullptr, after);
    EXPECT_EQ(before, after);
    picture[static_cast<std::size_t>(13) * width + 4] ^= 0x00FFFFFFU;
    symbols_render(image, fit, 24, 12, SymbolColours::true_colour, nullptr, after);
    for (std::size_t row = 0; row < before.size(); ++row) {
        EXPECT_EQ(before[row] != after[row], row == 6) << "row " << row;
    }
}

// The viewer's own screen after a key script, with its text cells, as the terminal shows it.
struct ViewerScreen {
    std::vector<std::uint32_t> argb;
    std::vector<std::uint8_t> mask;
    std::vector<unsigned char> codes;
    int width = 0;
    int height = 0;
    TextCells text;
};

ViewerScreen run_viewer_with(const std::vector<int>& keys, const std::vector<std::string>& args) {
    const ScratchDir dir;
    EXPECT_TRUE(write_demo_data(dir.path()));
    const RunResult run = run_session(args, keys);
    EXPECT_FALSE(run.screens.empty());
    const KeySnapshot& shot = run.screens.back();
    ViewerScreen s;
    s.width = shot.width;
    s.height = shot.height;
    s.mask = shot.text;
    s.argb.resize(shot.pixels.size());
    for (std::size_t i = 0; i < shot.pixels.size(); ++i) {
        const std::uint8_t* c = &shot.dac[3 * static_cast<std::size_t>(shot.pixels[i])];
        s.argb[i] = shot.text[i] == TEXT_INK ? TEXT_INK_RGB
                    : shot.text[i] == TEXT_PAPER
                        ? TEXT_PAPER_RGB
                        : 0xFF000000U | (dac_to_8bit(c[0]) << 16U) | (dac_to_8bit(c[1]) << 8U) |
                              dac_to_8bit(c[2]);
    }
    const int cell_height = shot.height > 200 ? 16 : 8;
    s.text.columns = shot.width / 8;
    s.text.rows = shot.height / cell_height;
    s.text.cell_height = cell_height;
    s.codes.assign(static_cast<std::size_t>(s.text.columns) * s.text.rows, 0);
    for (int r = 0; r < s.text.rows && r < static_cast<int>(shot.rows.size()); ++r) {
        const std::string& row = shot.rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < static_cast<int>(row.size()) && c < s.text.columns; ++c) {
            s.codes[static_cast<std::size_t>(r) * s.text.columns + c] =
                static_cast<unsigned char>(row[static_cast<std::size_t>(c)]);
        }
    }
    s.text.codes = s.codes.data();
    s.text.text_mask = s.mask.data();
    return s;
}

std::vector<std::string> terminal_rows(const ViewerScreen& s, int columns, int rows) {
    std::vector<std::string> out;
    const TermImage image{s.argb.data(), s.width, s.height, s.width};
    symbols_render(image, symbols_fit(s.width, s.height, columns, rows), columns, rows,
                   SymbolColours::true_colour, &s.text, out);
    const TermScreen screen = term_screen_read(joined(out), columns, rows);
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        texts.push_back(screen.row_text(r));
    }
    return texts;
}

bool has_row_starting(const std::vector<std::string>& rows, const std::string& text) {
    for (const std::string& row : rows) {
        if (row.rfind(text, 0) == 0) {
            return true;
        }
    }
    return false;
}

// Help screen and status lines on terminals where the font can't be read: each text line
// whole, as characters, at the left like on the screen.
TEST(SymbolsText, HelpAndStatusAsCharacters) {
    const std::vector<int> keys = key_script({keys::line("15"), keys::f1()});
    const ViewerScreen s = run_viewer_with(keys, {});
    struct Terminal {
        int columns, rows;
    };
    for (const Terminal t : {Terminal{200, 60}, Terminal{100, 30}, Terminal{80, 25}}) {
        const std::vector<std::string> rows = terminal_rows(s, t.columns, t.rows);
        for (const char* line : {"F1, ?       This help screen", "Esc         Quit",
                                 "Space       Toggle shape status on/off"}) {
            EXPECT_TRUE(has_row_starting(rows, line)) << t.columns << "x" << t.rows << ": " << line;
        }
    }
}

TEST(SymbolsText, StatusLinesKeptApartOnAShortTerminal) {
    const ViewerScreen s = run_viewer_with(keys::line("15"), {});
    const std::vector<std::string> rows = terminal_rows(s, 80, 24);
    EXPECT_TRUE(has_row_starting(rows, "0xF/0x")) << "the shape status line is missing";
    EXPECT_TRUE(has_row_starting(rows, "f:0/")) << "the frame status line is missing";
}

// The two status lines on adjacent rows at every size where they are letters, also where the
// step doesn't divide the 8 pixels of a text row (120 x 39: step 3).
TEST(SymbolsText, StatusLinesOnAdjacentRowsAtEverySize) {
    const ViewerScreen s = run_viewer_with(keys::line("15"), {});
    struct Terminal {
        int columns, rows;
    };
    for (const Terminal t :
         {Terminal{120, 39}, Terminal{110, 35}, Terminal{160, 50}, Terminal{100, 30},
          Terminal{80, 25}, Terminal{64, 20}, Terminal{200, 60}, Terminal{300, 90}}) {
        const std::vector<std::string> rows = terminal_rows(s, t.columns, t.rows);
        int shape_row = -1;
        int frame_row = -1;
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const std::string& row = rows[static_cast<std::size_t>(r)];
            shape_row = row.rfind("0xF/0x", 0) == 0 ? r : shape_row;
            frame_row = row.rfind("f:0/", 0) == 0 ? r : frame_row;
        }
        EXPECT_GE(shape_row, 0) << t.columns << "x" << t.rows;
        EXPECT_EQ(frame_row, shape_row + 1) << t.columns << "x" << t.rows;
    }
}

// At step 1 the font is readable: text stays pixels and no letter is written.
TEST(SymbolsText, FontPixelsAtStepOne) {
    const ViewerScreen s = run_viewer_with(key_script({keys::line("15"), keys::f1()}), {});
    const std::vector<std::string> rows = terminal_rows(s, 320, 100);
    for (const std::string& row : rows) {
        for (const char c : row) {
            ASSERT_TRUE(c == ' ' || (c & 0x80) != 0) << "a letter in: " << row;
        }
    }
}

// A picture drawn over old text hides it: a cell counts as text only while all of it is.
TEST(SymbolsText, CellsPaintedOverAreNoText) {
    const int width = 16;
    const int height = 8;
    std::vector<std::uint32_t> picture(width * height, 0xFF204080U);
    std::vector<std::uint8_t> mask(width * height, TEXT_PAPER);
    for (int y = 0; y < height; ++y) {
        mask[static_cast<std::size_t>(y) * width + 12] =
            TEXT_NONE; // one pixel of cell 1 drawn over
    }
    const unsigned char codes[2] = {'A', 'B'};
    TextCells text;
    text.codes = codes;
    text.text_mask = mask.data();
    text.columns = 2;
    text.rows = 1;
    const TermImage image{picture.data(), width, height, width};
    std::vector<std::string> out;
    symbols_render(image, symbols_fit(width, height, 8, 2), 8, 2, SymbolColours::true_colour, &text,
                   out);
    const TermScreen screen = term_screen_read(joined(out), 8, 2);
    EXPECT_EQ(screen.row_text(0).substr(0, 1), "A");
    EXPECT_EQ(screen.row_text(0).find('B'), std::string::npos);
}

// A whole picture of the demo data set, sent whole in symbols on a terminal of 200 x 60 (the
// first present after a resize, say), stays within 150 KB.
TEST(SymbolsBytes, AWholeDemoPictureOn200By60) {
    std::size_t most = 0;
    int worst = -1;
    for (int shape = 0; shape <= 123; shape += 8) {
        const ViewerScreen s = run_viewer_with(keys::line(std::to_string(shape)), {});
        std::vector<std::string> rows;
        const TermImage image{s.argb.data(), s.width, s.height, s.width};
        symbols_render(image, symbols_fit(s.width, s.height, 200, 60), 200, 60,
                       SymbolColours::true_colour, &s.text, rows);
        const std::size_t bytes = joined(rows).size();
        if (bytes > most) {
            most = bytes;
            worst = shape;
        }
    }
    RecordProperty("most_bytes", static_cast<int>(most));
    EXPECT_LE(most, 150U * 1024U) << "shape " << worst;
}
} // namespace
