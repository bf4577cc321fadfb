// The video mode the screen is in, shared by the console and the graphics operations.
#pragma once

#include <cstdint>

// Resets the screen layer to its start: text mode, no detection, cursor home, empty grid.
void video_mode_reset();
