/*
 * Paints complete demo pictures, from landscapes and an underwater frame to palette charts and a
 * title, each on a fresh Canvas that is returned. Layers go on back to front: a later pass
 * overwrites an earlier one, and a lambda returns -1 where the layer beneath should show. Random
 * placement comes from generators with fixed seeds, so a scene repeats from run to run, but adding
 * or removing one draw shifts everything placed after it. The animated scenes compute a frame from
 * its number alone, so frames can be made in any order.
 */
#include "writer/demo/scenes.h"

#include <array>
#include <cmath>

namespace demo {

namespace {

// The valley's size, and the row where the shore begins and the lake below it.
constexpr int VALLEY_W = 300;
constexpr int VALLEY_H = 190;
// The mountain and hill painters stop above this row, and the lake mirrors the picture about it.
constexpr int VALLEY_SHORE = 138;

// The evening sky, and the sun with a dithered glow.
void paint_valley_sky(Canvas& c) {
    const std::vector<int> sky = {RAMP_BLUE + 6,  RAMP_BLUE + 7,  RAMP_BLUE + 8,    RAMP_BLUE + 9,
                                  RAMP_SKY + 6,   RAMP_SKY + 8,   RAMP_SKY + 10,    RAMP_SKY + 12,
                                  RAMP_PINK + 12, RAMP_PINK + 13, RAMP_ORANGE + 13, RAMP_GOLD + 13,
                                  RAMP_GOLD + 14};
    // Twelve steps between thirteen stops over 118 rows make bands almost ten rows high, with the
    // last four or so dithered into the next colour. Rows below 118 keep the last stop.
    paint(c, [&](int x, int y) { return blend(sky, y / 118.0, x, y, 0.4); });
    // Sun with a dithered glow.
    const double sx = 236;
    const double sy = 44;
    paint(c, [&](int x, int y) {
        const double d = std::hypot(x + 0.5 - sx, y + 0.5 - sy);
        if (d < 13) {
            return d < 10 ? RAMP_GOLD + 15 : RAMP_GOLD + 14;
        }
        // The glow thins out from 0.8 at the disc's rim to nothing at radius 30. Halfway, at d =
        // 21.5, the strength is 0.4, which passes 6 of the 16 thresholds.
        if (d < 30 && (1.0 - (d - 13) / 17.0) * 0.8 > bayer(x, y)) {
            return RAMP_GOLD + 13;
        }
        return -1;
    });
}

// The top row of the far mountains at column x.
double valley_far_ridge(double x) {
    // Depends on x alone, so the painter can ask for neighbouring columns to find the slope. The
    // row stays between 53 and 109, well above the shore.
    return 78 + 16 * std::sin(x * 0.023 + 1.0) + 9 * std::sin(x * 0.061 + 2.0) +
           6 * value_noise(x, 0, 7, 11);
}

// Far mountains, lit from the sun's side, with snow on the peaks.
void paint_far_mountains(Canvas& c) {
    paint(c, [&](int x, int y) {
        const double top = valley_far_ridge(x);
        if (y < top || y >= VALLEY_SHORE) {
            return -1;
        }
        // Rows count downwards, so a positive slope means ground falling to the right. Such ground
        // is painted lighter, both in the snow and in the rock.
        const double slope = valley_far_ridge(x + 1) - valley_far_ridge(x - 1);
        // Snow lies only where the ridge rises above row 80; the noise varies its depth between 5
        // and 8 rows, which makes the lower edge ragged.
        if (top < 80 && y < top + 5 + 3 * value_noise(x, 1, 3, 12)) {
            return slope < 0 ? RAMP_GREY + 12 : RAMP_GREY + 15;
        }
        const double t = 0.55 + slope * 0.12 - (y - top) / 140.0;
        return shade(RAMP_STONE, t, x, y);
    });
}

// The top row of the near hills at column x.
double valley_hill(double x) {
    return 112 + 9 * std::sin(x * 0.031 + 0.5) + 5 * std::sin(x * 0.083) +
           3 * value_noise(x, 5, 5, 13);
}

// Near hills.
void paint_near_hills(Canvas& c) {
    paint(c, [&](int x, int y) {
        const double top = valley_hill(x);
        if (y < top || y >= VALLEY_SHORE) {
            return -1;
        }
        // Darkens with depth below the crest, and the noise shifts the result by up to 0.125
        // either way to break up the flat green.
        const double t = 0.75 - (y - top) / 45.0 + 0.25 * (value_noise(x, y, 4, 14) - 0.5);
        return shade(RAMP_GREEN, t, x, y);
    });
}

// Pines along the hills, placed by rng.
void plant_pines(Canvas& c, Rng& rng) {
    for (int i = 0; i < 26; ++i) {
        // Each pine takes three draws in a fixed order: column, foot, height. The six-pixel margin
        // keeps the trunks off the picture's sides.
        const double tx = 6 + rng.unit() * (VALLEY_W - 12);
        // The foot is 6 to 16 rows below the crest, so it can reach past the shore row; the shore
        // and lake, painted later, cover what hangs over.
        const double base = valley_hill(tx) + 6 + rng.unit() * 10;
        const double height = 12 + rng.unit() * 12;
        fill_polygon(c,
                     {{tx, base - height}, {tx - height * 0.32, base}, {tx + height * 0.32, base}},
                     [&](int x, int y) { return shade(RAMP_FOREST, x < tx ? 0.45 : 0.25, x, y); });
        draw_line(c, {tx, base}, {tx, base + 3}, 1.5, RAMP_BROWN + 4);
    }
}

// Shore and lake: the picture above mirrored, darker, rippled.
void paint_shore_and_lake(Canvas& c) {
    for (int y = VALLEY_SHORE; y < VALLEY_SHORE + 3; ++y) {
        for (int x = 0; x < VALLEY_W; ++x) {
            c.set(x, y, shade(RAMP_SAND, 0.7 - (y - VALLEY_SHORE) * 0.15, x, y));
        }
    }
    for (int y = VALLEY_SHORE + 3; y < VALLEY_H; ++y) {
        // Shifts a whole row sideways by -2 to 2 pixels, which makes the reflection waver.
        const int ripple = static_cast<int>(std::lround(1.6 * std::sin(y * 0.9)));
        // The first lake row, 141, reads row 135 and the last, 189, reads row 87. The source is
        // above the shore throughout, so this loop never reads a pixel it has already changed.
        const int my = 2 * VALLEY_SHORE - y;
        for (int x = 0; x < VALLEY_W; ++x) {
            // Repeats the edge column when the ripple points outside. An outside read would return
            // CLEAR, which darker passes through, leaving holes at the lake's sides.
            const int sxp = std::clamp(x + ripple, 0, VALLEY_W - 1);
            int col = my >= 0 ? darker(c.get(sxp, my), 3) : RAMP_BLUE + 3;
            // Multiplying y by 6 squeezes the noise cells to 9 pixels wide and 1.5 rows high, so
            // the glints come out as flat streaks.
            if (value_noise(x, y * 6, 9, 15) > 0.82) {
                col = RAMP_SKY + 13;
            }
            c.set(x, y, col);
        }
    }
}

// Birds, placed by rng.
void draw_birds(Canvas& c, Rng& rng) {
    for (int i = 0; i < 5; ++i) {
        // The 23-pixel spacing exceeds the random shift of up to 10, so the birds keep their
        // left-to-right order.
        const double bx = 40 + i * 23 + rng.unit() * 10;
        const double by = 30 + rng.unit() * 30;
        draw_line(c, {bx - 4, by - 2}, {bx, by}, 1.0, RAMP_GREY + 3);
        draw_line(c, {bx, by}, {bx + 4, by - 2}, 1.0, RAMP_GREY + 3);
    }
}

} // namespace

// Painted back to front: sky and sun, mountains, hills and their pines, the lake mirroring
// them, birds; the pines and birds from one random sequence.
Canvas valley_scene() {
    Canvas c(VALLEY_W, VALLEY_H);
    paint_valley_sky(c);
    paint_far_mountains(c);
    paint_near_hills(c);
    Rng rng{42};
    plant_pines(c, rng);
    // Has to follow everything that should be reflected; the birds come afterwards and so have no
    // mirror image.
    paint_shore_and_lake(c);
    draw_birds(c, rng);
    return c;
}

// One generator serves first the stars and then the buildings, so a change to the star loop also
// changes the skyline.
Canvas night_city_scene() {
    constexpr int W = 300;
    constexpr int H = 190;
    Canvas c(W, H);
    const std::vector<int> sky = {RAMP_BLUE + 0,   RAMP_BLUE + 1,   RAMP_BLUE + 2,   RAMP_BLUE + 3,
                                  RAMP_PURPLE + 2, RAMP_PURPLE + 3, RAMP_PURPLE + 4, RAMP_PINK + 3};
    paint(c, [&](int x, int y) { return blend(sky, y / double(H), x, y, 0.35); });
    Rng rng{7};
    for (int i = 0; i < 170; ++i) {
        const int x = rng.below(W);
        const int y = rng.below(120);
        const int bright = 9 + rng.below(7);
        c.set(x, y, RAMP_GREY + bright);
        // Only stars of the top brightness, and of those only every third index, get a dimmer
        // cross. Arms beyond the picture are dropped by set.
        if (bright == 15 && i % 3 == 0) {
            c.set(x - 1, y, RAMP_GREY + 8);
            c.set(x + 1, y, RAMP_GREY + 8);
            c.set(x, y - 1, RAMP_GREY + 8);
            c.set(x, y + 1, RAMP_GREY + 8);
        }
    }
    // Moon with craters.
    fill_ellipse(c, 62, 42, 17, 17, [](int x, int y, double nx, double ny) {
        return shade(RAMP_STONE, 0.45 + 0.55 * sphere_light(nx, ny), x, y);
    });
    const std::array<std::array<double, 3>, 5> craters = {
        {{56, 36, 4}, {68, 47, 3}, {60, 50, 2.5}, {70, 34, 2}, {52, 45, 2}}};
    for (const auto& cr : craters) {
        fill_ellipse(c, cr[0], cr[1], cr[2], cr[2], [](int x, int y, double nx, double ny) {
            // Brightens towards the lower right, opposite to sphere_light, so the craters look
            // hollow rather than raised.
            return shade(RAMP_STONE, 0.5 + 0.25 * (nx + ny), x, y);
        });
    }
    // Distant hills.
    paint(c, [&](int x, int y) {
        const double top = 128 + 10 * std::sin(x * 0.02 + 2) + 5 * std::sin(x * 0.07);
        return y >= top ? RAMP_PURPLE + 1 : -1;
    });
    // Buildings.
    int x = 0;
    // Widths run from 14 to 35 and heights from 40 to 129. Because x moves on by at least 14, the
    // loop ends; the last building may be cut off by the right side.
    while (x < W) {
        const int bw = 14 + rng.below(22);
        const int bh = 40 + rng.below(90);
        const int top = H - bh;
        const int wall = (rng.below(2) == 0) ? RAMP_STONE + 2 : RAMP_GREY + 3;
        for (int y = top; y < H; ++y) {
            // Stops one column short of the full width, leaving a gap through which the background
            // separates neighbouring buildings.
            for (int i = x; i < std::min(W, x + bw - 1); ++i) {
                c.set(i, y, i == x ? wall + 1 : wall);
            }
        }
        for (int wy = top + 4; wy + 3 < H - 4; wy += 6) {
            // Windows are 2 by 3 pixels on a grid of 5 by 6. Those beyond the right side are not
            // stored but still take draws from the generator.
            for (int wx = x + 3; wx + 2 < x + bw - 3; wx += 5) {
                const bool lit = rng.unit() < 0.42;
                // A lit window takes a second draw for its shade, so the number of draws depends
                // on the outcome of the first.
                const int col = lit ? RAMP_GOLD + 11 + rng.below(5) : RAMP_STONE + 1;
                for (int dy = 0; dy < 3; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        c.set(wx + dx, wy + dy, col);
                    }
                }
            }
        }
        // Only buildings of 106 rows or more get a mast, ten rows tall with a red light on top.
        if (bh > 105) {
            const int ax = x + bw / 2;
            draw_line(c, {double(ax), double(top)}, {double(ax), double(top - 10)}, 1.0,
                      RAMP_GREY + 6);
            c.set(ax, top - 11, RAMP_RED + 14);
        }
        x += bw;
    }
    return c;
}

