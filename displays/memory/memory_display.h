// The memory display: a framebuffer nobody shows, a scripted queue of keys, and a captured
// terminal. The tests, fuzzers and benchmarks drive whole runs of the viewer in-process
// through it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screen/display.h"
#include "screen/scan_codes.h"

// Key codes as the console delivers them: extended keys are 0 followed by the scan code.
namespace keys {
// Not a key: one period of the motion's tick passing (memory_push_tick), in key scripts.
constexpr int TICK = -1001;
std::vector<int> extended(int scan);
inline std::vector<int> f1() {
    return extended(SCAN_F1);
}
inline std::vector<int> home() {
    return extended(SCAN_HOME);
}
inline std::vector<int> up() {
    return extended(SCAN_UP);
}
inline std::vector<int> pgup() {
    return extended(SCAN_PGUP);
}
inline std::vector<int> left() {
    return extended(SCAN_LEFT);
}
inline std::vector<int> right() {
    return extended(SCAN_RIGHT);
}
inline std::vector<int> end() {
    return extended(SCAN_END);
}
inline std::vector<int> down() {
    return extended(SCAN_DOWN);
}
inline std::vector<int> pgdn() {
    return extended(SCAN_PGDN);
}
// The characters of text followed by Enter, as typed at a prompt.
std::vector<int> line(const std::string& text);
} // namespace keys

// What the screen showed when the viewer asked for a key.
struct KeySnapshot {
    std::vector<std::string> rows;    // text of each character row
    std::vector<std::uint8_t> pixels; // the framebuffer, when snapshots of pixels are on
    std::vector<std::uint8_t> text;   // text marks of the pixels, taken with them
    std::vector<std::uint8_t> dac;    // the 768 DAC components
    int width = 0;
    int height = 0;
    bool repainted = false; // anything was written to the screen since the previous read
    std::string title;      // the title the display was given last
};

// The memory display's entry in the display table (screen/display.h), named "memory".
extern const Display MEMORY_DISPLAY;

// Back to a fresh machine: no keys, no output, a display with 1024 KB that is found. The screen
// is handed the memory display alone, to be chosen afresh at the next detection.
void memory_reset();
void memory_set_video_memory(int kb);
void memory_fail_detection(bool fail);
// Queues keys; once the queue is empty, input has ended (as when a window is closed).
void memory_push_keys(const std::vector<int>& codes);
void memory_push_key(int code);
// Another program changing files at this point of the key script: change runs when the viewer
// waits for its next key there, and that wait then watches the real files as a window's does
// (screen/file_watch.h), for at most 5 s, until the watch reports the change. A key wait that
// doesn't look for changes (a prompt) runs change and goes on; so does the browsing loop's
// when the watch is off or reports nothing.
void memory_push_file_change(std::function<void()> change);
// One period of the tick of frames in motion (screen/tick_timer.h) passing at this point of
// the key script: the browsing loop's wait reports the tick there when ticks are on; any other
// wait lets it pass unnoticed. The clock never makes a tick due on this display.
void memory_push_tick();
// Inside a change: whether the key wait running it is one that watches the files (the browsing
// loop's), so that a change the watch sees is reported before the next key.
bool memory_change_is_watched();
// Everything written to the terminal (UTF-8), and the same with "<key>" where a key was read
// in text mode, to show the order of messages and waits.
const std::string& memory_terminal_output();
const std::string& memory_transcript();
// The display: open or not, and its size; how often it was opened.
bool memory_display_open();
int memory_display_width();
int memory_display_height();
int memory_display_opens();
// Keys read so far, and the screen at each read.
int memory_keys_read();
void memory_snapshot_pixels(bool on);
// Whether a snapshot is taken at each read at all (on after memory_reset). A caller that never
// looks at them (the session fuzzer) turns them off: they cost most of a scripted run's time.
void memory_take_snapshots(bool on);
const std::vector<KeySnapshot>& memory_snapshots();
// The pixels of a snapshot taken with pixels as a display shows them: 0xAARRGGBB, row by
// row, text in its fixed colours and the rest through the DAC (as a frame converts them). Empty
// for a snapshot without pixels.
std::vector<std::uint32_t> snapshot_argb(const KeySnapshot& shot);
