// Files dropped on the display, as the browsing loop takes them: an archive is opened as the
// load prompt opens a typed path (its shape prompt too), "palettes.flx" and "intropal.dat"
// become the palette files of their names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "screen/dropped_files.h"
#include "screen/file_watch.h"
#include "tests/support/test_support.h"
#include "viewer/state.h"
#include "writer/flx_writer.h"

namespace {

Bytes archive_of(int entries) {
    Tile tile{};
    tile.fill(5);
    return flx_build(
        std::vector<Bytes>(static_cast<std::size_t>(entries), encode_tile_shape({tile})));
}

class Dropped : public ::testing::Test {
  protected:
    ScratchDir dir;
    void SetUp() override {
        dir.write("shapes.vga", archive_of(4));
        dir.write("palettes.flx", test_palette_file(2, false));
        std::filesystem::create_directory("elsewhere");
        dir.write("elsewhere/two.vga", archive_of(2));
        dir.write("elsewhere/palettes.flx",
                  flx_build({test_palette(7), test_palette(8), test_palette(9), test_palette(10)}));
        dir.write("elsewhere/intropal.dat", test_palette_file(6, true));
        screen_watch_set_debounce_ms(0);
    }
    void TearDown() override { screen_watch_set_debounce_ms(WATCH_DEBOUNCE_MS); }

    // A run that answers the first prompt with 0, has files dropped, then the keys.
    static RunResult run_with_drops(const std::vector<std::string>& paths,
                                    const std::vector<int>& keys) {
        return run_session({}, {}, 1024, [&] {
            memory_push_keys(keys::line("0"));
            memory_push_file_change([paths] {
                for (const std::string& path : paths) {
                    screen_drop_file(path.c_str());
                }
            });
            memory_push_keys(keys);
            memory_push_key(KEY_ESC);
        });
    }
};

TEST_F(Dropped, AnArchiveIsOpenedAsTheLoadPromptOpensIt) {
    const RunResult r = run_with_drops({dir.path() + "/elsewhere/two.vga"}, keys::line("1"));
    EXPECT_EQ(viewer.last_shape, 1);
    EXPECT_EQ(viewer.shape, 1);
    EXPECT_EQ(r.screens[r.screens.size() - 2].rows[0], "Enter shape number to display")
        << "the shape prompt of the archive dropped";
    EXPECT_TRUE(r.screens.back().title.starts_with("two.vga: shape 1/1"));
}

TEST_F(Dropped, AFileThatCantBeOpenedIsReportedAsTheLoadPromptReportsIt) {
    const RunResult r = run_with_drops({dir.path() + "/elsewhere"}, {'k'});
    EXPECT_EQ(viewer.last_shape, 3) << "the archive in use stays";
    EXPECT_TRUE(r.screens[r.screens.size() - 2].rows[24].starts_with("Couldn't load /"));
}

TEST_F(Dropped, PaletteFilesReplaceTheFilesOfTheirNames) {
    // palettes.flx is in use: loaded at once; intropal.dat only when P turns to it.
    const RunResult r = run_with_drops(
        {dir.path() + "/elsewhere/palettes.flx", dir.path() + "/elsewhere/intropal.dat"},
        {'*', 'p'});
    const std::vector<KeySnapshot>& s = r.screens;
    ASSERT_GE(s.size(), 4U);
    const Bytes seven = test_palette(7);
    EXPECT_EQ(s[s.size() - 3].dac, std::vector<std::uint8_t>(seven.begin(), seven.end()));
    EXPECT_TRUE(s[s.size() - 3].title.ends_with("palettes.flx 0/4 - morvel"));
    const Bytes eight = test_palette(8);
    EXPECT_EQ(s[s.size() - 2].dac, std::vector<std::uint8_t>(eight.begin(), eight.end()));
    EXPECT_TRUE(s.back().title.ends_with("intropal.dat 1/6 - morvel")) << s.back().title;
}

} // namespace
