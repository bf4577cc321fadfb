// The console's text over the screen is painted only when the screen is next written, read or
// shown, and only into cells whose glyph changed: the screen must hold exactly what painting
// every write at once left, whenever anything looks at it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "framebuffer/framebuffer.h"
#include "screen/console_grid.h"
#include "screen/platform.h"
#include "tests/support/test_support.h"
#include "text/font.h"
#include "viewer/text_overlay.h"

namespace {

// The screen's pixels and text marks, as anything that looks at the screen sees them.
struct Seen {
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> marks;
    bool operator==(const Seen&) const = default;
};

Seen look() {
    const Canvas& s = screen_canvas();
    const auto n = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height);
    return Seen{std::vector<std::uint8_t>(s.pixels, s.pixels + n),
                std::vector<std::uint8_t>(s.marks, s.marks + n)};
}

// One step of a script, done either through the console (text put into cells) or, for the
// reference, with each text painted at once, as one screen_paint_text per write.
struct Step {
    enum Kind { TEXT, FILL, PLOT, ROW, LOOK } kind;
    int a = 0; // TEXT: column; FILL, PLOT, ROW: x
    int b = 0; // TEXT: row; FILL, PLOT, ROW: y
    int c = 0; // FILL: x2; ROW: count
    int d = 0; // FILL: y2
    int colour = 0;
    std::string text;
};

// Runs the script, lazily through the console or eagerly as reference, and returns what each
// LOOK saw, then the screen at the end.
std::vector<Seen> run(const std::vector<Step>& script, bool svga, bool reference) {
    enter_graphics_mode(svga);
    const int height = console_cell_height();
    const std::uint8_t* font = height == 16 ? &FONT_8X16[0][0] : &FONT_8X8[0][0];
    std::vector<Seen> seen;
    for (const Step& step : script) {
        switch (step.kind) {
        case Step::TEXT:
            if (reference) {
                const auto* codes = reinterpret_cast<const unsigned char*>(step.text.data());
                screen_paint_text(font, height, codes, static_cast<int>(step.text.size()),
                                  step.a * 8, step.b * height);
            } else {
                move_cursor(step.a, step.b);
                console_write(step.text.c_str());
            }
            break;
        case Step::FILL:
            gfx_fill_box(PIXEL_SET, step.colour, step.a, step.b, step.c, step.d);
            break;
        case Step::PLOT:
            gfx_plot(PIXEL_SET, step.colour, step.a, step.b);
            break;
        case Step::ROW: {
            const std::vector<std::uint8_t> colours(static_cast<std::size_t>(step.c),
                                                    static_cast<std::uint8_t>(step.colour));
            canvas_row(screen_canvas(), colours.data(), step.c, step.a, step.b);
            break;
        }
        case Step::LOOK:
            seen.push_back(look());
            break;
        }
    }
    seen.push_back(look());
    return seen;
}

Step text(int column, int row, std::string s) {
    return Step{Step::TEXT, column, row, 0, 0, 0, std::move(s)};
}
Step fill(int x1, int y1, int x2, int y2, int colour) {
    return Step{Step::FILL, x1, y1, x2, y2, colour, {}};
}
Step plot(int x, int y, int colour) {
    return Step{Step::PLOT, x, y, 0, 0, colour, {}};
}
Step row(int x, int y, int count, int colour) {
    return Step{Step::ROW, x, y, count, 0, colour, {}};
}
Step look_step() {
    return Step{Step::LOOK, 0, 0, 0, 0, 0, {}};
}
const std::string BLANKS(39, ' ');

struct ScriptCase {
    const char* name;
    std::vector<Step> script;
};

const ScriptCase SCRIPT_CASES[] = {
    {"status_blanked_and_rewritten",
     {text(0, 23, BLANKS), text(0, 24, BLANKS), text(0, 23, "0x1F/0x3FF 31/1023"), look_step(),
      text(0, 23, BLANKS), text(0, 24, BLANKS), text(0, 23, "0x20/0x3FF 32/1023"), look_step()}},
    {"help_written_over_and_wiped_unseen",
     {text(0, 0, "F1, ?       This help screen"), look_step(), text(0, 0, BLANKS),
      text(0, 0, "Esc         Quit"), text(0, 0, BLANKS), look_step()}},
    {"picture_over_text_then_the_same_text",
     {text(0, 0, "ABCDEF"), look_step(), fill(3, 2, 20, 40, 77), text(0, 0, "ABCDEF"),
      look_step()}},
    {"picture_drawn_after_unseen_text_lands_over_it",
     {text(2, 1, "XYZ"), fill(18, 9, 30, 12, 5), row(0, 10, 40, 9), look_step()}},
    {"plot_on_a_text_cell_then_the_same_text",
     {text(0, 0, "Q"), look_step(), plot(0, 0, 0), plot(3, 4, 200), text(0, 0, "Q"), look_step()}},
    {"text_over_text_in_between",
     {text(5, 3, "abc"), look_step(), text(5, 3, "xyz"), text(5, 3, "abc"), look_step(),
      text(6, 3, "q"), look_step()}},
    {"last_cells_of_the_grid", {text(35, 24, "edge"), look_step(), text(38, 24, "!"), look_step()}},
};

void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << c.name;
}

class TextCellScripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(TextCellScripts, LeaveTheScreenAsPaintingAtOnceDoes) {
    for (const bool svga : {false, true}) {
        const std::vector<Seen> lazy = run(GetParam().script, svga, false);
        const std::vector<Seen> eager = run(GetParam().script, svga, true);
        ASSERT_EQ(lazy.size(), eager.size());
        for (std::size_t i = 0; i < lazy.size(); ++i) {
            EXPECT_TRUE(lazy[i] == eager[i])
                << (svga ? "640 x 480" : "320 x 200") << ", look " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Console, TextCellScripts, ::testing::ValuesIn(SCRIPT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Scripts of random text, boxes, plots and rows from a fixed seed: the same comparison over
// many more orders of writes than the table above.
std::vector<Step> random_script(std::uint32_t seed, int columns, int rows, int width, int height) {
    std::uint32_t state = seed;
    auto next = [&state](int n) {
        state = state * 1664525U + 1013904223U;
        return static_cast<int>((state >> 8U) % static_cast<std::uint32_t>(n));
    };
    std::vector<Step> script;
    for (int i = 0; i < 300; ++i) {
        const int choice = next(10);
        if (choice < 5) {
            // Few distinct characters, so that the same text often meets itself.
            const int column = next(columns);
            std::string s(static_cast<std::size_t>(1 + next(columns - column)), ' ');
            for (char& ch : s) {
                ch = "  AB#\xDB\xB0"[next(7)];
            }
            script.push_back(text(column, next(rows), s));
        } else if (choice == 5) {
            const int x = next(width);
            const int y = next(height);
            script.push_back(fill(x, y, x + next(40), y + next(40), next(256)));
        } else if (choice == 6) {
            script.push_back(plot(next(width), next(height), next(256)));
        } else if (choice == 7) {
            script.push_back(row(next(width) - 20, next(height), 1 + next(60), next(256)));
        } else {
            script.push_back(look_step());
        }
    }
    return script;
}

TEST(TextCells, RandomScriptsLeaveTheScreenAsPaintingAtOnceDoes) {
    for (const bool svga : {false, true}) {
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            const std::vector<Step> script = random_script(seed, svga ? 80 : 40, svga ? 30 : 25,
                                                           svga ? 640 : 320, svga ? 480 : 200);
            const std::vector<Seen> lazy = run(script, svga, false);
            const std::vector<Seen> eager = run(script, svga, true);
            ASSERT_EQ(lazy.size(), eager.size());
            for (std::size_t i = 0; i < lazy.size(); ++i) {
                ASSERT_TRUE(lazy[i] == eager[i]) << "seed " << seed << ", look " << i;
            }
        }
    }
}

// A pixel of a text cell changed behind the screen's back (no write clears its mark) shows
// whether the cell was painted again: painting restores it.
std::uint8_t& raw_pixel(int x, int y) {
    Canvas& s = screen_canvas();
    return s.pixels[y * s.pitch + x];
}

TEST(TextCells, CellsThatShowTheirGlyphAreNotPaintedAgain) {
    enter_graphics_mode(false);
    move_cursor(0, 23);
    console_write("0x1F/0x3FF 31/1023");
    look();
    raw_pixel(1, 23 * 8 + 1) = 99;         // in the cell of "0", which stays
    raw_pixel(8 * 3 + 1, 23 * 8 + 1) = 99; // in the cell of "F", which changes
    screen_canvas().dirty = false;
    // The status line's way: blanked, then written again with one character changed.
    move_cursor(0, 23);
    blank_line();
    move_cursor(0, 23);
    console_write("0x1E/0x3FF 30/1023");
    look();
    EXPECT_EQ(raw_pixel(1, 23 * 8 + 1), 99) << "an unchanged cell is left as it is";
    EXPECT_NE(raw_pixel(8 * 3 + 1, 23 * 8 + 1), 99) << "a changed cell is painted";
    EXPECT_TRUE(screen_canvas().dirty);

    // The very same text again: nothing is painted, and the screen counts as unchanged.
    screen_canvas().dirty = false;
    raw_pixel(8 * 3 + 1, 23 * 8 + 1) = 99;
    move_cursor(0, 23);
    blank_line();
    move_cursor(0, 23);
    console_write("0x1E/0x3FF 30/1023");
    look();
    EXPECT_EQ(raw_pixel(8 * 3 + 1, 23 * 8 + 1), 99);
    EXPECT_FALSE(screen_canvas().dirty);
    EXPECT_EQ(console_row_text(23), "0x1E/0x3FF 30/1023") << "the grid has the text at once";
}

TEST(TextCells, TextWipedBeforeAnythingLooksIsNeverPainted) {
    enter_graphics_mode(true);
    move_cursor(0, 0);
    blank_line();
    look();
    raw_pixel(2, 3) = 99;
    screen_canvas().dirty = false;
    // A help line written and wiped again with nothing in between that shows the screen.
    move_cursor(0, 0);
    console_write("F1, ?       This help screen\n");
    move_cursor(0, 0);
    blank_line();
    look();
    EXPECT_EQ(raw_pixel(2, 3), 99);
    EXPECT_FALSE(screen_canvas().dirty);
    EXPECT_EQ(console_row_text(0), "");
}

TEST(TextCells, AWriteOverACellMakesItPaintedAgain) {
    enter_graphics_mode(false);
    move_cursor(0, 0);
    console_write("A");
    const Seen painted = look();
    gfx_fill_box(PIXEL_SET, 7, 0, 0, 3, 3);
    move_cursor(0, 0);
    console_write("A");
    EXPECT_TRUE(look() == painted);
}

TEST(TextCells, AModeChangeDropsTextThatWaits) {
    enter_graphics_mode(false);
    move_cursor(0, 0);
    console_write("waiting");
    gfx_set_320x200();
    const Seen cleared = look();
    EXPECT_EQ(std::count(cleared.marks.begin(), cleared.marks.end(), TEXT_NONE),
              static_cast<std::ptrdiff_t>(cleared.marks.size()));
    EXPECT_EQ(std::count(cleared.pixels.begin(), cleared.pixels.end(), 0),
              static_cast<std::ptrdiff_t>(cleared.pixels.size()));
}

} // namespace
