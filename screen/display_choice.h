// The screen's side of the display table (screen/display.h): the one display chosen at adapter
// detection and the operations the console and the video modes send to it.
#pragma once

#include <cstddef>

#include "screen/display.h"

// Chooses the display once for the table handed in: true when one started. The rule: the
// table's displays in order, MORVEL_DISPLAY allowing only the one it names; unless one is
// asked for by name, a display that needs a desktop is skipped when none is named. A
// MORVEL_DISPLAY that names no display of the table is told on stderr and allows any. When
// none starts, the reasons are written to stderr, one line, when the program exits.
bool display_start();
// Video memory of the display chosen, in KB (0 without one).
int display_video_memory_kb();
// Writes UTF-8 text to the terminal through the display chosen (or the table's first).
void display_terminal_write(const char* text, std::size_t length);
// Shows a graphics mode (choosing a display first when none was); nothing without one.
void display_open(int width, int height);
// Back to text mode; nothing without a display chosen.
void display_close();
// Gives the display chosen its title, where it has one.
void display_set_title(const char* text);
// Gives the display chosen a message the screen lost, where it has a place for one.
void display_set_note(const char* text);
// Where keys come from and frames go: the display chosen, else the table's first; null when
// the program handed no table.
const Display* display_for_keys();

// The screen's frame as the screen hands it to a display's present (screen/display.h).
DisplayFrame screen_frame();
// The screen counts the frame as shown: unchanged until the next write.
void screen_frame_shown();
