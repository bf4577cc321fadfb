/*
 * Each function here builds one looping animation as a vector of Pic, drawing every frame from
 * scratch on its own Canvas, so no state passes between frames or functions. A frame's index
 * becomes an angle, phase or offset that places the shapes, which are painted back to front
 * because later calls cover earlier ones. The finished canvas is then moved into the vector with
 * its hot spot, either through centred() or as x and y counted from the picture's top left corner.
 * Periodic motions divide by the frame count, so the frame after the last would equal frame 0 and
 * is left out.
 */
#include "writer/demo/sprites.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace demo {

std::vector<Pic> spinning_star() {
    std::vector<Pic> out;
    out.reserve(8);
    for (int f = 0; f < 8; ++f) {
        Canvas c(64, 64);
        // Each frame turns the star by 9 degrees. Frame 8 would reach 72 degrees, where the five
        // equal points coincide with frame 0 again.
        const auto star = transform(star_points(5, 29, 12, 0), {32, 32}, TAU / 5 * f / 8);
        fill_polygon(c, star, [](int x, int y) {
            const double d = std::hypot(x + 0.5 - 32, y + 0.5 - 32) / 29;
            // The light depends on canvas position and not on the star's angle, so the upper left
            // half stays brighter while the points turn through it.
            return shade(RAMP_GOLD, 1.0 - 0.7 * d + 0.15 * ((x + y) < 64 ? 1 : -1), x, y);
        });
        outline(c, RAMP_ORANGE + 4);
        out.push_back(centred(std::move(c)));
    }
    return out;
}

std::vector<Pic> pulsing_gem() {
    std::vector<Pic> out;
    out.reserve(6);
    for (int f = 0; f < 6; ++f) {
        Canvas c(48, 48);
        // The scale runs from about 0.66 to 0.98. Frames 1 and 2 share a size, as do 4 and 5, and
        // only the glint tells them apart.
        const double s = 0.82 + 0.18 * std::sin(TAU * f / 6);
        const double glint = TAU * f / 6;
        // Crown (top) and pavilion (bottom) of an octagonal cut, split into facets.
        const std::vector<Pt> outline_pts = {{-20, -6}, {-12, -18}, {12, -18}, {20, -6}, {0, 22}};
        const auto shape = transform(outline_pts, {24, 24}, 0, s);
        fill_polygon(c, shape, [&](int x, int y) {
            // Dividing by s undoes the scaling, so the facet borders at -6, 6 and every 10 units
            // keep their place on the gem at any size.
            const double u = (x + 0.5 - 24) / s;
            const double v = (y + 0.5 - 24) / s;
            int facet = 0;
            if (v < -6) {
                facet = u < -6 ? 0 : (u > 6 ? 2 : 1);
            } else {
                // Below the crown, u from -20 to 20 gives four strips, facets 3 to 6. For example,
                // u = 5 gives 3 + floor(2.5) = 5.
                facet = 3 + static_cast<int>(std::floor((u + 20) / 10));
            }
            // The 1.3 radians between neighbouring facets make them brighten one after another
            // instead of together.
            const double light = 0.45 + 0.4 * std::sin(glint + facet * 1.3);
            return shade(RAMP_PURPLE, light + (v < -6 ? 0.15 : 0), x, y);
        });
        outline(c, RAMP_PURPLE + 2);
        // The highlight's row scales with the gem so that it stays on the crown: at s = 0.82 it is
        // 24 - 11.48, cut to row 12.
        c.set(19, static_cast<int>(24 - 14 * s), RAMP_GREY + 15);
        out.push_back(centred(std::move(c)));
    }
    return out;
}