Canvas desert_scene() {
    constexpr int W = 224;
    constexpr int H = 140;
    Canvas c(W, H);
    const std::vector<int> sky = {RAMP_SKY + 7,  RAMP_SKY + 9,   RAMP_SKY + 11,
                                  RAMP_SKY + 13, RAMP_SAND + 14, RAMP_SAND + 15};
    paint(c, [&](int x, int y) { return blend(sky, y / 80.0, x, y, 0.4); });
    fill_disc(c, 186, 26, 11, RAMP_GOLD + 15);
    // Pyramid: a lit face and a shaded face.
    fill_polygon(c, {{60, 48}, {20, 88}, {60, 88}},
                 [](int x, int y) { return shade(RAMP_SAND, 0.85, x, y); });
    // Shares the edge at x = 60 with the lit face. Pixel centres lie at halves, so none falls on
    // the edge and the faces neither overlap nor leave a seam.
    fill_polygon(c, {{60, 48}, {60, 88}, {112, 88}},
                 [](int x, int y) { return shade(RAMP_SAND, 0.45, x, y); });
    // Three rows of dunes, far to near.
    for (int layer = 0; layer < 3; ++layer) {
        // Nearer rows sit lower (76, 95, 114), swing higher (7, 10, 13) and have longer waves. The
        // far ridge never drops below row 86, so it hides the pyramid's foot at row 88.
        const double base = 76 + layer * 19;
        const double amp = 7 + layer * 3;
        const double freq = 0.035 - layer * 0.007;
        auto ridge = [&](double x) {
            return base + amp * std::sin(x * freq + layer * 1.7) +
                   amp * 0.4 * std::sin(x * freq * 2.3 + layer);
        };
        paint(c, [&](int x, int y) {
            const double top = ridge(x);
            if (y < top) {
                return -1;
            }
            const double slope = ridge(x + 1) - ridge(x - 1);
            // Ground falling to the right is lighter; shade is lost with depth below the ridge and
            // by 0.05 for each nearer row.
            const double t = 0.62 + slope * 0.45 - (y - top) / 90.0 - layer * 0.05;
            return shade(RAMP_SAND, t, x, y);
        });
    }
    // Cacti: a trunk and two arms.
    for (const double cx : {140.0, 200.0}) {
        const double foot = 112 + (cx > 180 ? 14 : 0);
        const int green = RAMP_GREEN + 6;
        draw_line(c, {cx, foot}, {cx, foot - 30}, 6, green);
        // The arms start three pixels from the middle, at the edge of the six-pixel trunk, so they
        // join it without a gap.
        draw_line(c, {cx - 3, foot - 14}, {cx - 10, foot - 14}, 4, green);
        draw_line(c, {cx - 10, foot - 14}, {cx - 10, foot - 24}, 4, green);
        draw_line(c, {cx + 3, foot - 18}, {cx + 9, foot - 18}, 4, green);
        draw_line(c, {cx + 9, foot - 18}, {cx + 9, foot - 27}, 4, green);
        // Drawn last, so the thin highlight stays on top of the trunk.
        draw_line(c, {cx - 1, foot - 2}, {cx - 1, foot - 29}, 1.2, RAMP_GREEN + 10);
    }
    return c;
}

