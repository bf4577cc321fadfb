// What the SDL2 backend's files share among themselves: the window's redraw and full-screen
// switch. Private to screen/sdl; nothing outside it includes this. The terminal (text mode's
// keys, the signals) is the terminal layer's, screen/term/tty.h.
#pragma once

// --- sdl_video.cpp ---
// True while a window shows a graphics mode.
bool sdl_display_is_open();
// Shows the last converted picture again (after an expose, a resize or a switch of full
// screen) without converting the framebuffer. Does nothing without a window.
void sdl_redraw();
// Switches the window between desktop full screen and a window, keeping the picture. Does
// nothing without a window.
void sdl_toggle_fullscreen();