std::vector<Pic> bouncing_ball() {
    std::vector<Pic> out;
    constexpr int FRAMES = 8;
    for (int f = 0; f < FRAMES; ++f) {
        const double t = std::abs(std::cos(PI * f / FRAMES));
        // This equals 60 times the squared sine: 0 at frame 0, 30 at frame 2, 60 at frame 4, then
        // down again. The ball therefore touches the ground in frame 0 only, which is the squashed
        // one.
        const double lift = 60 * (1 - t * t);
        const bool squash = f == 0;
        const double rx = squash ? 15 : 12;
        const double ry = squash ? 9 : 12;
        const int w = static_cast<int>(2 * rx) + 2;
        const int h = static_cast<int>(2 * ry) + 2;
        Canvas c(w, h);
        fill_ellipse(c, w / 2.0, h / 2.0, rx, ry, [&](int x, int y, double nx, double ny) {
            const double l = sphere_light(nx, ny);
            const bool stripe = std::abs(nx + ny * 0.3) < 0.25;
            return shade(stripe ? RAMP_GOLD : RAMP_RED, 0.15 + 0.85 * l, x, y);
        });
        // The lift goes into the hot spot and not into the canvas, which keeps the pictures small.
        // At frame 4 the canvas is 26 high and the hot spot is at y = 86, 60 pixels below its
        // bottom edge.
        out.push_back({std::move(c), w / 2, h + static_cast<int>(std::lround(lift))});
    }
    return out;
}

std::vector<Pic> flickering_flame() {
    std::vector<Pic> out;
    out.reserve(6);
    for (int f = 0; f < 6; ++f) {
        Canvas c(32, 48);
        paint(c, [&](int x, int y) {
            const double u = (x + 0.5 - 16) / 16;
            // v is the height above the base, near 0 in the bottom row and near 1 at the top.
            const double v = 1 - (y + 0.5) / 48;
            const double width = 0.9 * std::pow(1 - v, 0.7);
            // Both the row offset and the fourth argument change with f, so each frame samples
            // different noise.
            const double n = value_noise(x, y + f * 9, 5, 300 + f) * 0.5 +
                             value_noise(x, y + f * 5, 2.5, 400 + f) * 0.25;
            // Heat falls towards the sides and with height, while the noise roughens the edge. The
            // floor of 0.05 matters in the top row, where the width is only about 0.037 and the
            // division would otherwise overshoot.
            const double heat = 1 - std::abs(u) / std::max(width, 0.05) - v * 0.55 + n - 0.25;
            if (heat < 0.05) {
                return -1;
            }
            return shade(RAMP_LAVA, std::min(1.0, heat * 1.3), x, y);
        });
        out.push_back({std::move(c), 16, 47});
    }
    return out;
}

std::vector<Pic> walking_figure() {
    std::vector<Pic> out;
    constexpr int FRAMES = 8;
    for (int f = 0; f < FRAMES; ++f) {
        Canvas c(40, 64);
        const double p = TAU * f / FRAMES;
        // The absolute sine lifts the body by up to 2 pixels twice per cycle, once for each step.
        // The value is negative because y grows downwards.
        const double bob = std::abs(std::sin(p)) * -2;
        const Pt hip{20, 36 + bob};
        const Pt neck{20, 18 + bob};
        // Angles are measured from straight down and positive ones swing to the right. The second
        // segment starts where the first ends, so a joint cannot come apart.
        auto limb = [&](Pt from, double a1, double a2, double l1, double l2, int col) {
            const Pt mid{from.x + l1 * std::sin(a1), from.y + l1 * std::cos(a1)};
            const Pt end{mid.x + l2 * std::sin(a2), mid.y + l2 * std::cos(a2)};
            draw_line(c, from, mid, 2.6, col);
            draw_line(c, mid, end, 2.4, col);
        };
        for (int side = 0; side < 2; ++side) {
            const double s = side == 0 ? 1 : -1;
            // Side 0 is drawn first in its own shade, so the limbs of side 1, the torso and the
            // head overlap it and read as nearer.
            const int col = side == 0 ? RAMP_SKY + 9 : RAMP_SKY + 14;
            const double thigh = 0.5 * s * std::sin(p);
            // The shin never swings ahead of the thigh, so the knee bends one way only. At frame 0
            // side 0 has its shin at -0.7 while side 1 is straight and carries the body; at frame
            // 4 they swap.
            const double shin = thigh - 0.35 * (1 + s * std::cos(p));
            limb(hip, thigh, std::min(thigh, shin), 13, 13, col);
            // The sign is opposite to the thigh's, so each arm swings against the leg of its own
            // side.
            const double arm = -0.6 * s * std::sin(p);
            limb({neck.x, neck.y + 2}, arm, arm + 0.5, 10, 9, col);
        }
        draw_line(c, hip, neck, 3, RAMP_SKY + 14);
        fill_ellipse(c, 20, 11 + bob, 6, 6.5, [](int x, int y, double nx, double ny) {
            return shade(RAMP_SKIN, 0.3 + 0.7 * sphere_light(nx, ny), x, y);
        });
        out.push_back({std::move(c), 20, 63});
    }
    return out;
}

