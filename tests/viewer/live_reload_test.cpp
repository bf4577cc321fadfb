// The viewer following its files while it waits for a key: the archive replaced by a rename or
// rewritten in place, a replace that removes the shape on the screen, a palette rewritten, a
// file missing for a moment, and the watch turned off. Real files and the real watch; the
// other program's writes are scripted between the keys of the memory display.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "displays/memory/memory_display.h"
#include "screen/file_watch.h"
#include "tests/support/test_support.h"
#include "writer/flx_writer.h"

namespace {

constexpr int STATUS_ROW = 23;

// An archive of count tile shapes; shape k's first pixel is colour base + 10k.
Bytes tile_archive(int count, int base) {
    std::vector<Bytes> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        entries.push_back(encode_tile_shape({numbered_tile(base + 10 * k)}));
    }
    return flx_build(entries);
}

// Writes bytes to a temporary name and renames it over name, as editors and pack do.
void replace_by_rename(const ScratchDir& dir, const std::string& name, const Bytes& bytes) {
    dir.write(name + ".new", bytes);
    ASSERT_EQ(
        std::rename((dir.path() + "/" + name + ".new").c_str(), (dir.path() + "/" + name).c_str()),
        0);
}

class LiveReload : public ::testing::Test {
  protected:
    void SetUp() override {
        ::unsetenv("MORVEL_WATCH");
        dir.write("shapes.vga", tile_archive(5, 10));
        dir.write("palettes.flx", test_palette_file(2, false));
    }
    void TearDown() override { ::unsetenv("MORVEL_WATCH"); }

    // Shows shape `shape`, lets change happen, then Esc; the screens before and after.
    RunResult run(int shape, const std::function<void()>& change, int changes = 1) {
        return run_session({}, keys::line(std::to_string(shape)), 1024, [&] {
            for (int i = 0; i < changes; ++i) {
                memory_push_file_change(change);
            }
            memory_push_key(KEY_ESC);
        });
    }
    ScratchDir dir;
};

TEST_F(LiveReload, ArchiveReplacedByRenameIsShownWithoutAKey) {
    const RunResult result =
        run(2, [&] { replace_by_rename(dir, "shapes.vga", tile_archive(5, 100)); });
    ASSERT_GE(result.screens.size(), 2U);
    const KeySnapshot& before = result.screens[result.screens.size() - 2];
    const KeySnapshot& after = result.screens.back();
    EXPECT_EQ(pixel_at(before, 0, 0), 30);
    EXPECT_EQ(pixel_at(after, 0, 0), 120);
    EXPECT_EQ(pixel_at(after, 7, 7), static_cast<std::uint8_t>(120 + 63));
    EXPECT_NE(after.rows[STATUS_ROW].find("0x2/0x4 2/4"), std::string::npos)
        << after.rows[STATUS_ROW];
}

TEST_F(LiveReload, ArchiveRewrittenInPlaceIsShown) {
    const RunResult result = run(1, [&] { dir.write("shapes.vga", tile_archive(7, 50)); });
    const KeySnapshot& after = result.screens.back();
    EXPECT_EQ(pixel_at(after, 0, 0), 60);
    EXPECT_NE(after.rows[STATUS_ROW].find("0x1/0x6 1/6"), std::string::npos)
        << after.rows[STATUS_ROW];
}

TEST_F(LiveReload, ReplaceThatRemovesTheShownShapeShowsTheLast) {
    const RunResult result =
        run(4, [&] { replace_by_rename(dir, "shapes.vga", tile_archive(2, 100)); });
    const KeySnapshot& after = result.screens.back();
    EXPECT_EQ(pixel_at(after, 0, 0), 110);
    EXPECT_NE(after.rows[STATUS_ROW].find("0x1/0x1 1/1"), std::string::npos)
        << after.rows[STATUS_ROW];
}