Canvas underwater_scene(int f, int frames) {
    constexpr int W = 240;
    constexpr int H = 150;
    Canvas c(W, H);
    // One full turn over all frames, so movement driven by phase alone joins up when the sequence
    // repeats. frames must not be zero.
    const double phase = TAU * f / frames;
    paint(c, [&](int x, int y) {
        // The slanting light rays weaken with depth and are gone from row 90 down.
        const double ray = std::sin((x + y * 0.5) * 0.09 + phase) * std::max(0.0, 1 - y / 90.0);
        return band(RAMP_BLUE, 0.62 - y / 260.0 + 0.1 * ray);
    });
    // Sandy floor with ripples.
    paint(c, [&](int x, int y) {
        const double top = 132 + 3 * std::sin(x * 0.05);
        if (y < top) {
            return -1;
        }
        return band(RAMP_SAND, 0.5 + 0.2 * std::sin(x * 0.4 + y));
    });
    // Weed.
    Rng rng{99};
    for (int i = 0; i < 9; ++i) {
        const double bx = 10 + i * 26 + rng.unit() * 10;
        const double height = 40 + rng.unit() * 50;
        const int col = (i % 2 == 0) ? RAMP_GREEN + 7 : RAMP_FOREST + 9;
        Pt prev{bx, 134};
        for (int s = 1; s <= 12; ++s) {
            const double y = 134 - height * s / 12;
            // The factor s / 12 holds the root still and lets the tip swing by up to 5 pixels.
            const double sway = 5 * std::sin(phase + s * 0.5 + i) * s / 12;
            const Pt next{bx + sway, y};
            // Stalks taper from 3.05 at the bottom piece to 1.4 at the tip.
            draw_line(c, prev, next, 3.2 - s * 0.15, col);
            prev = next;
        }
    }
    // Fish swimming right, wrapping around.
    for (int i = 0; i < 3; ++i) {
        // The centre runs from -10 to just under 250, so the fish's oval body, 8 pixels either
        // side, is out of sight when it wraps.
        const double fx = std::fmod(30 + i * 80 + f * (W / double(frames)), double(W + 20)) - 10;
        const double fy = 40 + i * 25;
        fill_polygon(c, {{fx - 7, fy}, {fx - 13, fy - 4}, {fx - 13, fy + 4}}, RAMP_ORANGE + 9);
        fill_ellipse(c, fx, fy, 8, 4, [](int x, int y, double nx, double ny) {
            return shade(RAMP_ORANGE, 0.4 + 0.6 * sphere_light(nx, ny), x, y);
        });
        c.set(static_cast<int>(fx + 4), static_cast<int>(fy - 1), RAMP_GREY + 1);
    }
    // Bubbles rising.
    for (int i = 0; i < 14; ++i) {
        // hash_unit gives bubble i the same column, speed and size in every frame without a
        // generator to keep in step.
        const double bx = 15 + hash_unit(i, 1, 3) * 210 + 3 * std::sin(phase + i);
        const double speed = 1 + hash_unit(i, 2, 3) * 2;
        const double by =
            std::fmod(hash_unit(i, 3, 3) * H + H - f * speed * (H / double(frames)), double(H));
        const double r = 1.5 + hash_unit(i, 4, 3) * 2.5;
        fill_ellipse(c, bx, by, r, r, [](int, int, double nx, double ny) {
            const double d = nx * nx + ny * ny;
            // Beyond about 74% of the radius lies the rim; inside it only a spot at the upper left
            // is drawn, and the water shows through the rest.
            if (d > 0.55) {
                return RAMP_SKY + 12;
            }
            return (nx < -0.1 && ny < -0.1) ? RAMP_GREY + 15 : -1;
        });
    }
    return c;
}

