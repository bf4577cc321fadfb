// Turning demo pictures into shape entries: span-coded (raw, run-coded or mixed spans)
// and 8 x 8 tiles.
#pragma once

#include <cstdint>
#include <vector>

#include "writer/demo/raster.h"
#include "writer/shape_encoder.h"

namespace demo {

enum class Coding { raw, runs, mixed };

struct Pic {
    Canvas canvas;
    int hot_x = 0;
    int hot_y = 0;
};

// A span-coded entry of the pictures; Mixed makes every other span run coded.
std::vector<std::uint8_t> span_entry(const std::vector<Pic>& pics, Coding coding);

// A one-frame picture with its hot spot at the centre.
Pic centred(Canvas c);

// A tile entry of the tiles. Should the first four bytes read as the entry's length, the first
// pixel is nudged to the next shade until they don't, so that the entry stays a tile shape.
std::vector<std::uint8_t> tile_entry(std::vector<Tile> tiles);

// Builds a tile from colour(x, y) for x, y in 0..7.
template <class F> Tile make_tile(F colour) {
    Tile t{};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            t[idx(y * 8 + x)] = static_cast<std::uint8_t>(colour(x, y));
        }
    }
    return t;
}

} // namespace demo
