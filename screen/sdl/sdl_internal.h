// What the SDL2 backend's files share among themselves: the end of input by signal, the
// window's redraw and full-screen switch, and the terminal's raw key reads. Private to
// screen/sdl; nothing outside it includes this.
#pragma once

// --- sdl_system.cpp ---
// Installs the SIGINT, SIGTERM, SIGTSTP and crash signal handlers once (not for a signal
// ignored at start). Safe to call more than once.
void sdl_install_interrupt();
// True once SIGINT or SIGTERM came: input has ended for good.
bool sdl_interrupted();
// A descriptor that turns readable once SIGINT or SIGTERM came and stays so, for poll();
// -1 when the handlers could not be installed.
int sdl_interrupt_fd();

// --- sdl_video.cpp ---
// True while a window shows a graphics mode.
bool sdl_display_is_open();
// Shows the last converted picture again (after an expose, a resize or a switch of full
// screen) without converting the framebuffer. Does nothing without a window.
void sdl_redraw();
// Switches the window between desktop full screen and a window, keeping the picture. Does
// nothing without a window.
void sdl_toggle_fullscreen();

// --- terminal.cpp ---
// One key from standard input, unechoed: a tty is put in raw mode (Ctrl-C still raises
// SIGINT) for the read and restored after it. Returns 0-255, or -1 at end of input, on a read
// error or once interrupted. From a tty the bytes go through the key decoder: an extended key
// returns 0 and sets scan_code to its PC scan code; UTF-8 text comes as code page 437.
int terminal_read_key(int& scan_code);
// Puts a tty that terminal_read_key left raw back as it was. Async-signal-safe; does
// nothing when the terminal is not raw.
void terminal_restore();
// Ctrl+Z (SIGTSTP), from its handler: the modes as found while the program is stopped, raw
// again afterwards when a key read holds the terminal, also when nothing stopped (an
// orphaned process group). Async-signal-safe.
void terminal_stop();