Canvas mandala() {
    constexpr int S = 190;
    Canvas c(S, S);
    const std::array<int, 8> ramps = {RAMP_PURPLE, RAMP_PINK, RAMP_GOLD, RAMP_ORANGE,
                                      RAMP_RED,    RAMP_BLUE, RAMP_SKY,  RAMP_GREEN};
    paint(c, [&](int x, int y) {
        const double dx = x + 0.5 - S / 2.0;
        const double dy = y + 0.5 - S / 2.0;
        const double r = std::hypot(dx, dy);
        // Leaves the corners outside the circle clear.
        if (r > S / 2.0 - 1) {
            return -1;
        }
        const double a = std::atan2(dy, dx);
        // Rings are 11.5 pixels wide and numbered 0 to 8; with eight ramps the outermost ring uses
        // the first one again.
        const int ring = static_cast<int>(r / 11.5);
        // Cycles through 6, 8, 10 and 12. A whole number is needed for the pattern to meet itself
        // where atan2 jumps from pi to -pi.
        const int petals = 6 + 2 * (ring % 4);
        const double p = std::cos(petals * a + ring * 0.6);
        const double within = std::fmod(r, 11.5) / 11.5;
        // Highest halfway across the ring and 1.1 lower at its borders, which rounds the petals
        // off. A petal's axis still gives -0.1 at the border, above the -0.4 limit, so it spans
        // the ring.
        const double petal = p - std::abs(within - 0.5) * 2.2;
        if (petal > -0.4) {
            return band(ramps[static_cast<std::size_t>(ring) % ramps.size()], 0.45 + 0.5 * petal);
        }
        return band(RAMP_PURPLE, 0.1 + 0.15 * within);
    });
    return c;
}

