/*
 * Draws small item pictures by layering lines, polygons, ellipses and discs on a 24 x 24 canvas.
 * Later strokes cover earlier ones, so the drawers work from back to front and the order of their
 * calls matters. Colours are a ramp's base plus a shade step, or come from shade() with a level
 * that varies over the shape; colour functions return -1 where a shape has no pixel of its own.
 * icon_defs() pairs drawers with names and ramps, and icon_canvas() runs one drawer and outlines
 * the result.
 */
#include "writer/demo/icons.h"

#include <cmath>

namespace demo {

// The blade and its thin highlight both lie on x + y = 24, and the guard crosses that line at a
// right angle. The highlight must follow the wide blade stroke or be covered by it.
void icon_sword(Canvas& c, int ramp) {
    draw_line(c, {7, 17}, {20, 4}, 3.2, ramp + 12);
    draw_line(c, {8, 16}, {20, 4}, 1.0, ramp + 15);
    draw_line(c, {4, 13}, {11, 20}, 2.4, RAMP_GOLD + 11);
    draw_line(c, {6, 18}, {3, 21}, 2.2, RAMP_BROWN + 7);
    fill_disc(c, 2.5, 21.5, 1.6, RAMP_GOLD + 13);
}

void icon_axe(Canvas& c, int) {
    draw_line(c, {5, 21}, {17, 4}, 2.4, RAMP_BROWN + 8);
    fill_polygon(c, {{13, 4}, {21, 2}, {22, 12}, {16, 10}},
                 [](int x, int y) { return shade(RAMP_STONE, 0.5 + (22 - x) * 0.04, x, y); });
    draw_line(c, {21, 2}, {22, 12}, 1.2, RAMP_STONE + 15);
}

void icon_bow(Canvas& c, int) {
    // Sixteen straight chords stand in for an arc of radius 11 about (6, 12), from -1.2 to 1.2
    // radians. Chord i ends at the angle where chord i + 1 starts, so no gaps open.
    for (int i = 0; i < 16; ++i) {
        const double a0 = -1.2 + 2.4 * i / 16;
        const double a1 = -1.2 + 2.4 * (i + 1) / 16;
        draw_line(c, {6 + 11 * std::cos(a0), 12 + 11 * std::sin(a0)},
                  {6 + 11 * std::cos(a1), 12 + 11 * std::sin(a1)}, 2.2, RAMP_BROWN + 9);
    }
    // The string joins the arc's two end angles; both give x of about 10, so it is vertical.
    draw_line(c, {6 + 11 * std::cos(-1.2), 12 + 11 * std::sin(-1.2)},
              {6 + 11 * std::cos(1.2), 12 + 11 * std::sin(1.2)}, 1.2, RAMP_GREY + 13);
}

void icon_arrow(Canvas& c, int) {
    draw_line(c, {3, 21}, {18, 6}, 1.4, RAMP_BROWN + 10);
    fill_polygon(c, {{22, 2}, {15, 5}, {19, 9}}, RAMP_STONE + 12);
    fill_polygon(c, {{3, 21}, {2, 15}, {6, 18}}, RAMP_RED + 10);
    fill_polygon(c, {{3, 21}, {9, 22}, {6, 18}}, RAMP_RED + 8);
}

void icon_shield(Canvas& c, int ramp) {
    const std::vector<Pt> outer = {{3, 3}, {21, 3}, {21, 12}, {12, 22}, {3, 12}};
    fill_polygon(c, outer, RAMP_GOLD + 11);
    // Inset by two pixels at the top and sides, so the gold shape beneath stays visible as a rim.
    fill_polygon(c, {{5, 5}, {19, 5}, {19, 12}, {12, 19.5}, {5, 12}},
                 [&](int x, int y) { return shade(ramp, 0.8 - y * 0.025, x, y); });
    draw_line(c, {12, 6}, {12, 18}, 2, RAMP_GOLD + 13);
    draw_line(c, {6, 10}, {18, 10}, 2, RAMP_GOLD + 13);
}

void icon_helmet(Canvas& c, int) {
    fill_ellipse(c, 12, 13, 9, 9, [](int x, int y, double nx, double ny) {
        // Cuts the ball off below ny = 0.55, about y = 18; the brim drawn next spans y 17 to 20
        // and hides the cut.
        return ny > 0.55 ? -1 : shade(RAMP_STONE, 0.2 + 0.8 * sphere_light(nx, ny), x, y);
    });
    fill_polygon(c, {{2, 17}, {22, 17}, {20, 20}, {4, 20}}, RAMP_STONE + 6);
    draw_line(c, {7, 14}, {17, 14}, 1.5, RAMP_GREY + 1);
    draw_line(c, {12, 4}, {12, 1}, 2, RAMP_RED + 10);
}

void icon_crown(Canvas& c, int) {
    fill_polygon(c, {{3, 19}, {3, 8}, {7.5, 13}, {12, 5}, {16.5, 13}, {21, 8}, {21, 19}},
                 [](int x, int y) { return shade(RAMP_GOLD, 0.95 - y * 0.02, x, y); });
    draw_line(c, {3, 17}, {21, 17}, 2, RAMP_GOLD + 7);
    fill_disc(c, 12, 13, 1.8, RAMP_RED + 11);
    fill_disc(c, 7, 16, 1.2, RAMP_BLUE + 12);
    fill_disc(c, 17, 16, 1.2, RAMP_GREEN + 12);
}

void icon_ring(Canvas& c, int) {
    fill_ellipse(c, 12, 14, 8, 7, [](int x, int y, double nx, double ny) {
        // nx and ny are offsets from the centre in units of the radii, so r is 1 at the rim in
        // every direction, and r < 0.65 leaves a hole of the same oval form.
        const double r = std::hypot(nx, ny);
        return r < 0.65 ? -1 : shade(RAMP_GOLD, 0.3 + 0.7 * sphere_light(nx, ny), x, y);
    });
    fill_polygon(c, {{12, 2}, {16, 6}, {12, 9}, {8, 6}}, RAMP_SKY + 14);
}

void icon_amulet(Canvas& c, int) {
    // The chain is the upper half of an ellipse in ten chords: cosine takes x from 4 to 20 while
    // sine lifts y from 11 to 2 and back.
    for (int i = 0; i < 10; ++i) {
        const double a0 = PI * i / 10;
        const double a1 = PI * (i + 1) / 10;
        draw_line(c, {12 - 8 * std::cos(a0), 11 - 9 * std::sin(a0)},
                  {12 - 8 * std::cos(a1), 11 - 9 * std::sin(a1)}, 1.0, RAMP_GOLD + 12);
    }
    fill_ellipse(c, 12, 16, 5.5, 6, [](int x, int y, double nx, double ny) {
        return std::hypot(nx, ny) > 0.75
                   ? RAMP_GOLD + 10
                   : shade(RAMP_PURPLE, 0.3 + 0.7 * sphere_light(nx, ny), x, y);
    });
}

void icon_key(Canvas& c, int) {
    fill_ellipse(c, 7, 8, 5, 5, [](int x, int y, double nx, double ny) {
        return std::hypot(nx, ny) < 0.5 ? -1
                                        : shade(RAMP_GOLD, 0.4 + 0.6 * sphere_light(nx, ny), x, y);
    });
    draw_line(c, {10, 11}, {20, 21}, 2.4, RAMP_GOLD + 11);
    draw_line(c, {16, 17}, {19, 14}, 2, RAMP_GOLD + 10);
    draw_line(c, {18.5, 19.5}, {21, 17}, 2, RAMP_GOLD + 10);
}

void icon_lock(Canvas& c, int) {
    // Built like the amulet's chain, with radii 6 and 7, so the shackle ends at y = 11, the top
    // edge of the body drawn over it.
    for (int i = 0; i < 10; ++i) {
        const double a0 = PI * i / 10;
        const double a1 = PI * (i + 1) / 10;
        draw_line(c, {12 - 6 * std::cos(a0), 11 - 7 * std::sin(a0)},
                  {12 - 6 * std::cos(a1), 11 - 7 * std::sin(a1)}, 2.2, RAMP_STONE + 11);
    }
    fill_polygon(c, {{4, 11}, {20, 11}, {20, 22}, {4, 22}},
                 [](int x, int y) { return shade(RAMP_GOLD, 0.9 - y * 0.02, x, y); });
    fill_disc(c, 12, 15, 1.8, RAMP_GREY + 1);
    draw_line(c, {12, 15}, {12, 19}, 1.2, RAMP_GREY + 1);
}

void icon_coins(Canvas& c, int) {
    // Stacks from the bottom up, so each coin overlaps the one below; centres rise from y = 19 to
    // 9.4. The darker ellipse 1.5 lower is mostly covered by the face, and what remains reads as
    // the coin's edge.
    for (int i = 0; i < 4; ++i) {
        const double y = 19 - i * 3.2;
        const double x = 11 + (i % 2);
        fill_ellipse(c, x, y + 1.5, 8, 3, [](int, int, double, double) { return RAMP_GOLD + 6; });
        fill_ellipse(c, x, y, 8, 3, [](int px, int py, double nx, double) {
            return shade(RAMP_GOLD, 0.8 - nx * 0.2, px, py);
        });
    }
}

void icon_gem(Canvas& c, int ramp) {
    const std::vector<Pt> gem = {{4, 9}, {8, 4}, {16, 4}, {20, 9}, {12, 21}};
    fill_polygon(c, gem, [&](int x, int y) {
        // Above y = 9 lie three flat facets split at x = 10 and x = 14. Below, the left half is
        // lighter than the right: at y = 15 the levels are 0.52 and 0.33.
        if (y < 9) {
            return x < 10 ? ramp + 14 : (x < 14 ? ramp + 12 : ramp + 10);
        }
        return x < 12 ? shade(ramp, 0.7 - (y - 9) * 0.03, x, y)
                      : shade(ramp, 0.45 - (y - 9) * 0.02, x, y);
    });
    c.set(8, 6, RAMP_GREY + 15);
}

void icon_potion(Canvas& c, int ramp) {
    fill_ellipse(c, 12, 15, 8, 7.5, [&](int x, int y, double nx, double ny) {
        // Above ny = -0.25, about y = 13, the flask shows a glass colour instead of liquid; this
        // is the fill line.
        if (ny < -0.25) {
            return shade(RAMP_SKY, 0.85, x, y);
        }
        return shade(ramp, 0.3 + 0.7 * sphere_light(nx, ny), x, y);
    });
    fill_polygon(c, {{9.5, 3}, {14.5, 3}, {14.5, 9}, {9.5, 9}}, RAMP_SKY + 13);
    fill_polygon(c, {{9, 1}, {15, 1}, {15, 4}, {9, 4}}, RAMP_BROWN + 8);
    draw_line(c, {7, 13}, {8, 11}, 1.2, RAMP_GREY + 15);
}

void icon_scroll(Canvas& c, int) {
    fill_polygon(c, {{5, 4}, {19, 4}, {19, 20}, {5, 20}},
                 [](int x, int y) { return shade(RAMP_SAND, 0.85 - x * 0.01, x, y); });
    // The rolled ends cover the sheet's top and bottom edges. Their level drops from 0.85 at the
    // upper rim to 0.25 at the lower, so they look round.
    for (const double y : {3.0, 21.0}) {
        fill_ellipse(c, 12, y, 9, 2, [](int px, int py, double, double ny) {
            return shade(RAMP_SAND, 0.55 - ny * 0.3, px, py);
        });
    }
    for (int i = 0; i < 5; ++i) {
        draw_line(c, {8, 7.5 + i * 2.5}, {i == 4 ? 12.0 : 16.0, 7.5 + i * 2.5}, 0.9,
                  RAMP_BROWN + 5);
    }
}

void icon_book(Canvas& c, int ramp) {
    // The pages are the cover's outline moved by (2, 1). The cover goes over them, leaving just a
    // strip at the right and bottom.
    fill_polygon(c, {{5, 5}, {20, 3}, {20, 19}, {5, 21}}, RAMP_GREY + 14);
    fill_polygon(c, {{3, 4}, {18, 2}, {18, 18}, {3, 20}},
                 [&](int x, int y) { return shade(ramp, 0.7 - x * 0.015, x, y); });
    draw_line(c, {4, 4}, {4, 20}, 1.5, ramp + 4);
    fill_polygon(c, {{8, 8}, {14, 7}, {14, 11}, {8, 12}}, RAMP_GOLD + 12);
}

void icon_map(Canvas& c, int) {
    fill_polygon(c, {{2, 5}, {8, 3}, {15, 5}, {22, 3}, {22, 19}, {15, 21}, {8, 19}, {2, 21}},
                 [](int x, int y) {
                     // The folds at x = 8 and 15 match corners of the outline, and the middle
                     // panel is darker, so the sheet seems creased.
                     const int fold = (x < 8) ? 0 : (x < 15 ? 1 : 2);
                     return shade(RAMP_SAND, fold == 1 ? 0.65 : 0.85, x, y);
                 });
    for (int i = 0; i < 6; ++i) {
        c.set(5 + i * 2, 15 - (i % 3), RAMP_RED + 8);
    }
    draw_line(c, {16, 8}, {19, 11}, 1.2, RAMP_RED + 11);
    draw_line(c, {19, 8}, {16, 11}, 1.2, RAMP_RED + 11);
}

void icon_chest(Canvas& c, int) {
    fill_polygon(c, {{2, 10}, {22, 10}, {22, 21}, {2, 21}}, [](int x, int y) {
        // Each row whose y divides by 4, here 12, 16 and 20, drops from 0.55 to 0.45 and looks
        // like a gap between planks.
        return shade(RAMP_BROWN, 0.55 + (y % 4 == 0 ? -0.1 : 0), x, y);
    });
    fill_ellipse(c, 12, 10, 10, 6, [](int x, int y, double, double ny) {
        return ny > 0 ? -1 : shade(RAMP_BROWN, 0.75 + ny * 0.2, x, y);
    });
    draw_line(c, {2, 11}, {22, 11}, 1.6, RAMP_GOLD + 10);
    draw_line(c, {6, 5}, {6, 21}, 1.6, RAMP_GOLD + 10);
    draw_line(c, {18, 5}, {18, 21}, 1.6, RAMP_GOLD + 10);
    fill_polygon(c, {{10, 10}, {14, 10}, {14, 15}, {10, 15}}, RAMP_GOLD + 13);
}

void icon_bag(Canvas& c, int) {
    fill_ellipse(c, 12, 15, 9, 7.5, [](int x, int y, double nx, double ny) {
        return shade(RAMP_BROWN, 0.3 + 0.7 * sphere_light(nx, ny), x, y);
    });
    fill_polygon(c, {{8, 3}, {16, 3}, {14, 8}, {10, 8}}, RAMP_BROWN + 8);
    draw_line(c, {9, 8}, {15, 8}, 1.5, RAMP_GOLD + 12);
    fill_disc(c, 12, 16, 2.5, RAMP_GOLD + 11);
}

void icon_bell(Canvas& c, int) {
    fill_polygon(c, {{8, 6}, {16, 6}, {18, 16}, {21, 19}, {3, 19}, {6, 16}}, [](int x, int y) {
        // Brightest at x = 10, left of the middle, and 0.06 lower per column away from it, so x =
        // 20 gets 0.35.
        return shade(RAMP_GOLD, 0.95 - std::abs(x - 10) * 0.06, x, y);
    });
    fill_ellipse(c, 12, 6, 4, 3, [](int, int, double, double) { return RAMP_GOLD + 12; });
    fill_disc(c, 12, 20.5, 2, RAMP_BROWN + 6);
    draw_line(c, {12, 3}, {12, 1}, 1.5, RAMP_GOLD + 8);
}

void icon_hourglass(Canvas& c, int) {
    fill_polygon(c, {{5, 3}, {19, 3}, {12, 12}}, RAMP_SKY + 14);
    fill_polygon(c, {{12, 12}, {19, 21}, {5, 21}}, RAMP_SKY + 14);
    // The sand has to follow the glass it lies in. Starting at y = 7, below the rim at y = 3, it
    // leaves the upper half partly empty.
    fill_polygon(c, {{8, 7}, {16, 7}, {12, 12}}, RAMP_SAND + 11);
    fill_polygon(c, {{12, 14}, {17, 21}, {7, 21}}, RAMP_SAND + 12);
    draw_line(c, {3, 2}, {21, 2}, 2, RAMP_BROWN + 7);
    draw_line(c, {3, 22}, {21, 22}, 2, RAMP_BROWN + 7);
}

void icon_skull(Canvas& c, int) {
    fill_ellipse(c, 12, 10, 8.5, 8, [](int x, int y, double nx, double ny) {
        return shade(RAMP_GREY, 0.55 + 0.45 * sphere_light(nx, ny), x, y);
    });
    fill_polygon(c, {{7, 15}, {17, 15}, {16, 21}, {8, 21}}, RAMP_GREY + 12);
    fill_disc(c, 8.5, 10, 2.3, RAMP_GREY + 1);
    fill_disc(c, 15.5, 10, 2.3, RAMP_GREY + 1);
    fill_polygon(c, {{12, 13}, {13.5, 16}, {10.5, 16}}, RAMP_GREY + 2);
    for (const int x : {10, 12, 14}) {
        draw_line(c, {double(x), 18}, {double(x), 21}, 0.8, RAMP_GREY + 4);
    }
}

void icon_bone(Canvas& c, int) {
    draw_line(c, {6, 18}, {18, 6}, 3, RAMP_GREY + 14);
    for (const Pt& p : {Pt{4, 17}, Pt{7, 20}, Pt{17, 4}, Pt{20, 7}}) {
        fill_disc(c, p.x, p.y, 2.4, RAMP_GREY + 13);
    }
}

void icon_heart(Canvas& c, int) {
    paint(c, [](int x, int y) {
        // Tests the pixel's centre, not its corner, so the shape stays even about x = 12.
        const double px = x + 0.5;
        const double py = y + 0.5;
        const bool lobe =
            std::hypot(px - 7.5, py - 8.5) < 5.5 || std::hypot(px - 16.5, py - 8.5) < 5.5;
        const bool point = in_polygon({{2.3, 10}, {21.7, 10}, {12, 21.5}}, px, py);
        if (!lobe && !point) {
            return -1;
        }
        // The level depends on the distance from (7, 6), in the left lobe: 0.95 there, about 0.14
        // at the tip.
        return shade(RAMP_RED, 0.95 - 0.05 * std::hypot(px - 7, py - 6), x, y);
    });
}

void icon_star(Canvas& c, int) {
    fill_polygon(c, transform(star_points(5, 11, 4.6, 0), {12, 12.5}, 0), [](int x, int y) {
        return shade(RAMP_GOLD, 1.0 - std::hypot(x - 12.0, y - 12.0) / 16, x, y);
    });
}

void icon_moon(Canvas& c, int) {
    paint(c, [](int x, int y) {
        const double a = std::hypot(x + 0.5 - 12, y + 0.5 - 12);
        const double b = std::hypot(x + 0.5 - 16, y + 0.5 - 9);
        // A pixel is lit inside a disc of radius 10 about (12, 12) but outside one of radius 8
        // about (16, 9). Pixel (4, 12) has a = 7.5 and b = 12, so it is lit at level 0.70.
        return a < 10 && b > 8 ? shade(RAMP_GOLD, 0.95 - a / 30, x, y) : -1;
    });
}

void icon_sun(Canvas& c, int) {
    for (int k = 0; k < 8; ++k) {
        const double a = TAU * k / 8;
        draw_line(c, {12 + 7 * std::cos(a), 12 + 7 * std::sin(a)},
                  {12 + 11 * std::cos(a), 12 + 11 * std::sin(a)}, 1.8, RAMP_ORANGE + 12);
    }
    shaded_ball(c, 12, 12, 6, 6, RAMP_GOLD);
}

void icon_cloud(Canvas& c, int) {
    for (const auto& b : std::array<std::array<double, 3>, 4>{
             {{8, 14, 5}, {13, 10, 6}, {17, 14, 5}, {12, 16, 5}}}) {
        fill_ellipse(c, b[0], b[1], b[2], b[2], [](int x, int y, double, double ny) {
            // Clamping ny at 0 keeps the upper half of each puff at 0.95; just the underside
            // darkens, down to 0.65.
            return shade(RAMP_GREY, 0.95 - 0.3 * std::max(0.0, ny), x, y);
        });
    }
}

void icon_lightning(Canvas& c, int) {
    fill_polygon(c, {{14, 1}, {5, 13}, {11, 13}, {8, 23}, {19, 9}, {13, 9}, {17, 1}},
                 RAMP_GOLD + 14);
}

void icon_droplet(Canvas& c, int ramp) {
    paint(c, [&](int x, int y) {
        const double u = x + 0.5 - 12;
        const double v = y + 0.5 - 14;
        const double r = std::hypot(u, v);
        // Joins a disc of radius 7 to a cone above it. The cone's half-width, (v + 13) * 0.55, is
        // 0.8 at v = -11.5 and 6.9 at v = -0.5, nearly the disc's radius, so the sides run
        // smoothly into it.
        const bool body = r < 7 || (v < 0 && std::abs(u) < (v + 13) * 0.55 && v > -12);
        return body ? shade(ramp, 0.85 - 0.04 * (u + v + 7), x, y) : -1;
    });
    draw_line(c, {9, 13}, {9, 16}, 1.2, RAMP_GREY + 15);
}

void icon_leaf(Canvas& c, int ramp) {
    paint(c, [&](int x, int y) {
        // Turns the offset from the centre by 45 degrees: u runs along the leaf from lower left to
        // upper right, v across it. The test below is then a plain ellipse with half-axes 10 and
        // about 4.5, and negative v is the lighter, upper left side.
        const double u = (x + 0.5 - 12) * 0.707 - (y + 0.5 - 12) * 0.707;
        const double v = (x + 0.5 - 12) * 0.707 + (y + 0.5 - 12) * 0.707;
        return (u * u) / 100 + (v * v) / 20 <= 1 ? shade(ramp, v < 0 ? 0.75 : 0.5, x, y) : -1;
    });
    draw_line(c, {4, 20}, {19, 5}, 1.0, ramp + 13);
}

void icon_flower(Canvas& c, int ramp) {
    draw_line(c, {12, 12}, {12, 23}, 1.6, RAMP_GREEN + 7);
    // Petal centres lie 5 pixels from (12, 9) and 5 from their neighbours, so petals of radius 3.6
    // overlap. The gold ball comes last and covers where they meet.
    for (int k = 0; k < 6; ++k) {
        const double a = TAU * k / 6;
        shaded_ball(c, 12 + 5 * std::cos(a), 9 + 5 * std::sin(a), 3.6, 3.6, ramp);
    }
    shaded_ball(c, 12, 9, 3, 3, RAMP_GOLD);
}

void icon_mushroom(Canvas& c, int) {
    fill_polygon(c, {{9, 12}, {15, 12}, {16, 22}, {8, 22}}, RAMP_SAND + 13);
    fill_ellipse(c, 12, 12, 10, 9, [](int x, int y, double nx, double ny) {
        // Keeps the upper half as the cap, its flat edge at y = 12 where the stalk begins.
        if (ny > 0) {
            return -1;
        }
        const bool spot = std::hypot(nx + 0.4, ny + 0.45) < 0.2 ||
                          std::hypot(nx - 0.35, ny + 0.6) < 0.17 ||
                          std::hypot(nx - 0.1, ny + 0.2) < 0.12;
        return spot ? RAMP_GREY + 15 : shade(RAMP_RED, 0.3 + 0.7 * sphere_light(nx, ny), x, y);
    });
}

void icon_apple(Canvas& c, int ramp) {
    shaded_ball(c, 12, 14, 8.5, 8, ramp);
    draw_line(c, {12, 7}, {13, 3}, 1.5, RAMP_BROWN + 5);
    fill_ellipse(c, 16, 4, 3, 1.5, [](int, int, double, double) { return RAMP_GREEN + 9; });
}

void icon_cherries(Canvas& c, int) {
    draw_line(c, {8, 15}, {14, 3}, 1.2, RAMP_GREEN + 6);
    draw_line(c, {17, 16}, {14, 3}, 1.2, RAMP_GREEN + 6);
    shaded_ball(c, 7, 17, 4.5, 4.5, RAMP_RED);
    shaded_ball(c, 17, 18, 4.5, 4.5, RAMP_RED);
}

void icon_bread(Canvas& c, int) {
    fill_ellipse(c, 12, 14, 10, 6.5, [](int x, int y, double nx, double ny) {
        return shade(RAMP_BROWN, 0.45 + 0.6 * sphere_light(nx, ny), x, y);
    });
    for (const double x : {8.0, 12.0, 16.0}) {
        draw_line(c, {x - 1, 11}, {x + 1.5, 14}, 1.0, RAMP_SAND + 12);
    }
}

void icon_cheese(Canvas& c, int) {
    fill_polygon(c, {{2, 18}, {22, 10}, {22, 20}, {2, 20}},
                 [](int x, int y) { return shade(RAMP_GOLD, 0.85 - x * 0.01, x, y); });
    // Holes right through: those rows get several spans.
    for (const auto& h :
         std::array<std::array<double, 3>, 3>{{{16, 16, 1.8}, {9, 18.2, 1.2}, {20, 13, 1.1}}}) {
        // The wedge must already be painted, since CLEAR replaces its colour.
        fill_ellipse(c, h[0], h[1], h[2], h[2], [](int, int, double, double) { return CLEAR; });
    }
}

void icon_fish(Canvas& c, int ramp) {
    fill_polygon(c, {{6, 12}, {1, 6}, {1, 18}}, ramp + 9);
    fill_ellipse(c, 13, 12, 9, 6, [&](int x, int y, double nx, double ny) {
        return shade(ramp, 0.3 + 0.7 * sphere_light(nx, ny), x, y);
    });
    c.set(18, 10, RAMP_GREY + 1);
}

void icon_feather(Canvas& c, int) {
    paint(c, [](int x, int y) {
        // The same turned ellipse as in icon_leaf, but slimmer: half-axes of about 9.5 and 3.5.
        const double u = (x + 0.5 - 12) * 0.707 - (y + 0.5 - 12) * 0.707;
        const double v = (x + 0.5 - 12) * 0.707 + (y + 0.5 - 12) * 0.707;
        return (u * u) / 90 + (v * v) / 12 <= 1 ? shade(RAMP_SKY, v < 0 ? 0.9 : 0.65, x, y) : -1;
    });
    draw_line(c, {3, 22}, {20, 5}, 1.0, RAMP_GREY + 14);
}

void icon_hammer(Canvas& c, int) {
    draw_line(c, {5, 21}, {15, 8}, 2.4, RAMP_BROWN + 9);
    // The head is a 14 x 6 box given about its own centre, then turned and moved to (16, 6). The
    // 0.65 radians fits the handle's lean from the vertical, atan(10 / 13), about 0.66, so change
    // the two together.
    fill_polygon(c, transform({{-7, -3}, {7, -3}, {7, 3}, {-7, 3}}, {16, 6}, 0.65),
                 [](int x, int y) { return shade(RAMP_STONE, 0.4 + (x + y) * 0.015, x, y); });
}

void icon_sickle(Canvas& c, int) {
    draw_line(c, {4, 21}, {16, 7}, 2.2, RAMP_BROWN + 9);
    for (int i = 0; i < 10; ++i) {
        const double a0 = PI * (0.1 + 0.8 * i / 10);
        const double a1 = PI * (0.1 + 0.8 * (i + 1) / 10);
        const Pt c0{14 - 10 * std::cos(a0 - 0.7), 16 - 10 * std::sin(a0 - 0.7)};
        const Pt c1{14 - 10 * std::cos(a1 - 0.7), 16 - 10 * std::sin(a1 - 0.7)};
        // The stroke tapers at both ends: width 1.25 for i = 0 and 9, 2.45 for i = 4 and 5.
        draw_line(c, c0, c1, 2.6 - std::abs(i - 4.5) * 0.3, RAMP_STONE + 12);
    }
}

void icon_candle(Canvas& c, int) {
    fill_polygon(c, {{9, 10}, {15, 10}, {15, 22}, {9, 22}},
                 [](int x, int y) { return shade(RAMP_GREY, x < 12 ? 0.95 : 0.8, x, y); });
    draw_line(c, {12, 10}, {12, 8}, 1, RAMP_GREY + 2);
    fill_ellipse(c, 12, 5, 2.2, 4, [](int, int, double, double ny) {
        return ny > 0.2 ? RAMP_LAVA + 10 : RAMP_LAVA + 15;
    });
}

void icon_lantern(Canvas& c, int) {
    draw_line(c, {12, 1}, {12, 4}, 1.5, RAMP_STONE + 6);
    fill_polygon(c, {{7, 4}, {17, 4}, {18, 7}, {6, 7}}, RAMP_STONE + 8);
    fill_polygon(c, {{7, 7}, {17, 7}, {17, 19}, {7, 19}}, [](int x, int y) {
        // The glow centres on (12, 13): level 1 there, about 0.13 at the corner (7, 7).
        const double d = std::hypot(x - 12.0, y - 13.0);
        return shade(RAMP_GOLD, 1.0 - d / 9, x, y);
    });
    for (const double x : {7.0, 12.0, 17.0}) {
        draw_line(c, {x, 7}, {x, 19}, 1, RAMP_STONE + 5);
    }
    fill_polygon(c, {{6, 19}, {18, 19}, {17, 22}, {7, 22}}, RAMP_STONE + 8);
}

void icon_eye(Canvas& c, int ramp) {
    // White, iris, pupil and glint are stacked in that order; set earlier, the one-pixel glint
    // would be painted over.
    fill_ellipse(c, 12, 12, 10, 6, [](int, int, double, double) { return RAMP_GREY + 15; });
    shaded_ball(c, 12, 12, 4.5, 4.5, ramp);
    fill_disc(c, 12, 12, 1.8, RAMP_GREY + 1);
    c.set(10, 10, RAMP_GREY + 15);
}

void icon_eye_shut(Canvas& c, int) {
    // Uses the same ellipse as icon_eye, so the two frames line up. The lid stops at ny = 0.15,
    // about y = 13, and the dark line covers its lower edge.
    fill_ellipse(c, 12, 12, 10, 6, [](int x, int y, double, double ny) {
        return ny < 0.15 ? shade(RAMP_SKIN, 0.7 + ny * 0.3, x, y) : -1;
    });
    draw_line(c, {2.5, 12.5}, {21.5, 12.5}, 1.2, RAMP_SKIN + 3);
}

// Drawers that take a ramp can appear once per colour, as icon_gem does with four; a 0 goes with a
// drawer that ignores the argument. The list is built on the first call and shared by later ones.
const std::vector<IconDef>& icon_defs() {
    static const std::vector<IconDef> defs = {
        {"sword", icon_sword, RAMP_STONE},
        {"ice sword", icon_sword, RAMP_SKY},
        {"axe", icon_axe, 0},
        {"bow", icon_bow, 0},
        {"arrow", icon_arrow, 0},
        {"blue shield", icon_shield, RAMP_BLUE},
        {"red shield", icon_shield, RAMP_RED},
        {"helmet", icon_helmet, 0},
        {"crown", icon_crown, 0},
        {"ring", icon_ring, 0},
        {"amulet", icon_amulet, 0},
        {"key", icon_key, 0},
        {"lock", icon_lock, 0},
        {"coins", icon_coins, 0},
        {"ruby", icon_gem, RAMP_RED},
        {"emerald", icon_gem, RAMP_GREEN},
        {"sapphire", icon_gem, RAMP_BLUE},
        {"amethyst", icon_gem, RAMP_PURPLE},
        {"red potion", icon_potion, RAMP_RED},
        {"blue potion", icon_potion, RAMP_BLUE},
        {"green potion", icon_potion, RAMP_GREEN},
        {"pink potion", icon_potion, RAMP_PINK},
        {"scroll", icon_scroll, 0},
        {"red book", icon_book, RAMP_RED},
        {"green book", icon_book, RAMP_FOREST},
        {"map", icon_map, 0},
        {"chest", icon_chest, 0},
        {"bag", icon_bag, 0},
        {"bell", icon_bell, 0},
        {"hourglass", icon_hourglass, 0},
        {"skull", icon_skull, 0},
        {"bone", icon_bone, 0},
        {"heart", icon_heart, 0},
        {"star", icon_star, 0},
        {"moon", icon_moon, 0},
        {"sun", icon_sun, 0},
        {"cloud", icon_cloud, 0},
        {"lightning", icon_lightning, 0},
        {"water drop", icon_droplet, RAMP_BLUE},
        {"lava drop", icon_droplet, RAMP_LAVA},
        {"green leaf", icon_leaf, RAMP_GREEN},
        {"autumn leaf", icon_leaf, RAMP_ORANGE},
        {"pink flower", icon_flower, RAMP_PINK},
        {"blue flower", icon_flower, RAMP_SKY},
        {"mushroom", icon_mushroom, 0},
        {"red apple", icon_apple, RAMP_RED},
        {"green apple", icon_apple, RAMP_GREEN},
        {"cherries", icon_cherries, 0},
        {"bread", icon_bread, 0},
        {"cheese", icon_cheese, 0},
        {"blue fish", icon_fish, RAMP_BLUE},
        {"feather", icon_feather, 0},
        {"hammer", icon_hammer, 0},
        {"sickle", icon_sickle, 0},
        {"candle", icon_candle, 0},
        {"lantern", icon_lantern, 0},
    };
    return defs;
}

// Needs a non-null drawer. The outline has to come after the drawing, since it goes around the
// finished shape.
Canvas icon_canvas(void (*draw)(Canvas&, int), int ramp) {
    Canvas c(24, 24);
    draw(c, ramp);
    outline(c, RAMP_GREY + 1);
    return c;
}

} // namespace demo
