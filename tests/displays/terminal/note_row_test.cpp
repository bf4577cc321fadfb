// The terminal's row that tells a lost message, read back through the terminal model: the text
// on the row asked for, cut short of the last cell, controls made harmless, UTF-8 kept whole,
// the rest of the row black, and other rows left alone.
#include <gtest/gtest.h>

#include <string>

#include "displays/terminal/note_row.h"
#include "tests/helpers/term_screen.h"

namespace {

constexpr int COLUMNS = 12;
constexpr int ROWS = 4;

struct NoteCase {
    const char* name;
    std::string text;
    std::string shown; // what row 3 reads
};

// n full blocks (U+2588) in UTF-8.
std::string blocks(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += "\xe2\x96\x88";
    }
    return text;
}

class NoteRowTest : public testing::TestWithParam<NoteCase> {};

TEST_P(NoteRowTest, ShowsTheTextOnItsRowOnly) {
    const NoteCase& c = GetParam();
    for (const SymbolColours colours : {SymbolColours::true_colour, SymbolColours::palette_256}) {
        // A row full of letters first: the note must wipe what it doesn't cover.
        const std::string before = "\x1b[4;1H" + std::string(COLUMNS, 'x') + "\x1b[1;1Habc";
        const TermScreen screen =
            term_screen_read(before + note_row(c.text, ROWS - 1, COLUMNS, colours), COLUMNS, ROWS);
        EXPECT_EQ(screen.row_text(ROWS - 1), c.shown);
        EXPECT_EQ(screen.row_text(0), "abc") << "another row changed";
        EXPECT_EQ(screen.at(COLUMNS - 1, ROWS - 1).character, U' ') << "the last cell is written";
        for (int column = 0; column < COLUMNS; ++column) {
            EXPECT_EQ(screen.at(column, ROWS - 1).bg & 0xFFFFFFU, 0U) << "not black at " << column;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NoteRowTest,
    testing::Values(NoteCase{"short", "Couldn't", "Couldn't"},
                    NoteCase{"cut_short_of_the_last_cell", "Couldn't open palettes.flx palette.",
                             "Couldn't op"},
                    NoteCase{"empty_a_black_row", "", ""},
                    NoteCase{"controls_made_harmless",
                             "a\x1b[2J\n\x7f"
                             "b",
                             "a?[2J??b"},
                    // Four cells, then eight full blocks of three bytes each: seven fit.
                    NoteCase{"utf8_never_cut", "\xc3\xa9t\xc3\xa9 " + blocks(8),
                             "\xc3\xa9t\xc3\xa9 " + blocks(7)}),
    [](const testing::TestParamInfo<NoteCase>& info) { return std::string(info.param.name); });

TEST(NoteRowEdges, NothingWithoutColumns) {
    EXPECT_TRUE(note_row("text", 0, 0, SymbolColours::true_colour).empty());
    EXPECT_TRUE(note_row("text", -1, 10, SymbolColours::true_colour).empty());
}

} // namespace