Canvas aurora_panorama() {
    constexpr int W = 620;
    constexpr int H = 440;
    constexpr int LAKE = 330;
    Canvas c(W, H);
    paint(c, [&](int, int y) { return band(RAMP_BLUE, 0.02 + 0.4 * y / double(LAKE)); });
    Rng rng{2024};
    for (int i = 0; i < 320; ++i) {
        c.set(rng.below(W), rng.below(280), RAMP_GREY + 9 + rng.below(7));
    }
    paint(c, [&](int x, int y) {
        // Rounds x down to a multiple of four, so the curtain is made of strips four pixels wide,
        // each with one edge and one glow.
        const int col = x / 4 * 4;
        // The curtain's lower edge waves across the sky; its brightness varies by column.
        const double edge = 190 + 45 * std::sin(col * 0.009 + 0.7) + 20 * std::sin(col * 0.031);
        const double glow = value_noise(col, 0, 22, 500) * 0.7 + value_noise(col, 0, 7, 501) * 0.5;
        const double above = edge - y;
        if (above < 0 || glow < 0.45) {
            return -1;
        }
        const double height = 60 + 90 * glow;
        // Fades to zero at the curtain's top and is negative above it, which the next test drops.
        // With glow 0.8 the height is 132 and t falls from 0.8 at the lower edge to 0.4 halfway
        // up.
        const double t = (glow - 0.3) * (1 - above / height) * 1.6;
        if (t < 0.08) {
            return -1;
        }
        return above > height * 0.65 ? band(RAMP_PURPLE, 0.25 + 0.5 * t)
                                     : band(RAMP_GREEN, 0.2 + 0.8 * t);
    });
    auto ridge = [](double x) {
        // Taking abs of the sine gives broad, rounded heights with sharp notches between them. The
        // row stays between 185 and 300, so the mountains always rise above the lake at 330.
        return 270 - 55 * std::abs(std::sin(x * 0.009 + 0.4)) - 22 * std::sin(x * 0.027 + 1) -
               8 * std::sin(x * 0.083);
    };
    paint(c, [&](int x, int y) {
        const double top = ridge(x);
        if (y < top || y >= LAKE) {
            return -1;
        }
        const double slope = ridge(x + 2) - ridge(x - 2);
        const double snow = 10 + 4 * std::sin(x * 0.2);
        if (y < top + snow) {
            // Snow on ground falling to the right is white, and the other side takes a blue shade.
            return slope > 0 ? RAMP_GREY + 15 : RAMP_SKY + 9;
        }
        return band(RAMP_STONE, std::clamp(0.3 + slope * 0.05, 0.1, 0.6) - (y - top) / 400.0);
    });
    paint(c, [&](int x, int y) {
        if (y < LAKE) {
            return -1;
        }
        // Two crossing waves cancel along winding curves; a sum this near zero marks thin cracks
        // in the ice.
        const double crack =
            std::abs(std::sin(x * 0.05 + y * 0.31) + std::sin(x * 0.013 - y * 0.2));
        if (crack < 0.03) {
            return RAMP_GREY + 14;
        }
        return band(RAMP_SKY, 0.55 - (y - LAKE) / 300.0 + 0.1 * std::sin(y * 0.15));
    });
    return c;
}

