// The demo's animated effects and gadgets (fireworks, rain, plasma, a tumbling cube, a
// counter, the title's shine), each returning its frames as pictures with hot spots.
#pragma once

#include <vector>

#include "writer/demo/entries.h"

namespace demo {

// A firework shell bursting into coloured sparks that spread, fall and fade.
std::vector<Pic> fireworks();

// A rain cloud with drops falling in a loop.
std::vector<Pic> rain_cloud();

// A rainbow spiral turning one hue step per frame.
std::vector<Pic> rainbow_spiral();

// A beating heart.
std::vector<Pic> beating_heart();

// A swirling plasma of vivid hues; every pixel differs from its neighbours, so raw spans.
std::vector<Pic> plasma();

// A wire-frame cube tumbling about two axes.
std::vector<Pic> tumbling_cube();

// A pendulum swinging from a pivot at the top, which is the hot spot.
std::vector<Pic> pendulum();

// A six-armed snowflake turning through one sixth of a turn.
std::vector<Pic> snowflake();

// A gold coin spinning about its vertical axis (it narrows to its rim edge-on).
std::vector<Pic> spinning_coin();

// A wall torch with a small flickering flame.
std::vector<Pic> wall_torch();

// A seven-segment counter showing 0 to 9, unlit segments faintly visible.
std::vector<Pic> segment_counter();

// The title, with a shine sweeping across it.
std::vector<Pic> title_frames();

// A lamp that blinks: its second frame is dark, a frame without a single span.
std::vector<Pic> blinking_lamp();

} // namespace demo
