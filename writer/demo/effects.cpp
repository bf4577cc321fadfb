/*
 * Builds small animations, one function each, returning the frames in playing order. Each frame
 * starts on a new canvas and is computed from the frame number, so nothing carries over from the
 * frame before and the frames could be drawn in another order. Later drawing covers earlier
 * drawing, so the order of calls within a frame decides what lies on top. The finished canvas is
 * moved into a Pic, either through centred or with a position given by hand.
 */
#include "writer/demo/effects.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "writer/demo/scenes.h"

namespace demo {

// Frame 0 shows the rising trail alone; from frame 1 on, 28 sparks fly outwards while drop,
// growing with the square of f, pulls them down. The radius goes from 8.6 in frame 1 to 45.4 in
// frame 9.
std::vector<Pic> fireworks() {
    std::vector<Pic> out;
    constexpr int FRAMES = 10;
    for (int f = 0; f < FRAMES; ++f) {
        Canvas c(96, 96);
        if (f == 0) {
            draw_line(c, {48, 95}, {48, 52}, 1.5, RAMP_GOLD + 12);
            fill_disc(c, 48, 50, 2, RAMP_GREY + 15);
        }
        const double r = 4 + f * 4.6;
        const double fade = 1 - f / double(FRAMES);
        for (int k = 0; k < 28; ++k) {
            // The hashes take k and not f, so a spark keeps its direction and speed through all
            // frames.
            const double a = TAU * k / 28 + 0.1 * hash_unit(k, 0, 5);
            const double speed = 0.75 + 0.25 * hash_unit(k, 1, 5);
            const double drop = 0.05 * f * f;
            const Pt head{48 + r * speed * std::cos(a), 48 + r * speed * std::sin(a) + drop};
            const Pt tail{48 + (r * speed - 6) * std::cos(a),
                          48 + (r * speed - 6) * std::sin(a) + drop * 0.8};
            if (f > 0) {
                // Integer division gives four neighbouring sparks one hue: k = 0 to 3 use 0, k = 4
                // to 7 use 2. Fade is 0.4 in frame 6 and 0.3 in frame 7, so the sparks are grey
                // from frame 7.
                const int col = hue(k / 4 * 2);
                draw_line(c, tail, head, 1.0, fade > 0.35 ? col : RAMP_GREY + 6);
                c.set(static_cast<int>(head.x), static_cast<int>(head.y), RAMP_GREY + 15);
            }
        }
        out.push_back(centred(std::move(c)));
    }
    return out;
}

std::vector<Pic> rain_cloud() {
    std::vector<Pic> out;
    constexpr int FRAMES = 8;
    for (int f = 0; f < FRAMES; ++f) {
        Canvas c(64, 64);
        for (int k = 0; k < 16; ++k) {
            const double x = 8 + 48 * hash_unit(k, 0, 9);
            // A drop falls 5.5 pixels a frame and wraps after 44, which is eight frames, so the
            // loop closes. One at offset 40 is at y = 60 in frame 0 and, wrapped to 1.5, at y =
            // 21.5 in frame 1.
            const double y = 20 + std::fmod(44 * hash_unit(k, 1, 9) + f * 44.0 / FRAMES, 44.0);
            draw_line(c, {x, y}, {x - 1.5, y + 5}, 1.2, RAMP_SKY + 11);
        }
        // The puffs, given as x, y and radius, are drawn after the rain so that they hide the
        // drops' starting points.
        for (const auto& b : std::array<std::array<double, 3>, 5>{
                 {{18, 16, 9}, {30, 11, 11}, {44, 15, 10}, {24, 20, 8}, {38, 20, 9}}}) {
            fill_ellipse(c, b[0], b[1], b[2], b[2], [](int x, int y, double, double ny) {
                return shade(RAMP_STONE, 0.85 - 0.4 * std::max(0.0, ny), x, y);
            });
        }
        out.push_back({std::move(c), 32, 0});
    }
    return out;
}

std::vector<Pic> rainbow_spiral() {
    std::vector<Pic> out;
    out.reserve(15);
    for (int f = 0; f < 15; ++f) {
        Canvas c(48, 48);
        paint(c, [&](int x, int y) {
            const double dx = x + 0.5 - 24;
            const double dy = y + 0.5 - 24;
            const double r = std::hypot(dx, dy);
            if (r > 23.5) {
                return -1;
            }
            const double a = std::atan2(dy, dx);
            // One turn of the angle, or 30 pixels of radius, runs through all hues once, which
            // makes the bands spiral. The jump of atan2 from half a turn to minus half a turn
            // shifts k by HUE_COUNT, so hue has to wrap, for negative values too.
            const int k = static_cast<int>(std::floor((a / TAU + r / 30) * HUE_COUNT));
            return hue(k - f);
        });
        out.push_back(centred(std::move(c)));
    }
    return out;
}

std::vector<Pic> beating_heart() {
    std::vector<Pic> out;
    out.reserve(6);
    for (int f = 0; f < 6; ++f) {
        Canvas c(48, 44);
        // One beat: full size in frame 1, partly shrunk in frame 2, at rest in the others.
        const double s = f == 1 ? 1.0 : (f == 2 ? 0.9 : 0.82);
        paint(c, [&](int x, int y) {
            const double u = (x + 0.5 - 24) / (17 * s);
            // Negated because y grows downwards on the canvas while the heart's formula has v
            // pointing up.
            const double v = -(y + 0.5 - 24) / (17 * s);
            const double a = u * u + v * v - 1;
            // The heart is where (u² + v² - 1)³ - u²v³ is not above 0. The centre gives -1 and is
            // painted.
            if (a * a * a - u * u * v * v * v > 0) {
                return -1;
            }
            return shade(RAMP_RED, 0.95 - 0.35 * (std::hypot(u + 0.4, v - 0.4)), x, y);
        });
        outline(c, RAMP_RED + 3);
        out.push_back(centred(std::move(c)));
    }
    return out;
}

std::vector<Pic> plasma() {
    std::vector<Pic> out;
    out.reserve(8);
    for (int f = 0; f < 8; ++f) {
        Canvas c(48, 48);
        const double p = TAU * f / 8;
        paint(c, [&](int x, int y) {
            // Each sine moves by a whole multiple of p, and p makes one turn in eight frames, so
            // the last frame leads back to the first.
            const double v = std::sin(x * 0.25 + p) + std::sin(y * 0.3 - p) +
                             std::sin((x + y) * 0.17 + p) +
                             std::sin(std::hypot(x - 24.0, y - 24.0) * 0.4 - 2 * p);
            // v lies between -4 and 4, so the shade stays within 0 to 1. Adding the distance
            // between the ramps turns a purple step into the same step of pink.
            return shade(RAMP_PURPLE, 0.5 + v / 8, x, y) + (v > 1.2 ? RAMP_PINK - RAMP_PURPLE : 0);
        });
        out.push_back(centred(std::move(c)));
    }
    return out;
}

std::vector<Pic> tumbling_cube() {
    std::vector<Pic> out;
    constexpr int FRAMES = 12;
    for (int f = 0; f < FRAMES; ++f) {
        Canvas c(64, 64);
        // The twelve frames cover a quarter turn, 7.5 degrees each; a cube looks the same after 90
        // degrees, so its outline loops.
        const double ay = TAU * f / FRAMES / 4;
        const double ax = 0.5;
        std::array<Pt, 8> p{};
        for (int i = 0; i < 8; ++i) {
            const double x = (i & 1) ? 1 : -1;
            const double y = (i & 2) ? 1 : -1;
            const double z = (i & 4) ? 1 : -1;
            const double x1 = x * std::cos(ay) + z * std::sin(ay);
            const double z1 = -x * std::sin(ay) + z * std::cos(ay);
            const double y1 = y * std::cos(ax) - z1 * std::sin(ax);
            const double z2 = y * std::sin(ax) + z1 * std::cos(ax);
            // z2 stays within about 1.73 of 0, so the divisor never falls below about 3.7. Corners
            // with a smaller z2 are drawn farther from the centre, as nearer ones.
            const double persp = 4.5 / (z2 + 5.5);
            p[static_cast<std::size_t>(i)] = {32 + 19 * x1 * persp, 32 + 19 * y1 * persp};
        }
        for (int i = 0; i < 8; ++i) {
            for (int b = 1; b < 8; b <<= 1) {
                // The bits of i are the signs of x, y and z, so setting one bit leads to a
                // neighbouring corner. Skipping bits already set draws each of the 12 edges once:
                // corner 0 joins 1, 2 and 4, corner 3 only 7.
                const int j = i | b;
                if (j != i) {
                    draw_line(c, p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(j)],
                              1.3, RAMP_SKY + 8 + (i & 7));
                }
            }
        }
        for (const Pt& v : p) {
            fill_disc(c, v.x, v.y, 1.8, RAMP_GOLD + 14);
        }
        out.push_back(centred(std::move(c)));
    }
    return out;
}