Canvas palette_chart() {
    constexpr int CELL = 9;
    // Sixteen cells of nine pixels plus one closing grid line make 145 pixels each way.
    Canvas c(16 * CELL + 1, 16 * CELL + 1);
    paint(c, [&](int x, int y) {
        const int cx = x / CELL;
        const int cy = y / CELL;
        if (x % CELL == 0 || y % CELL == 0 || cx > 15 || cy > 15) {
            return 0;
        }
        // The row gives the upper four bits of the index and the column the lower four. The last
        // cell works out as 255, the CLEAR value, so it stays empty.
        return cy * 16 + cx;
    });
    return c;
}

Canvas ramp_bars() {
    Canvas c(192, 16 * 7);
    paint(c, [](int x, int y) {
        const int bar = y / 7;
        // The seventh row of each bar stays clear as a gap.
        if (y % 7 == 6) {
            return -1;
        }
        const int step = x / 12;
        if (bar == 15) {
            return step < HUE_COUNT ? hue(step) : -1;
        }
        // Bars 0 to 14 show the ramps in index order, 12 pixels a shade. Bar 15 holds the hues and
        // leaves its sixteenth step clear, as there are only fifteen.
        return bar * 16 + step;
    });
    return c;
}

// Returns seven rows of five characters, where '1' is ink. The tables are static, so the pointer
// outlives the call. It is never null: a character without a case of its own gets the L.
const std::array<const char*, 7>* title_glyph(char ch) {
    static const std::array<const char*, 7> M = {"10001", "11011", "10101", "10101",
                                                 "10001", "10001", "10001"};
    static const std::array<const char*, 7> O = {"01110", "10001", "10001", "10001",
                                                 "10001", "10001", "01110"};
    static const std::array<const char*, 7> R = {"11110", "10001", "10001", "11110",
                                                 "10100", "10010", "10001"};
    static const std::array<const char*, 7> V = {"10001", "10001", "10001", "10001",
                                                 "01010", "01010", "00100"};
    static const std::array<const char*, 7> E = {"11111", "10000", "10000", "11110",
                                                 "10000", "10000", "11111"};
    static const std::array<const char*, 7> L = {"10000", "10000", "10000", "10000",
                                                 "10000", "10000", "11111"};
    switch (ch) {
    case 'M':
        return &M;
    case 'O':
        return &O;
    case 'R':
        return &R;
    case 'V':
        return &V;
    case 'E':
        return &E;
    default:
        return &L;
    }
}

