// Small demo shapes that exercise the odd corners of the span encoding: long runs, tall
// one-pixel lines, lattices, holes, hot spots at the tip or far outside the picture.
#pragma once

#include <vector>

#include "writer/demo/entries.h"

namespace demo {

// The moon waxing from new to full and back, lit from the side.
std::vector<Pic> moon_phases();

// A four-bladed pinwheel on a stick, turning.
std::vector<Pic> pinwheel();

// Two bars 300 wide: solid halves (repeat runs longer than 127) over a hue ripple in which no
// two neighbours match (literal runs longer than 127).
Canvas long_bars();

// A vertical line 190 high, one pixel wide: 190 one-pixel spans.
Canvas tall_line();

// A lattice of single pixels: every row is a string of one-pixel spans with holes between.
Canvas lattice();

// A ring with a hole: every row through the hole has two spans.
Canvas ring_shape();

Canvas square(int size, int ramp);

// A mouse pointer whose hot spot is its tip.
Canvas pointer_arrow();

// Cross hairs with an open centre.
Canvas crosshair();

std::vector<Pic> single(Canvas c, int hot_x, int hot_y);

std::vector<Pic> blinking_eye();

} // namespace demo
