// The video mode the screen is in, shared by the console and the graphics operations.
#pragma once

#include <cstdint>

// Resets the screen layer to its start: text mode, no detection, cursor home, empty grid.
void video_mode_reset();
// The current mode's size in pixels: 0 x 0 in text mode.
int video_mode_width();
int video_mode_height();
