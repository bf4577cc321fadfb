// The window's title: what the viewer shows, in words, updated at every repaint, with the
// palette loader's message that the screen loses at start-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "writer/flx_writer.h"

namespace {

// 0 a three-frame shape, 1 empty, 2 a tile.
Bytes title_archive() {
    std::vector<std::uint8_t> pixels(12, 7);
    const Frame frame = frame_from_image(4, 3, pixels.data(), 1, 1, -1, false);
    Tile tile{};
    tile.fill(9);
    return flx_build(
        {encode_span_shape({frame, frame, frame}), Bytes{}, encode_tile_shape({tile})});
}

// Each test gets its own directory holding just the shape archive. Palette files are left to the
// tests that need them, because one test depends on there being none.
class Title : public ::testing::Test {
  protected:
    ScratchDir dir;
    void SetUp() override { dir.write("shapes.vga", title_archive()); }
};

TEST_F(Title, NamesArchiveShapeFramePaletteAndMotionAsTheyChange) {
    dir.write("palettes.flx", test_palette_file(3, false));
    dir.write("intropal.dat", test_palette_file(2, true));
    // "0" and Enter show shape 0, "+" steps to frame 1, "*" to palette 1, "p" changes to
    // intropal.dat at the same index, "a" starts playing, "]" raises the rate from 8 to 10, "a"
    // stops and Right moves to the empty shape 1.
    const RunResult r = run_session(
        {},
        key_script({keys::line("0"), {'+', '*', 'p', 'a', ']', 'a'}, keys::right(), {KEY_ESC}}));
    std::vector<std::string> titles;
    for (const KeySnapshot& shot : r.screens) {
        // Only neighbouring repeats are dropped, so the title that returns when playing stops is
        // listed again.
        if (titles.empty() || titles.back() != shot.title) {
            titles.push_back(shot.title);
        }
    }
    // Shape and frame totals are last indexes (three shapes give 0/2), while the palette total is
    // the number given to test_palette_file.
    const std::vector<std::string> expected = {
        "",
        "shapes.vga: shape 0/2, frame 0/2, palettes.flx 0/3 - morvel",
        "shapes.vga: shape 0/2, frame 1/2, palettes.flx 0/3 - morvel",
        "shapes.vga: shape 0/2, frame 1/2, palettes.flx 1/3 - morvel",
        "shapes.vga: shape 0/2, frame 1/2, intropal.dat 1/2 - morvel",
        "shapes.vga: shape 0/2, frame 1/2, intropal.dat 1/2, playing at 8 frames a second - morvel",
        std::string("shapes.vga: shape 0/2, frame 1/2, intropal.dat 1/2, playing at 10 frames a ") +
            "second - morvel",
        "shapes.vga: shape 0/2, frame 1/2, intropal.dat 1/2 - morvel",
        "shapes.vga: shape 1/2, frame 0/0, intropal.dat 1/2 - morvel",
    };
    EXPECT_EQ(titles, expected);
}

TEST_F(Title, KeepsThePaletteMessageThePromptWroteOver) {
    // No palette file at all: the message at the top-left is overwritten by the shape prompt.
    const RunResult r = run_session({}, key_script({keys::line("2"), {'p', 'k', KEY_ESC}}));
    // The prompt's 29 characters cover the start of "Couldn't open palettes.flx palette.", whose
    // last six, "lette.", stay visible.
    EXPECT_EQ(r.screens.front().rows[0], "Enter shape number to displaylette.");
    // There is one screen per key read, so the third from the end is taken as "p" is read, before
    // it acts.
    EXPECT_EQ(r.screens[r.screens.size() - 3].title,
              "shapes.vga: shape 2/2, frame 0/0 - Couldn't open palettes.flx palette. - morvel");
    EXPECT_EQ(r.screens.back().title,
              "shapes.vga: shape 2/2, frame 0/0 - Couldn't open intropal.dat palette. - morvel")
        << "P to a missing file: its message, after the key wait wiped it";
}

TEST_F(Title, NamesFromOutsideAreMadePrintable) {
    // Printed raw, ESC ]0; up to BEL is itself a terminal command that sets the title.
    dir.write("a\x1b]0;x\x07.vga", title_archive());
    const RunResult r =
        run_session({"-f", "a\x1b]0;x\x07.vga"}, key_script({keys::line("0"), {KEY_ESC}}));
    EXPECT_TRUE(r.screens.back().title.starts_with("a\\x1b]0;x\\x07.vga: shape 0/2"))
        << r.screens.back().title;
}

} // namespace
