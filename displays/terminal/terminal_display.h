// The terminal display: the screen shown in the terminal the program runs in, keys read from
// it. The operations of its entry (screen/display.h), gathered in terminal_entry.cpp.
#pragma once

#include <cstddef>
#include <string>

#include "screen/display.h"

namespace terminal {

// True when standard input and output are a terminal the display can run in; otherwise false
// with the reason in *why. The settings are kept for the pictures it shows.
bool start(const DisplaySettings& settings, std::string* why);
// Enters the alternate screen for a width x height mode (the protocol is chosen at the first
// call); the picture comes with the next present.
void open(int width, int height);
// Leaves the alternate screen: the terminal as it was found.
void close();
// Sends what changed on the screen since the last present (or all of it after a resize, a
// stop or a new note); nothing when nothing did. The frame is kept for those redraws.
bool present(const DisplayFrame& frame);
// The next key as Display::wait gives it: 1-255, 0 then a scan code, the end once input has
// ended (SIGINT, SIGTERM, SIGHUP, the terminal gone); a wake for the watch.
DisplayEvent wait(const DisplayWatch& watch);
// Text for the terminal (text mode, the banner).
void terminal_write(const char* text, std::size_t length);
// A message the screen lost (UTF-8, one line; "" once it no longer stands): written on the
// terminal's last row while the picture leaves that row free, and, where it never was, on
// standard error once the terminal is given back.
void set_note(const char* text);

} // namespace terminal