TEST_F(LiveReload, PaletteRewrittenIsLoadedAgain) {
    Bytes shifted = test_palette_file(2, false);
    const Bytes other = test_palette(40);
    std::copy(other.begin(), other.end(),
              shifted.begin() + static_cast<std::ptrdiff_t>(get_u32(shifted, 128)));
    const RunResult result = run(0, [&] { dir.write("palettes.flx", shifted); });
    const KeySnapshot& before = result.screens[result.screens.size() - 2];
    const KeySnapshot& after = result.screens.back();
    EXPECT_EQ(Bytes(before.dac.begin(), before.dac.end()), test_palette(0));
    EXPECT_EQ(Bytes(after.dac.begin(), after.dac.end()), test_palette(40));
}

TEST_F(LiveReload, MissingFileKeepsThePictureUntilItComesBack) {
    // Removed: the old picture stays; back again: shown.
    int step = 0;
    const RunResult result = run(
        3,
        [&] {
            if (step++ == 0) {
                std::remove((dir.path() + "/shapes.vga").c_str());
            } else {
                dir.write("shapes.vga", tile_archive(5, 200));
            }
        },
        2);
    ASSERT_GE(result.screens.size(), 3U);
    const KeySnapshot& gone = result.screens[result.screens.size() - 2];
    const KeySnapshot& back = result.screens.back();
    EXPECT_FALSE(gone.repainted);
    EXPECT_EQ(pixel_at(gone, 0, 0), 40);
    EXPECT_EQ(pixel_at(back, 0, 0), 230);
}

// The archive's folder removed and made again (rm -rf data; mkdir data; cp ...), once and
// then a second time, and also two levels at once: the watch follows the path each time.
TEST_F(LiveReload, FolderRemovedAndMadeAgainIsFollowed) {
    struct Case {
        const char* name;
        const char* removed; // the folder removed, holding the archive's folder
        const char* folder;  // the archive's folder
    };
    const std::vector<Case> cases = {
        {"its own folder", "data", "data"},
        {"the folder above it too", "top", "top/data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive = std::string(c.folder) + "/shapes.vga";
        std::filesystem::create_directories(c.folder);
        dir.write(archive, tile_archive(5, 10));
        int step = 0;
        const RunResult result = run_session({"-f", archive}, keys::line("3"), 1024, [&] {
            for (int i = 0; i < 4; ++i) {
                memory_push_file_change([&] {
                    if (step++ % 2 == 0) {
                        std::filesystem::remove_all(c.removed);
                    } else {
                        std::filesystem::create_directories(c.folder);
                        dir.write(archive, tile_archive(5, step == 2 ? 100 : 200));
                    }
                });
            }
            memory_push_key(KEY_ESC);
        });
        ASSERT_GE(result.screens.size(), 3U);
        // The last two waits: gone (the picture stays), and back with new colours.
        const KeySnapshot& gone = result.screens[result.screens.size() - 2];
        const KeySnapshot& back = result.screens.back();
        EXPECT_FALSE(gone.repainted);
        EXPECT_EQ(pixel_at(back, 0, 0), 230);
        std::filesystem::remove_all(c.removed);
    }
}

TEST_F(LiveReload, WithoutDebounceTheChangeIsShownAtTheNextWait) {
    // The memory display then drains the watch once instead of waiting for quiet; a
    // change is still shown, and a wait with no change goes on to the next key.
    screen_watch_set_debounce_ms(0);
    const RunResult result = run_session({}, keys::line("2"), 1024, [&] {
        memory_push_file_change([] {});
        memory_push_file_change(
            [&] { replace_by_rename(dir, "shapes.vga", tile_archive(5, 100)); });
        memory_push_key(KEY_ESC);
    });
    screen_watch_set_debounce_ms(WATCH_DEBOUNCE_MS);
    ASSERT_GE(result.screens.size(), 2U);
    EXPECT_EQ(pixel_at(result.screens[result.screens.size() - 2], 0, 0), 30);
    EXPECT_EQ(pixel_at(result.screens.back(), 0, 0), 120);
}

TEST_F(LiveReload, WatchOffWithMorvelWatch0) {
    ::setenv("MORVEL_WATCH", "0", 1);
    const RunResult result =
        run(2, [&] { replace_by_rename(dir, "shapes.vga", tile_archive(5, 100)); });
    EXPECT_EQ(pixel_at(result.screens.back(), 0, 0), 30);
}

} // namespace