std::vector<Pic> rotating_compass() {
    std::vector<Pic> out;
    out.reserve(16);
    for (int f = 0; f < 16; ++f) {
        Canvas c(80, 80);
        fill_ellipse(c, 40, 40, 39, 39, [](int, int, double nx, double ny) {
            const double r = std::hypot(nx, ny);
            if (r > 0.88) {
                return band(RAMP_GOLD, 0.35 + 0.5 * sphere_light(nx * 0.9, ny * 0.9));
            }
            return band(RAMP_SAND, 0.9 - 0.3 * r);
        });
        for (int k = 0; k < 16; ++k) {
            const double a = TAU * k / 16;
            // The marks at the four quarter turns start further in and are thicker. All of them
            // end at radius 33, inside the rim, which begins at about 34.
            const double inner = k % 4 == 0 ? 26 : 30;
            draw_line(c, {40 + inner * std::sin(a), 40 - inner * std::cos(a)},
                      {40 + 33 * std::sin(a), 40 - 33 * std::cos(a)}, k % 4 == 0 ? 2 : 1,
                      RAMP_BROWN + 4);
        }
        // One frame is 22.5 degrees, the same as the spacing of the marks, so the needle points at
        // a mark in every frame.
        const double a = TAU * f / 16;
        const auto north = transform({{0, -28}, {5, 0}, {-5, 0}}, {40, 40}, a);
        const auto south = transform({{0, 28}, {5, 0}, {-5, 0}}, {40, 40}, a);
        fill_polygon(c, north, RAMP_RED + 11);
        fill_polygon(c, south, RAMP_GREY + 13);
        // The hub comes last to cover the base edge that the two needle halves share.
        fill_disc(c, 40, 40, 3, RAMP_GOLD + 12);
        out.push_back(centred(std::move(c)));
    }
    return out;
}

std::vector<Pic> rolling_waves() {
    std::vector<Pic> out;
    constexpr int FRAMES = 8;
    for (int f = 0; f < FRAMES; ++f) {
        Canvas c(160, 40);
        const double p = TAU * f / FRAMES;
        paint(c, [&](int x, int y) {
            // Wavelengths of 40 and 20 both divide the width of 160, so strips placed side by side
            // join up. The long wave moves 5 pixels right per frame and the short one 5 pixels
            // left, and both finish whole cycles in 8 frames.
            const double surface =
                16 + 5 * std::sin(TAU * x / 40 - p) + 2 * std::sin(TAU * x / 20 + 2 * p);
            if (y < surface) {
                return -1;
            }
            if (y < surface + 2) {
                return RAMP_GREY + 15;
            }
            return band(RAMP_BLUE, 0.75 - (y - surface) / 30.0);
        });
        out.push_back({std::move(c), 0, 20});
    }
    return out;
}

std::vector<Pic> orbiting_moon() {
    std::vector<Pic> out;
    out.reserve(12);
    for (int f = 0; f < 12; ++f) {
        Canvas c(16, 16);
        const double a = TAU * f / 12;
        // The light direction points from the moon back to the hot spot, so the side facing the
        // planet is lit throughout the orbit.
        const double lx = -std::cos(a);
        const double ly = -std::sin(a);
        fill_ellipse(c, 8, 8, 7.5, 7.5, [&](int x, int y, double nx, double ny) {
            // Clamping to zero keeps the square root valid for edge pixels that fall slightly
            // outside the unit circle.
            const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
            const double l = std::max(0.0, nx * lx + ny * ly + 0.3 * nz);
            return shade(RAMP_STONE, 0.08 + 0.9 * l, x, y);
        });
        // The moon's centre is at (8, 8), and subtracting the orbit offset gives the planet's
        // place. At frame 0 that is (-28, 8), so the moon is drawn 36 pixels to the right of it.
        out.push_back({std::move(c), 8 - static_cast<int>(std::lround(36 * std::cos(a))),
                       8 - static_cast<int>(std::lround(36 * std::sin(a)))});
    }
    return out;
}