std::vector<Pic> pendulum() {
    std::vector<Pic> out;
    out.reserve(10);
    for (int f = 0; f < 10; ++f) {
        Canvas c(64, 56);
        // The cosine slows the swing at both ends: the angle is 0.55 in frame 0 and -0.55 in frame
        // 5.
        const double a = 0.55 * std::cos(TAU * f / 10);
        const Pt bob{32 + 40 * std::sin(a), 2 + 40 * std::cos(a)};
        draw_line(c, {32, 2}, bob, 1.5, RAMP_GREY + 9);
        shaded_ball(c, bob.x, bob.y, 8, 8, RAMP_GOLD);
        fill_disc(c, 32, 2, 2, RAMP_GREY + 5);
        // This is the pivot drawn above, the point that stays still while the bob moves.
        out.push_back({std::move(c), 32, 2});
    }
    return out;
}

std::vector<Pic> snowflake() {
    std::vector<Pic> out;
    out.reserve(6);
    for (int f = 0; f < 6; ++f) {
        Canvas c(56, 56);
        for (int k = 0; k < 6; ++k) {
            // Six frames turn the flake by one arm spacing, 10 degrees each, so the next arm takes
            // the place of the last and the loop closes.
            const double a = TAU * k / 6 + TAU / 6 * f / 6;
            // Takes a distance along the arm and one sideways from it, so the arm and its branches
            // are laid out once and turned by a.
            auto at = [&](double r, double off) {
                return Pt{28 + r * std::cos(a) - off * std::sin(a),
                          28 + r * std::sin(a) + off * std::cos(a)};
            };
            draw_line(c, at(0, 0), at(25, 0), 2, RAMP_SKY + 14);
            for (const double r : {10.0, 17.0}) {
                const double len = r < 12 ? 6 : 4.5;
                draw_line(c, at(r, 0), at(r + len, len), 1.4, RAMP_SKY + 12);
                draw_line(c, at(r, 0), at(r + len, -len), 1.4, RAMP_SKY + 12);
            }
        }
        fill_disc(c, 28, 28, 3, RAMP_GREY + 15);
        out.push_back(centred(std::move(c)));
    }
    return out;
}

