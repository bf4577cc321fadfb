// What the window display's files share among themselves: the window's redraw and full-screen
// switch. Private to displays/window; nothing outside it includes this. The terminal (text
// mode's keys, the signals) is the terminal layer's, tty/tty.h.
#pragma once

#include <cstddef>

#include "screen/display.h"

struct SDL_Window;

namespace window {

// --- window_video.cpp ---
// The settings the display was started with, for the windows it opens.
void keep_settings(const DisplaySettings& settings);
// True while a window shows a graphics mode.
bool is_open();
// Shows the last converted picture again (after an expose, a resize or a switch of full
// screen) from the frame last presented. Does nothing without a window.
void redraw();
// Switches the window between desktop full screen and a window, keeping the picture. Does
// nothing without a window.
void toggle_fullscreen();
// The window while one is open, else nullptr.
SDL_Window* sdl_window();

// --- window_message.cpp ---
// Keeps text written in text mode when neither standard input nor output is a terminal, so
// that nobody would read it (at most 4 KB).
void note_unseen_text(const char* text, std::size_t length);
// Shows the text kept in a message box (an error's, or a warning's) and forgets it. True when
// a box was shown and the user has closed it; false when there was nothing to show or no box
// could be shown.
bool show_unseen_text(bool error);

// --- window_title.cpp ---
// The title a window opened now is given: the last one set, "morvel" before any.
const char* title();

} // namespace window
