// The demo's animated sprites (stars, balls, creatures, machines), each returning its
// frames as pictures with hot spots.
#pragma once

#include <vector>

#include "writer/demo/entries.h"

namespace demo {

// A five-pointed gold star turning through one fifth of a turn, which loops seamlessly.
std::vector<Pic> spinning_star();

// A faceted gem that swells and shrinks, its facets catching the light in turn.
std::vector<Pic> pulsing_gem();

// A ball bouncing on the ground, squashed at the bottom. Each frame's picture is cut close
// around the ball; the hot spot stays on the ground below its centre, so in the high frames it
// lies below the picture and extent_down is negative.
std::vector<Pic> bouncing_ball();

// A flickering flame of value noise, its hot spot at the base.
std::vector<Pic> flickering_flame();

// A stick figure walking on the spot; the hot spot is between the feet.
std::vector<Pic> walking_figure();

// A compass rose with a turning needle, 16 points of the compass.
std::vector<Pic> rotating_compass();

// A strip of rolling sea waves with foam on the crests.
std::vector<Pic> rolling_waves();

// A small moon circling a planet that is not drawn: the hot spot is the planet's centre, outside
// the moon's picture, to the left, above, right or below it in turn, so every extent is
// negative in some frame.
std::vector<Pic> orbiting_moon();

// A windmill whose four sails turn a quarter turn over the loop.
std::vector<Pic> windmill();

// A clock face whose minute hand goes round once while the hour hand moves one hour.
std::vector<Pic> ticking_clock();

// A butterfly beating its wings (the wings narrow as they fold).
std::vector<Pic> butterfly();

// A goldfish swimming with a beating tail.
std::vector<Pic> swimming_fish();

// A bird flapping its wings.
std::vector<Pic> flapping_bird();

} // namespace demo
