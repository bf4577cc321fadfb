/*
 * These functions compute 8 x 8 tiles pixel by pixel: each hands make_tile a lambda that turns x
 * and y into a palette index, usually a ramp base plus a step or the result of shade(). The outer
 * loop index selects either a variant, by changing seeds or offsets, or an animation frame, by
 * changing a phase. Patterns that must join across tile edges repeat every 8 pixels or a divisor
 * of 8. Randomness comes from hashes of position and fixed seeds, so repeated calls give the same
 * tiles. terrain_atlas calls eight of the other functions and joins part of their output.
 */
#include "writer/demo/tiles.h"

#include <algorithm>
#include <cmath>

namespace demo {

std::vector<Tile> grass_tiles() {
    std::vector<Tile> out;
    out.reserve(4);
    for (int v = 0; v < 4; ++v) {
        out.push_back(make_tile([&](int x, int y) {
            // The cell size 2 and the last argument 4 multiply to the tile width of 8, as 4 and 2
            // do in marsh_tiles. Change them together.
            const double n = value_noise(x, y, 2, 10 + v, 4);
            int col = shade(RAMP_GREEN, 0.35 + 0.35 * n, x, y);
            if (hash_unit(x, y, 20 + v) > 0.86) {
                col = RAMP_GREEN + 12;
            }
            // Only the last variant has flowers, on the four pixels (0, 0), (4, 1), (1, 6) and (5,
            // 7). The test comes last so that they replace a bright blade.
            if (v == 3 && (x * 5 + y * 3) % 23 == 0) {
                col = RAMP_GOLD + 13;
            }
            return col;
        }));
    }
    return out;
}

std::vector<Tile> water_tiles() {
    std::vector<Tile> out;
    out.reserve(8);
    for (int f = 0; f < 8; ++f) {
        out.push_back(make_tile([&](int x, int y) {
            const double p = TAU * f / 8;
            // Whole multiples of x and y over 8 make both waves continue across tile edges, and p
            // completes one turn in 8 frames. The sum peaks at 1.5, so only the highest crests
            // pass the 1.15 limit and sparkle.
            const double w =
                std::sin(TAU * (x + 2 * y) / 8 + p) + 0.5 * std::sin(TAU * (x - y) / 8 - p);
            if (w > 1.15) {
                return RAMP_SKY + 14;
            }
            return shade(RAMP_BLUE, 0.5 + 0.15 * w, x, y);
        }));
    }
    return out;
}

std::vector<Tile> brick_tiles() {
    std::vector<Tile> out;
    out.reserve(3);
    for (int v = 0; v < 3; ++v) {
        const int ramp = v == 2 ? RAMP_BROWN : RAMP_RED;
        out.push_back(make_tile([&](int x, int y) {
            if (y == 3 || y == 7) {
                return RAMP_GREY + 9;
            }
            // The upright joint is at x = 0 in the upper course and x = 4 in the lower, which
            // staggers the bricks by half a tile.
            const int brick_edge = y < 3 ? 0 : 4;
            if (x == brick_edge) {
                return RAMP_GREY + 9;
            }
            // The upper course is brick 1 throughout. The joint splits the lower one into 2 and 3,
            // and each number gets its own tone.
            const int brick = (y < 3 ? 0 : 1) * 2 + (x < brick_edge ? 0 : 1);
            // The top row of each brick is lightened and its bottom row darkened for a bevel. Row
            // 3 of each course never gets here because it is mortar.
            const double t = 0.45 + 0.2 * hash_unit(brick, v, 30) - (y % 4 == 2 ? 0.08 : 0) +
                             (y % 4 == 0 ? 0.08 : 0);
            return shade(ramp, t, x, y);
        }));
    }
    return out;
}

std::vector<Tile> stone_tiles() {
    std::vector<Tile> out;
    out.reserve(4);
    for (int v = 0; v < 4; ++v) {
        std::array<Pt, 3> seeds{};
        for (int k = 0; k < 3; ++k) {
            seeds[static_cast<std::size_t>(k)] = {8 * hash_unit(k, 0, 40 + v),
                                                  8 * hash_unit(k, 1, 40 + v)};
        }
        out.push_back(make_tile([&](int x, int y) {
            double best = 1e9;
            double second = 1e9;
            int nearest = 0;
            for (int k = 0; k < 3; ++k) {
                // Each seed is also tried one tile away in every direction, 9 positions in all.
                // Stones cut by one edge therefore continue at the opposite edge.
                for (int ox = -8; ox <= 8; ox += 8) {
                    for (int oy = -8; oy <= 8; oy += 8) {
                        const Pt& s = seeds[static_cast<std::size_t>(k)];
                        const double d = std::hypot(x + 0.5 - s.x - ox, y + 0.5 - s.y - oy);
                        if (d < best) {
                            // The old best must move to second before it is overwritten, or the
                            // gap measured below would be wrong.
                            second = best;
                            best = d;
                            nearest = k;
                        } else if (d < second) {
                            second = d;
                        }
                    }
                }
            }
            // Where the two nearest seed positions are almost equally far, the pixel lies on a
            // border and becomes a joint. The second may be a shifted copy of the same seed, so a
            // stone is also parted from its own repeat.
            if (second - best < 0.6) {
                return RAMP_STONE + 3;
            }
            return shade(RAMP_STONE, 0.45 + 0.1 * nearest + 0.1 * best / 8, x, y);
        }));
    }
    return out;
}

std::vector<Tile> sand_tiles() {
    std::vector<Tile> out;
    out.reserve(4);
    for (int v = 0; v < 4; ++v) {
        out.push_back(make_tile([&](int x, int y) {
            // Across 8 columns the ripple shifts by 2 rows, exactly the step between variants.
            // Variants 0, 1, 2, 3 laid left to right therefore join, and 3 leads back to 0.
            const double ripple = std::sin(TAU * (y + x * 0.25 + v * 2) / 8);
            int col = shade(RAMP_SAND, 0.6 + 0.12 * ripple, x, y);
            if (hash_unit(x, y, 50 + v) > 0.92) {
                col = RAMP_SAND + 4;
            }
            return col;
        }));
    }
    return out;
}

std::vector<Tile> lava_tiles() {
    std::vector<Tile> out;
    out.reserve(8);
    for (int f = 0; f < 8; ++f) {
        out.push_back(make_tile([&](int x, int y) {
            const double p = TAU * f / 8;
            // The phases advance by one, minus one and two turns over the 8 frames, so the pattern
            // churns instead of sliding and still loops.
            const double v = std::sin(TAU * x / 8 + p) + std::sin(TAU * y / 8 - p) +
                             std::sin(TAU * (x + y) / 8 + 2 * p);
            return shade(RAMP_LAVA, 0.5 + v / 5, x, y);
        }));
    }
    return out;
}

std::vector<Tile> dirt_tiles() {
    std::vector<Tile> out;
    out.reserve(3);
    for (int v = 0; v < 3; ++v) {
        out.push_back(make_tile([&](int x, int y) {
            int col = shade(RAMP_BROWN, 0.4 + 0.3 * value_noise(x, y, 2, 60 + v, 4), x, y);
            if (hash_unit(x, y, 61 + v) > 0.93) {
                col = RAMP_STONE + 9;
            }
            return col;
        }));
    }
    return out;
}

std::vector<Tile> snow_tiles() {
    std::vector<Tile> out;
    out.reserve(2);
    for (int v = 0; v < 2; ++v) {
        out.push_back(make_tile([&](int x, int y) {
            // The range of 0.85 to 1 keeps the noise at the light end of the ramp, so it shows
            // only as faint unevenness.
            return shade(RAMP_SKY, 0.85 + 0.15 * value_noise(x, y, 2, 70 + v, 4), x, y);
        }));
    }
    return out;
}

std::vector<Tile> ice_tiles() {
    std::vector<Tile> out;
    out.reserve(2);
    for (int v = 0; v < 2; ++v) {
        out.push_back(make_tile([&](int x, int y) {
            // The streak runs diagonally and wraps at 8. Variant 0 has it where x + y is 0 or 8,
            // variant 1 where it is 5 or 13.
            if ((x + y + v * 3) % 8 == 0) {
                return RAMP_GREY + 15;
            }
            return shade(RAMP_SKY, 0.6 + 0.05 * ((x * 3 + y) % 4), x, y);
        }));
    }
    return out;
}

std::vector<Tile> plank_tiles() {
    std::vector<Tile> out;
    out.reserve(3);
    for (int v = 0; v < 3; ++v) {
        out.push_back(make_tile([&](int x, int y) {
            if (y % 4 == 3) {
                return RAMP_BROWN + 3;
            }
            // The butt joints of the two planks move towards each other: columns 2 and 6, then 3
            // and 5, then both at 4. Rows 3 and 7 have already returned the seam colour.
            if (x == (y < 4 ? 2 + v : 6 - v)) {
                return RAMP_BROWN + 4;
            }
            const double grain = std::sin(x * 1.7 + y * 0.4 + v) * 0.08;
            return shade(RAMP_BROWN, 0.55 + grain, x, y);
        }));
    }
    return out;
}

std::vector<Tile> roof_tiles() {
    std::vector<Tile> out;
    out.reserve(2);
    for (int v = 0; v < 2; ++v) {
        out.push_back(make_tile([&](int x, int y) {
            const int row = y / 4;
            // The second row is shifted by half a shingle, and v shifts both rows by one more
            // pixel.
            const int cx = ((x + row * 2 + v) % 4);
            const double d = std::abs(cx - 1.5) / 2 + (y % 4) / 6.0;
            // Darkening the two lower corners, cx 0 and 3, makes each shingle look rounded at the
            // bottom.
            return (y % 4 == 3 && cx != 1 && cx != 2) ? RAMP_RED + 3
                                                      : shade(RAMP_RED, 0.75 - d * 0.5, x, y);
        }));
    }
    return out;
}

std::vector<Tile> flower_tiles() {
    std::vector<Tile> out;
    out.reserve(4);
    for (int v = 0; v < 4; ++v) {
        out.push_back(make_tile([&](int x, int y) {
            // The centres are (3, 2), (6, 1), (3, 6) and (6, 5). Keeping both coordinates within 1
            // to 6 leaves room for the petals one pixel away.
            const int fx = (v * 3 + 2) % 6 + 1;
            const int fy = (v * 5 + 1) % 6 + 1;
            const int d = std::abs(x - fx) + std::abs(y - fy);
            if (d == 0) {
                return RAMP_GOLD + 14;
            }
            if (d == 1) {
                return v % 2 == 0 ? RAMP_PINK + 12 : RAMP_SKY + 13;
            }
            // The noise arguments do not depend on v, so all four variants share the same grass
            // and differ only in the flower.
            return shade(RAMP_GREEN, 0.4 + 0.25 * value_noise(x, y, 2, 80, 4), x, y);
        }));
    }
    return out;
}

std::vector<Tile> cobble_tiles() {
    std::vector<Tile> out;
    out.reserve(2);
    for (int v = 0; v < 2; ++v) {
        out.push_back(make_tile([&](int x, int y) {
            // Each cobble is 3 pixels wide with a 1-pixel gap, and every second row is offset by 2
            // pixels.
            const int sx = (x + (y / 4 % 2) * 2 + v) % 4;
            const int sy = y % 4;
            if (sx == 3 || sy == 3) {
                return RAMP_GREY + 4;
            }
            return shade(RAMP_STONE, 0.7 - (sx + sy) * 0.07, x, y);
        }));
    }
    return out;
}

std::vector<Tile> marsh_tiles() {
    std::vector<Tile> out;
    out.reserve(4);
    for (int f = 0; f < 4; ++f) {
        out.push_back(make_tile([&](int x, int y) {
            // The noise ignores f, so the firm patches stay put and only the water between them is
            // animated.
            const double n = value_noise(x, y, 4, 90, 2);
            if (n > 0.55) {
                return shade(RAMP_FOREST, 0.35 + 0.4 * (n - 0.55), x, y);
            }
            // The glint passes 0.9 on one diagonal in eight: at frame 0 where x + y is 2 or 10. It
            // moves 2 pixels per frame and is back after 4.
            const double glint = std::sin(TAU * (x + y) / 8 + TAU * f / 4);
            return glint > 0.9 ? RAMP_FOREST + 12 : shade(RAMP_FOREST, 0.2 + 0.1 * glint, x, y);
        }));
    }
    return out;
}

std::vector<Tile> checker_tiles() {
    return {make_tile([](int x, int y) {
                return ((x / 4 + y / 4) % 2) ? RAMP_GREY + 14 : RAMP_GREY + 4;
            }),
            make_tile([](int x, int y) {
                return ((x / 4 + y / 4) % 2) ? RAMP_RED + 10 : RAMP_GOLD + 13;
            })};
}

std::vector<Tile> carpet_tiles() {
    std::vector<Tile> out;
    out.reserve(2);
    for (int v = 0; v < 2; ++v) {
        out.push_back(make_tile([&](int x, int y) {
            // Distance is counted in steps from (3, 3), the middle of the 7 x 7 area left by the
            // border, which gives diamond shapes. The gold ring is at distance 2 or 3 and never
            // reaches the border.
            const int d = std::abs(x - 3) + std::abs(y - 3);
            if (d == 2 + v) {
                return RAMP_GOLD + 12;
            }
            // The border is only on the right and bottom, so neighbouring tiles are parted by one
            // line and not two.
            if (x == 7 || y == 7) {
                return RAMP_PURPLE + 3;
            }
            return d < 2 ? RAMP_RED + 9 : RAMP_PURPLE + 7;
        }));
    }
    return out;
}

std::vector<Tile> wall_tiles() {
    std::vector<Tile> out;
    out.reserve(3);
    for (int v = 0; v < 3; ++v) {
        out.push_back(make_tile([&](int x, int y) {
            // The lower course swaps block numbers 0 and 1, so lighter and darker blocks alternate
            // like a chequerboard.
            const int block = (y < 4 ? x : (x + 4) % 8) / 4;
            if (y % 4 == 0 || (y < 4 ? x : (x + 4) % 8) % 4 == 0) {
                return RAMP_STONE + 2;
            }
            // Moss climbs with v: none for 0, from row 4 down for 1 and from row 3 down for 2.
            // Joints have already returned, so it grows on block faces only.
            if (v > 0 && y > 4 - v && hash_unit(x, y, 100 + v) > 0.6) {
                return RAMP_FOREST + 8;
            }
            return shade(RAMP_STONE, 0.45 + 0.1 * block + 0.1 * hash_unit(x, y, 101), x, y);
        }));
    }
    return out;
}

std::vector<Tile> shore_tiles() {
    std::vector<Tile> out;
    out.reserve(3);
    for (int ty = 0; ty < 3; ++ty) {
        for (int tx = 0; tx < 3; ++tx) {
            out.push_back(make_tile([&](int x, int y) {
                // Distance into the sand from the grass border, in pixels.
                const double gx = tx == 0 ? x + 0.5 : (tx == 2 ? 7.5 - x : 8);
                const double gy = ty == 0 ? y + 0.5 : (ty == 2 ? 7.5 - y : 8);
                // Taking the smaller distance makes the grass turn the corner. The jitter is at
                // most 0.75, so along a single border the first two pixels are always grass, the
                // third is mixed and the rest are sand.
                const double d = std::min(gx, gy) + 1.5 * (hash_unit(x, y, 110) - 0.5);
                if (d < 2.5) {
                    return shade(RAMP_GREEN, 0.45 + 0.2 * hash_unit(x, y, 111), x, y);
                }
                return shade(RAMP_SAND, 0.6 + 0.1 * hash_unit(x, y, 112), x, y);
            }));
        }
    }
    return out;
}

std::vector<Tile> terrain_atlas() {
    std::vector<Tile> out;
    for (auto maker : {grass_tiles, water_tiles, brick_tiles, stone_tiles, sand_tiles, lava_tiles,
                       dirt_tiles, snow_tiles}) {
        const std::vector<Tile> set = maker();
        // Sets are cut to four tiles but not padded, so they start at 0, 4, 8, 11, 15, 19, 23 and
        // 26, with 28 tiles in total. Water and lava contribute only the first half of their
        // cycle.
        out.insert(out.end(), set.begin(),
                   set.begin() + std::min<std::ptrdiff_t>(4, std::ssize(set)));
    }
    return out;
}

std::vector<Tile> single_tile() {
    return {make_tile([](int, int) { return RAMP_GOLD + 9; })};
}

std::vector<Tile> colour_tiles() {
    std::vector<Tile> out;
    out.reserve(4);
    for (int k = 0; k < 4; ++k) {
        // These are raw palette indices, and each of the 256 occurs exactly once. Tile 2 at x = 3,
        // y = 1 gives 128 + 8 + 3 = 139.
        out.push_back(make_tile([k](int x, int y) { return 64 * k + 8 * y + x; }));
    }
    return out;
}

} // namespace demo
