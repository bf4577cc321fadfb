// The window display: the SDL2 side of the operations of a display entry (screen/display.h),
// which displays/window/window_entry.cpp gathers under the name "window".
#pragma once

#include <cstddef>
#include <string>

#include "screen/display.h"

namespace window {

// Starts SDL's video once, keeping the settings for the windows it opens. True when a display
// exists that can show a window; otherwise false with the reason in *why (told at the first
// call only).
bool start(const DisplaySettings& settings, std::string* why);
// Writes all of text to standard output as tty_write does (tty/tty.h): through partial writes
// and signals, giving up on a terminal that stopped reading once input ended.
void terminal_write(const char* text, std::size_t length);
// Opens (or resizes) the window for a width x height mode; on failure the reason is on stderr
// and no window is open.
void open(int width, int height);
// Hides the window for good; the terminal is left alone.
void close();
// Shows the frame in the window, if it changed since the last present; kept for redraws.
bool present(const DisplayFrame& frame);
// As Display::wait: from the window while one is open, else one key from the terminal.
DisplayEvent wait(const DisplayWatch& watch);
// The window's title: kept, and given to the window now if one is open and later when one
// opens.
void set_title(const char* text);

} // namespace window
