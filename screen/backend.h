// What each backend supplies beneath the platform operations: a display to show the
// framebuffer on, a source of keys and a terminal for text mode. One backend is linked into
// each program: the SDL2 window for the viewer, memory for the tests.
#pragma once

#include <cstddef>

// --- system ---
// Starts the display system. True when a display exists that can show a window; on false the
// backend has told the reason on stderr.
bool backend_start();
// Video memory the backend claims, in KB.
int backend_video_memory_kb();
// Writes UTF-8 text to the terminal the program was started from.
void backend_terminal_write(const char* text, std::size_t length);

// --- video ---
// Shows a graphics mode of width x height (opens or resizes the window).
void backend_open_display(int width, int height);
// Back to text mode (closes the window). Leaves the terminal's contents alone.
void backend_close_display();
// Shows the framebuffer now, if it changed since the last present.
void backend_present();

// --- input ---
// Next raw key code: 1-255 for an ordinary key, 0 followed (on the next call) by the PC scan
// code for an extended key, -1 once input has ended. Presents the framebuffer before it
// blocks. In text mode it reads one key from the terminal.
int backend_read_key();
// The same, but a change of a watched file (screen/file_watch.h) that falls due while it waits
// ends the wait too: it then returns BACKEND_FILES_CHANGED with changes set to the changed
// WatchTarget bits. Changes are only looked at in this wait; other waits leave them pending.
constexpr int BACKEND_FILES_CHANGED = -3;
int backend_read_key_or_change(int& changes);
