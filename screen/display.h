// The displays a program can show the screen on, as a table of entries: each display (the
// window, the terminal, the in-memory screen of the tests, the web page) defines one entry in
// its own folder, and the program hands the screen its table before the run. The screen
// chooses one entry when the adapter is detected and sends every operation to it.
//
// A display is thin: the screen owns the policy of every key read (present the frame, look at
// the file watch, then wait) and hands the display all it needs, the frame to show, the watch
// to wait on and the user's settings, so that a display reads nothing of the screen itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "raster/canvas.h"

// The video memory of a display that sets no limit of its own: room for every mode the viewer
// sets, as a VGA card with 1 MB reports it. For the entries' video_memory_kb.
inline int display_full_video_memory_kb() {
    return 1024;
}

// The largest scale MORVEL_SCALE asks for.
constexpr int MAX_SCALE = 16;

// What the user set for the displays (the MORVEL_* variables), handed to a display as it
// starts. A bad value arrives as its default, with its warning for the display to tell on
// stderr when it first uses the setting.
struct DisplaySettings {
    int scale = 0;              // MORVEL_SCALE, 1 to MAX_SCALE; 0: the largest that fits
    std::string scale_warning;  // a bad MORVEL_SCALE, else empty
    bool fullscreen = false;    // MORVEL_FULLSCREEN=1
    bool aspect_4_3 = false;    // MORVEL_ASPECT=4:3
    std::string aspect_warning; // a bad MORVEL_ASPECT, else empty
    std::string terminal;       // MORVEL_TERMINAL as given
};

// The screen as a display shows it: the mode's size and text grid as they are at the present,
// and operations that read the screen as it is when called, text written up to then painted
// in. A display may keep the frame it was last given to draw it again (after an expose or a
// resize) until it is closed.
struct DisplayFrame {
    int width = 0; // the mode's size in pixels; 0 x 0 in text mode
    int height = 0;
    int columns = 0; // the console's character cells over the picture
    int rows = 0;
    int cell_height = 0; // pixels; cells are 8 pixels wide
    // Whether anything was written since the last present a display took.
    bool (*changed)() = nullptr;
    // The 8-bit picture, width x height at its pitch, and its text marks (TEXT_INK,
    // TEXT_PAPER: where text shows in fixed colours).
    const Canvas& (*canvas)() = nullptr;
    // The 256 DAC entries of three 6-bit components.
    const std::uint8_t* (*dac)() = nullptr;
    // The picture as 0xAARRGGBB pixels, row by row, pitch in pixels, each pixel enlarged to
    // a block of scale x scale (1 to 16).
    void (*to_argb)(std::uint32_t* out, int pitch, int scale) = nullptr;
    // The code page 437 code last written into a cell, 0 where nothing was or outside the grid.
    unsigned char (*char_at)(int column, int row) = nullptr;
    // The text of a row of cells, trailing spaces and empty cells dropped.
    std::string (*row_text)(int row) = nullptr;
};

// What a display's wait watches besides its keys.
struct DisplayWatch {
    // The browsing loop's wait, which the watch's descriptor, files dropped or handed in and
    // the tick of frames in motion end too; false for a prompt's, which reads keys only.
    bool changes = false;
    int fd = -1;         // readable when a watched file may have changed; -1: none
    int timeout_ms = -1; // the longest the wait may block; -1: no limit
};

// What a display's wait ended with.
struct DisplayEvent {
    enum Kind : std::uint8_t {
        KEY,  // key holds a key code
        WAKE, // the watch's descriptor turned readable, its timeout passed, or what is below
        END,  // input has ended (the window closed, a signal, the terminal gone), for good
    };
    Kind kind = END;
    // 1-255 for an ordinary key; 0 for an extended key, whose PC scan code the next wait
    // returns as its key.
    int key = 0;
    bool tick = false;                // one period of the tick passed (a scripted display)
    std::vector<std::string> dropped; // paths of files dropped on the display (UTF-8)
    std::vector<std::string> written; // files the display itself wrote, named as watched
};

// The events of a key and of a wake, as the displays' waits return them.
inline DisplayEvent display_key(int key) {
    DisplayEvent event;
    event.kind = DisplayEvent::KEY;
    event.key = key;
    return event;
}
inline DisplayEvent display_wake() {
    DisplayEvent event;
    event.kind = DisplayEvent::WAKE;
    return event;
}

struct Display {
    // The name MORVEL_DISPLAY gives it ("window", "terminal", "memory", "web").
    const char* name;
    // Tried without being asked for by name only when a desktop is named (DISPLAY,
    // WAYLAND_DISPLAY or SDL_VIDEODRIVER); a display that needs one tells its own reasons in
    // its own words, the others' reasons are told after their name.
    bool needs_desktop;
    // Time passes where the display's waits say (DisplayEvent::tick), never by the clock.
    bool scripted_time;
    // True when the display can run with these settings; otherwise false with the reason in
    // *why (left empty when there is nothing to tell).
    bool (*start)(const DisplaySettings& settings, std::string* why);
    // Video memory the display claims, in KB.
    int (*video_memory_kb)();
    // Writes UTF-8 text to the terminal the program was started from (text mode).
    void (*terminal_write)(const char* text, std::size_t length);
    // Shows a graphics mode of width x height (opens or resizes the display).
    void (*open)(int width, int height);
    // Back to text mode; the terminal's contents are left alone.
    void (*close)();
    // Shows the frame, where it changed since the last present (or the display has reasons of
    // its own to draw it again). Called before every key read, in text mode too. True when the
    // display took what changed: the screen then counts the frame as unchanged.
    bool (*present)(const DisplayFrame& frame);
    // Waits for the next key, at most watch.timeout_ms, waking for the watch's descriptor
    // when watch.changes; in text mode it reads one key from the terminal.
    DisplayEvent (*wait)(const DisplayWatch& watch);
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
