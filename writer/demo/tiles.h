// The demo's 8 x 8 terrain tiles, seamless where they repeat (noise wraps every 8 pixels).
#pragma once

#include <vector>

#include "writer/demo/entries.h"

namespace demo {

std::vector<Tile> grass_tiles();

// Water whose ripples travel across the tile, eight frames in a loop.
std::vector<Tile> water_tiles();

std::vector<Tile> brick_tiles();

// Flagstones: three stones per tile around points that wrap with the tile, joints between them.
std::vector<Tile> stone_tiles();

std::vector<Tile> sand_tiles();

// Lava whose glowing cracks churn, eight frames in a loop.
std::vector<Tile> lava_tiles();

std::vector<Tile> dirt_tiles();

std::vector<Tile> snow_tiles();

std::vector<Tile> ice_tiles();

std::vector<Tile> plank_tiles();

std::vector<Tile> roof_tiles();

std::vector<Tile> flower_tiles();

std::vector<Tile> cobble_tiles();

std::vector<Tile> marsh_tiles();

std::vector<Tile> checker_tiles();

std::vector<Tile> carpet_tiles();

std::vector<Tile> wall_tiles();

// Grass meeting sand along each side and corner: a 3 x 3 set, centre all sand.
std::vector<Tile> shore_tiles();

// Up to four frames of each of eight terrains, all in one entry.
std::vector<Tile> terrain_atlas();

// A single tile that is one flat colour.
std::vector<Tile> single_tile();

// Every colour of the palette once, four tiles of 64 colours: tile k holds colours 64k to 64k+63.
std::vector<Tile> colour_tiles();

} // namespace demo
