// The window display: the SDL2 side of the operations of a display entry (screen/display.h),
// which displays/window/window_entry.cpp gathers under the name "window".
#pragma once

#include <cstddef>
#include <string>

// Starts SDL's video once. True when a display exists that can show a window; otherwise
// false with the reason in *why (told at the first call only).
bool sdl_start(std::string* why);
// Writes all of text to standard output as tty_write does (tty/tty.h): through
// partial writes and signals, giving up on a terminal that stopped reading once input ended.
void sdl_terminal_write(const char* text, std::size_t length);
// Opens (or resizes) the window for a width x height mode; on failure the reason is on
// stderr and no window is open.
void sdl_open_display(int width, int height);
// Hides the window for good; the terminal is left alone.
void sdl_close_display();
// Shows the framebuffer in the window, if it changed since the last present.
void sdl_present();
// As Display::read_key: from the window while one is open, else from the terminal.
int sdl_read_key();
// As Display::read_key_or_change.
int sdl_read_key_or_change(int& changes);
// The window's title: kept, and given to the window now if one is open and later when one opens.
void sdl_set_title(const char* text);
