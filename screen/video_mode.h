// The video mode the screen is in, shared by the console and the graphics operations.
#pragma once

#include <cstdint>

// The current mode number; MODE_TEXT until a graphics mode is set.
std::uint8_t video_mode_current();
// Resets the screen layer to its start: text mode, no detection, cursor home, empty grid.
void video_mode_reset();