std::vector<Pic> spinning_coin() {
    std::vector<Pic> out;
    out.reserve(8);
    for (int f = 0; f < 8; ++f) {
        Canvas c(40, 40);
        // Eight frames make half a turn, which is enough because both faces are drawn alike.
        const double w = std::abs(std::cos(PI * f / 8));
        // In frame 4 the cosine is practically 0; the lower limit keeps the coin visible as a thin
        // edge.
        const double rx = std::max(1.5, 18 * w);
        fill_ellipse(c, 20, 20, rx, 18, [&](int x, int y, double nx, double ny) {
            const double r = std::hypot(nx, ny);
            if (r > 0.82) {
                return RAMP_GOLD + 7;
            }
            const double emboss = std::abs(nx) < 0.25 && std::abs(ny) < 0.5 ? 0.25 : 0;
            return shade(RAMP_GOLD, 0.5 + 0.4 * sphere_light(nx, ny) + emboss, x, y);
        });
        out.push_back(centred(std::move(c)));
    }
    return out;
}

std::vector<Pic> wall_torch() {
    std::vector<Pic> out;
    out.reserve(4);
    for (int f = 0; f < 4; ++f) {
        Canvas c(16, 40);
        fill_polygon(c, {{5, 18}, {11, 18}, {9, 39}, {7, 39}}, RAMP_BROWN + 6);
        fill_polygon(c, {{4, 16}, {12, 16}, {11, 20}, {5, 20}}, RAMP_STONE + 7);
        paint(c, [&](int x, int y) {
            // Rows from 17 down are left as they are, so the flame doesn't paint over the handle.
            if (y >= 17) {
                return -1;
            }
            const double u = (x + 0.5 - 8) / 6;
            const double v = (17 - y) / 17.0;
            // v goes from 1/17 at the flame's foot to 1 in row 0, so 1.05 - v stays at 0.05 or
            // more. The smaller it gets, the more a sideways offset costs, which narrows the flame
            // to a tip.
            const double heat = 1 - std::abs(u) / (1.05 - v) - v * 0.5 +
                                0.5 * value_noise(x, y + f * 4, 3, f) - 0.2;
            return heat > 0.05 ? shade(RAMP_LAVA, heat * 1.5, x, y) : -1;
        });
        out.push_back({std::move(c), 8, 39});
    }
    return out;
}

