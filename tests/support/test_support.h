// Helpers of the in-process tests: a scratch directory to run in, files written into it, and
// whole viewer runs on the memory display.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "displays/memory/memory_display.h"
#include "writer/shape_encoder.h"

using Bytes = std::vector<std::uint8_t>;

// A fresh directory that is the current directory while the object lives.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    [[nodiscard]] const std::string& path() const { return path_; }
    // Writes bytes to name inside the directory.
    void write(const std::string& name, const Bytes& bytes) const;

  private:
    std::string path_;
    std::string previous_;
};

// The keys of several groups one after the other.
std::vector<int> key_script(const std::vector<std::vector<int>>& groups);

struct RunResult {
    int status = -1;
    std::string terminal;
    std::vector<KeySnapshot> screens; // the screen at each key read, pixels included
};

// Runs the viewer in-process with these arguments (program name added) and keys.
// script, when given, queues more after the keys (file changes, for example).
RunResult run_session(const std::vector<std::string>& args, const std::vector<int>& keys,
                      int video_memory_kb = 1024, const std::function<void()>& script = {});

// A palette whose colour i has components (r, g, b) = (i + shift) & 63 and so on, different
// for each shift, so that tests can tell which palette was loaded.
Bytes test_palette(int shift);
// A palette file of count palettes made by test_palette(0..count-1), one byte per component
// (wide = false) or 16 bits per component with junk in the high byte (wide = true).
Bytes test_palette_file(int count, bool wide);

// A tile whose byte i is base + i (wrapping), so every pixel tells where it came from.
Tile numbered_tile(int base);

// Pixel of a snapshot.
std::uint8_t pixel_at(const KeySnapshot& shot, int x, int y);

// A fresh in-memory machine in 320 x 200 (640 x 480 with svga), its display detected first.
void enter_graphics_mode(bool svga);

// A graphics screen on the memory display with an archive built by the test open as the
// viewer's shape archive, for tests that call draw_shape directly.
class ScreenWithArchive : public ::testing::Test {
  protected:
    ScratchDir dir;
    // Writes archive as shapes.vga, resets the run, enters 320 x 200 (640 x 480 with svga)
    // and opens the archive.
    void open(const Bytes& archive, bool svga = false);
    void TearDown() override;
};