std::vector<Pic> windmill() {
    std::vector<Pic> out;
    out.reserve(8);
    for (int f = 0; f < 8; ++f) {
        Canvas c(72, 88);
        fill_polygon(c, {{28, 36}, {44, 36}, {48, 87}, {24, 87}},
                     [](int x, int y) { return shade(RAMP_BROWN, x < 36 ? 0.65 : 0.45, x, y); });
        fill_polygon(c, {{24, 38}, {36, 24}, {48, 38}}, RAMP_RED + 8);
        fill_polygon(c, {{32, 72}, {40, 72}, {40, 87}, {32, 87}}, RAMP_BROWN + 2);
        // Each frame adds 11.25 degrees. After 8 frames every sail stands where the next one
        // began, so a quarter turn is enough for the loop.
        const double a = TAU / 4 * f / 8;
        for (int k = 0; k < 4; ++k) {
            const double b = a + TAU * k / 4;
            const auto sail = transform({{2, -3}, {32, -3}, {32, 5}, {6, 5}}, {36, 34}, b);
            fill_polygon(c, sail, RAMP_SAND + 13);
            // The arm uses the same angle b as the sail and must be drawn after it to stay visible
            // on top.
            draw_line(c, {36, 34}, {36 + 33 * std::cos(b), 34 + 33 * std::sin(b)}, 1.5,
                      RAMP_BROWN + 3);
        }
        fill_disc(c, 36, 34, 2.5, RAMP_GREY + 4);
        out.push_back({std::move(c), 36, 87});
    }
    return out;
}

std::vector<Pic> ticking_clock() {
    std::vector<Pic> out;
    out.reserve(12);
    for (int f = 0; f < 12; ++f) {
        Canvas c(64, 64);
        fill_ellipse(c, 32, 32, 31, 31, [](int x, int y, double nx, double ny) {
            const double r = std::hypot(nx, ny);
            return r > 0.9 ? shade(RAMP_GOLD, 0.3 + 0.6 * sphere_light(nx, ny), x, y)
                           : band(RAMP_GREY, 0.95 - 0.15 * r);
        });
        for (int k = 0; k < 12; ++k) {
            const double a = TAU * k / 12;
            draw_line(c, {32 + 22 * std::sin(a), 32 - 22 * std::cos(a)},
                      {32 + 26 * std::sin(a), 32 - 26 * std::cos(a)}, k % 3 == 0 ? 2.5 : 1.5,
                      RAMP_GREY + 3);
        }
        const double minute = TAU * f / 12;
        // The hour hand starts at 3 and advances a twelfth of an hour mark per frame, reaching 3 +
        // 11/12 in the last one.
        const double hour = TAU * (3 + f / 12.0) / 12;
        draw_line(c, {32, 32}, {32 + 14 * std::sin(hour), 32 - 14 * std::cos(hour)}, 3,
                  RAMP_GREY + 2);
        draw_line(c, {32, 32}, {32 + 22 * std::sin(minute), 32 - 22 * std::cos(minute)}, 2,
                  RAMP_RED + 8);
        fill_disc(c, 32, 32, 2, RAMP_GREY + 1);
        out.push_back(centred(std::move(c)));
    }
    return out;
}

