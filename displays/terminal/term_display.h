// The terminal display: the screen shown in the terminal the program runs in, keys read from
// it. The same operations as the window's, chosen between at adapter detection.
#pragma once

#include <cstddef>
#include <string>

// True when standard input and output are a terminal the display can run in; otherwise false
// with the reason in *why.
bool term_start(std::string* why);
// Enters the alternate screen for a width x height mode (the protocol is chosen at the first
// call); the picture comes with the next present.
void term_open_display(int width, int height);
// Leaves the alternate screen: the terminal as it was found.
void term_close_display();
// Sends what changed on the screen since the last present; nothing when nothing did.
void term_present();
// The next key code as Display::read_key gives it: 1-255, 0 then a scan code, -1 once input
// has ended (SIGINT, SIGTERM, SIGHUP, the terminal gone).
int term_read_key();
// The same, also ended by a change of a watched file: as Display::read_key_or_change.
int term_read_key_or_change(int& changes);
// Text for the terminal (text mode, the banner).
void term_terminal_write(const char* text, std::size_t length);
// A message the screen lost (UTF-8, one line; "" once it no longer stands): written on the
// terminal's last row while the picture leaves that row free, and, where it never was, on
// standard error once the terminal is given back.
void term_set_note(const char* text);
