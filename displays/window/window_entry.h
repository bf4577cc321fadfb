// The window display's entry in the display table (screen/display.h): an SDL2 window for the
// graphics modes, the terminal the program was started from for text mode.
#pragma once

#include "screen/display.h"

extern const Display WINDOW_DISPLAY;