Canvas title_logo(int f, int frames) {
    constexpr int CELL = 6;
    constexpr char WORD[] = "MORVEL";
    constexpr int LETTERS = 6;
    // Letters are five cells wide on a pitch of six, so the sixth column is the space between
    // them.
    Canvas mask(LETTERS * 6 * CELL, 7 * CELL);
    for (int l = 0; l < LETTERS; ++l) {
        const auto& glyph = *title_glyph(WORD[l]);
        for (int gy = 0; gy < 7; ++gy) {
            for (int gx = 0; gx < 5; ++gx) {
                if (glyph[static_cast<std::size_t>(gy)][gx] != '1') {
                    continue;
                }
                for (int y = 0; y < CELL; ++y) {
                    for (int x = 0; x < CELL; ++x) {
                        mask.set((l * 6 + gx) * CELL + x, gy * CELL + y, 1);
                    }
                }
            }
        }
    }
    // Outside the mask get returns CLEAR, not 1, so the shadow and edge tests can look past the
    // border without bounds checks.
    auto on = [&](int x, int y) { return mask.get(x, y) == 1; };
    // The three extra pixels make room for the shadow, which lies three to the right and three
    // down.
    Canvas c(mask.w + 3, mask.h + 3);
    paint(c, [&](int x, int y) { return on(x - 3, y - 3) ? RAMP_BROWN + 2 : -1; });
    // Runs from -40 in the first frame to 259 in the last, so the slanted gleam starts and ends
    // clear of the letters.
    const double sweep = -40 + (c.w + 80) * f / double(frames - 1);
    paint(c, [&](int x, int y) {
        if (!on(x, y)) {
            return -1;
        }
        const double d = std::abs(x - sweep + y * 0.6);
        if (d < 9) {
            return d < 4 ? RAMP_GREY + 15 : RAMP_GOLD + 15;
        }
        // Upper and left edges are bright, lower and right ones dark, giving a raised look. This
        // test comes first, so a pixel on both kinds of edge is bright.
        if (!on(x, y - 1) || !on(x - 1, y)) {
            return RAMP_GOLD + 15;
        }
        if (!on(x, y + 1) || !on(x + 1, y)) {
            return RAMP_GOLD + 5;
        }
        return band(RAMP_GOLD, 0.95 - y / 70.0);
    });
    return c;
}

} // namespace demo