std::vector<Pic> segment_counter() {
    // Segments a to g as bits 0 to 6 for each digit.
    constexpr std::array<int, 10> digits = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                            0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // Each segment's end points on a 24 x 44 digit.
    const std::array<std::array<Pt, 2>, 7> seg = {{{{{8, 4}, {28, 4}}},
                                                   {{{31, 7}, {31, 21}}},
                                                   {{{31, 27}, {31, 41}}},
                                                   {{{8, 44}, {28, 44}}},
                                                   {{{5, 27}, {5, 41}}},
                                                   {{{5, 7}, {5, 21}}},
                                                   {{{8, 24}, {28, 24}}}}};
    std::vector<Pic> out;
    out.reserve(10);
    for (int d = 0; d < 10; ++d) {
        Canvas c(37, 49);
        // Unlit segments first, so that lit ones are drawn whole over the corners they share.
        for (const bool pass_lit : {false, true}) {
            for (int s = 0; s < 7; ++s) {
                const bool lit = (digits[static_cast<std::size_t>(d)] >> s) & 1;
                if (lit != pass_lit) {
                    continue;
                }
                const auto& e = seg[static_cast<std::size_t>(s)];
                draw_line(c, e[0], e[1], 4.5, lit ? RAMP_RED + 11 : RAMP_RED + 3);
                if (lit) {
                    // A thin brighter line along the middle makes a lit segment glow.
                    draw_line(c, e[0], e[1], 1.5, RAMP_RED + 15);
                }
            }
        }
        out.push_back({std::move(c), 0, 0});
    }
    return out;
}

std::vector<Pic> title_frames() {
    std::vector<Pic> out;
    out.reserve(6);
    for (int f = 0; f < 6; ++f) {
        // The second argument equals the loop bound and the reserve, so keep the three in step.
        out.push_back({title_logo(f, 6), 0, 0});
    }
    return out;
}

std::vector<Pic> blinking_lamp() {
    std::vector<Pic> out;
    out.reserve(4);
    for (int f = 0; f < 4; ++f) {
        Canvas c(20, 20);
        // Frame 1 stays empty but is still added, as the dark phase of the blink; frames 0 and 2
        // are gold and frame 3 is green.
        if (f != 1) {
            fill_ellipse(c, 10, 10, 9, 9, [&](int x, int y, double nx, double ny) {
                return shade(f == 3 ? RAMP_GREEN : RAMP_GOLD, 0.3 + 0.7 * sphere_light(nx, ny), x,
                             y);
            });
        }
        out.push_back(centred(std::move(c)));
    }
    return out;
}

} // namespace demo
