/*
 * Runs the viewer and its drawing code inside the test process, on a memory display and with files
 * in a throwaway directory. A whole session queues its keys, calls run_viewer and collects the
 * status, terminal text and screens; a drawing test instead enters a graphics mode and opens an
 * archive itself. Both work on process-wide state, including the current directory, so the display
 * is reset before anything is set up and two such tests can't share a process at the same time.
 */
#include "tests/support/test_support.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

#include "formats/flx.h"
#include "screen/platform.h"
#include "screen/video_mode.h"
#include "viewer/state.h"
#include "viewer/viewer.h"
#include "writer/flx_writer.h"

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "morvel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    // mkdtemp has filled in the X's of pattern in place, so the real name can be taken only now.
    path_ = pattern;
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

ScratchDir::~ScratchDir() {
    // The error_code overloads report failures without throwing a filesystem_error out of the
    // destructor. The old directory is restored first, as some systems refuse to remove the
    // current one.
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string& name, const Bytes& bytes) const {
    if (!write_file(path_ + "/" + name, bytes)) {
        throw std::runtime_error("can't write " + name);
    }
}

std::vector<int> key_script(const std::vector<std::vector<int>>& groups) {
    std::vector<int> all;
    for (const auto& group : groups) {
        all.insert(all.end(), group.begin(), group.end());
    }
    return all;
}

RunResult run_session(const std::vector<std::string>& args, const std::vector<int>& keys,
                      int video_memory_kb, const std::function<void()>& script) {
    memory_reset();
    memory_set_video_memory(video_memory_kb);
    memory_snapshot_pixels(true);
    memory_push_keys(keys);
    if (script) {
        script();
    }
    std::vector<std::string> words{"morvel"};
    words.insert(words.end(), args.begin(), args.end());
    // argv points into the strings of words, so words must be complete before the first pointer is
    // taken and must outlive the run. The closing nullptr follows the convention of main and isn't
    // counted in the argument count.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    RunResult result;
    result.status = run_viewer(static_cast<int>(words.size()), argv.data());
    result.terminal = memory_terminal_output();
    result.screens = memory_snapshots();
    return result;
}

// Gives 768 bytes, each from 0 to 63. Colour 0 is (0, 0, 63) at shift 0 and (1, 1, 0) at shift 1.
Bytes test_palette(int shift) {
    Bytes palette;
    for (int i = 0; i < 256; ++i) {
        palette.push_back(static_cast<std::uint8_t>((i + shift) & 63));
        palette.push_back(static_cast<std::uint8_t>((i * 3 + shift) & 63));
        palette.push_back(static_cast<std::uint8_t>((255 - i + shift) & 63));
    }
    return palette;
}

Bytes test_palette_file(int count, bool wide) {
    std::vector<Bytes> entries;
    for (int k = 0; k < count; ++k) {
        const Bytes narrow = test_palette(k);
        if (!wide) {
            entries.push_back(narrow);
            continue;
        }
        Bytes entry;
        for (const std::uint8_t component : narrow) {
            entry.push_back(component);
            entry.push_back(0xA5); // high byte: not part of the colour
        }
        entries.push_back(entry);
    }
    return flx_build(entries);
}

// Row by row: (5, 2) at width 320 is index 645. An index past the end throws, but an x past the
// width lands in a later row.
std::uint8_t pixel_at(const KeySnapshot& shot, int x, int y) {
    return shot.pixels.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(shot.width) +
                          static_cast<std::size_t>(x));
}

void enter_graphics_mode(bool svga) {
    memory_reset();
    video_mode_reset();
    // A failed ASSERT leaves only this function, so the caller carries on without a mode set.
    ASSERT_NE(gfx_detect(), 0);
    if (svga) {
        gfx_set_640x480();
    } else {
        gfx_set_320x200();
    }
}

void ScreenWithArchive::open(const Bytes& archive, bool svga) {
    dir.write("shapes.vga", archive);
    reset_viewer_state();
    enter_graphics_mode(svga);
    viewer.shape_file.reset(archive_open("shapes.vga"));
    ASSERT_NE(viewer.shape_file, nullptr);
    viewer.last_shape = flx_last_entry(viewer.shape_file.get());
}

// Runs before the fixture's members are destroyed, so the archive is released before dir deletes
// its file.
void ScreenWithArchive::TearDown() {
    viewer.shape_file.reset();
}

// Bytes wrap at 256: with base 250, byte 6 is 0.
Tile numbered_tile(int base) {
    Tile tile{};
    for (int i = 0; i < 64; ++i) {
        tile[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(base + i);
    }
    return tile;
}
