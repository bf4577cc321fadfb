// The displays a program can show the screen on, as a table of entries: each display (the
// window, the terminal, the in-memory screen of the tests, the web page) defines one entry in
// its own folder, and the program hands the screen its table before the run. The screen
// chooses one entry when the adapter is detected and sends every operation to it.
#pragma once

#include <cstddef>
#include <span>
#include <string>

// What a key read returns when a change of a watched file (screen/file_watch.h) ended the
// wait: changes then holds the changed WatchTarget bits.
constexpr int DISPLAY_FILES_CHANGED = -3;

// The video memory of a display that sets no limit of its own: room for every mode the viewer
// sets, as a VGA card with 1 MB reports it. For the entries' video_memory_kb.
inline int display_full_video_memory_kb() {
    return 1024;
}

struct Display {
    // The name MORVEL_DISPLAY gives it ("window", "terminal", "memory", "web").
    const char* name;
    // Tried without being asked for by name only when a desktop is named (DISPLAY,
    // WAYLAND_DISPLAY or SDL_VIDEODRIVER); a display that needs one tells its own reasons in
    // its own words, the others' reasons are told after their name.
    bool needs_desktop;
    // True when the display can run; otherwise false with the reason in *why (left empty when
    // there is nothing to tell).
    bool (*start)(std::string* why);
    // Video memory the display claims, in KB.
    int (*video_memory_kb)();
    // Writes UTF-8 text to the terminal the program was started from (text mode).
    void (*terminal_write)(const char* text, std::size_t length);
    // Shows a graphics mode of width x height (opens or resizes the display).
    void (*open)(int width, int height);
    // Back to text mode; the terminal's contents are left alone.
    void (*close)();
    // Shows the framebuffer now, if it changed since the last present.
    void (*present)();
    // Next raw key code: 1-255 for an ordinary key, 0 followed (on the next call) by the PC
    // scan code for an extended key, -1 once input has ended. Presents the framebuffer before
    // it blocks; in text mode it reads one key from the terminal.
    int (*read_key)();
    // The same, but a change of a watched file that falls due while it waits ends the wait
    // too, with DISPLAY_FILES_CHANGED. Changes are only looked at in this wait.
    int (*read_key_or_change)(int& changes);
    // Names what the display shows (UTF-8), as a window's title; null for a display without
    // one. Called often with the same text.
    void (*set_title)(const char* text);
    // A message the screen lost to what was written over it (UTF-8, printable, one line),
    // told outside the screen where the display has a place for it; empty once it no longer
    // stands. Null for a display whose title already tells it.
    void (*set_note)(const char* text);
};

// The program's displays, in the order they are tried; the table must outlive the run. Any
// choice made before is forgotten: the next detection chooses again. Before a choice, and
// when none starts, text and keys go to the table's first display, whose text mode works
// without starting it.
void screen_use_displays(std::span<const Display* const> displays);