std::vector<Pic> butterfly() {
    std::vector<Pic> out;
    out.reserve(6);
    for (int f = 0; f < 6; ++f) {
        Canvas c(48, 40);
        // Wings are fully open at frame 0 and narrowest, at a quarter of their width, at frame 3.
        const double open = 0.25 + 0.75 * std::abs(std::cos(PI * f / 6));
        for (int side = -1; side <= 1; side += 2) {
            // The centre offset and the radius shrink together, so the inner edge stays at x = 24.
            // At frame 3 the centre is 2.75 pixels out and the radius is also 2.75.
            const double cx = 24 + side * 11 * open;
            fill_ellipse(c, cx, 14, 11 * open, 10, [&](int x, int y, double nx, double ny) {
                const double r = std::hypot(nx, ny);
                if (std::hypot(nx - side * 0.2, ny + 0.1) < 0.3) {
                    return RAMP_GOLD + 13;
                }
                return r > 0.8 ? RAMP_PURPLE + 3 : shade(RAMP_PINK, 0.9 - 0.4 * r, x, y);
            });
            fill_ellipse(c, 24 + side * 8 * open, 28, 7 * open, 7,
                         [&](int x, int y, double nx, double ny) {
                             return std::hypot(nx, ny) > 0.75 ? RAMP_PURPLE + 3
                                                              : shade(RAMP_PURPLE, 0.75, x, y);
                         });
        }
        // The body is painted after the wings to hide the seam where they meet.
        fill_ellipse(c, 24, 21, 2, 13, [](int, int, double, double) { return RAMP_GREY + 2; });
        draw_line(c, {23, 9}, {18, 2}, 1, RAMP_GREY + 2);
        draw_line(c, {25, 9}, {30, 2}, 1, RAMP_GREY + 2);
        out.push_back(centred(std::move(c)));
    }
    return out;
}

std::vector<Pic> swimming_fish() {
    std::vector<Pic> out;
    out.reserve(8);
    for (int f = 0; f < 8; ++f) {
        Canvas c(48, 28);
        const double swing = 5 * std::sin(TAU * f / 8);
        // Only the two outer tips follow the swing; the root and the notch stay still. The body,
        // drawn next, covers the root at x = 12 because its left end is at 11.
        fill_polygon(c, {{12, 14}, {1, 4 + swing}, {4, 14}, {1, 24 + swing}},
                     [](int x, int y) { return shade(RAMP_ORANGE, 0.55, x, y); });
        fill_ellipse(c, 27, 14, 16, 9, [](int x, int y, double nx, double ny) {
            return shade(RAMP_ORANGE, 0.25 + 0.75 * sphere_light(nx, ny), x, y);
        });
        // The fin's base at y = 6 lies just inside the body's upper edge, so no gap shows between
        // them.
        fill_polygon(c, {{22, 6}, {30, 1}, {34, 6}}, RAMP_ORANGE + 10);
        fill_disc(c, 36, 11, 2.2, RAMP_GREY + 15);
        c.set(37, 11, RAMP_GREY + 1);
        out.push_back(centred(std::move(c)));
    }
    return out;
}

std::vector<Pic> flapping_bird() {
    std::vector<Pic> out;
    out.reserve(6);
    for (int f = 0; f < 6; ++f) {
        Canvas c(40, 28);
        const double lift = 10 * std::cos(TAU * f / 6);
        for (int side = -1; side <= 1; side += 2) {
            const Pt tip{20 + side * 19.0, 14 - lift};
            // The elbow moves only 0.4 times as far as the tip, which bends the wing at both ends
            // of the stroke.
            const Pt elbow{20 + side * 9.0, 14 - lift * 0.4 - 2};
            draw_line(c, {20, 15}, elbow, 3, RAMP_GREY + 14);
            draw_line(c, elbow, tip, 2, RAMP_GREY + 11);
            // The dark end lies exactly on the outer wing: 3 of its 10 pixels across and 0.3 of
            // its height. At frame 0 on the right it runs from (36, 5.2) to (39, 4).
            draw_line(c, {tip.x - side * 3.0, tip.y + (elbow.y - tip.y) * 0.3}, tip, 2,
                      RAMP_GREY + 3);
        }
        fill_ellipse(c, 20, 16, 4, 3, [](int, int, double, double) { return RAMP_GREY + 15; });
        c.set(20, 13, RAMP_GOLD + 12);
        out.push_back(centred(std::move(c)));
    }
    return out;
}

} // namespace demo
