// The terminal display's entry in the display table (screen/display.h): the screen shown in
// the terminal the program runs in, keys read from it.
#pragma once

#include "screen/display.h"

extern const Display TERMINAL_DISPLAY;
