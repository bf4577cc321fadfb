// The demo data's raster toolkit: deterministic randomness, value noise, an 8-bit canvas
// and the drawing primitives (shades, polygons, lines, ellipses, outlines) the demo
// pictures are painted with.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "writer/demo/demo_data.h"

namespace demo {

constexpr double PI = 3.14159265358979323846;

constexpr double TAU = 2.0 * PI;

// Canvas value for "no pixel here". The backdrop colour is never a shape pixel, so it can serve.
constexpr int CLEAR = DEMO_BACKDROP_COLOUR;

constexpr int HUE_COUNT = 15;

// An array index from an int the caller knows to be in range.
constexpr std::size_t idx(int i) {
    return static_cast<std::size_t>(i);
}

// splitmix64: small, fast and the same everywhere for a given seed.
struct Rng {
    std::uint64_t state;
    std::uint32_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    }
    // Uniform in [0, 1).
    double unit() { return next() / 4294967296.0; }
    // Uniform in [0, n); 0 when n <= 0.
    int below(int n) {
        return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint32_t>(n));
    }
};

// A hash of three integers in [0, 1), for value noise.
double hash_unit(int x, int y, int z);

// Smooth value noise in [0, 1) on a lattice of the given cell size; period > 0 makes it wrap
// every `period` cells in x and y (for tiles that must join seamlessly).
double value_noise(double x, double y, double cell, int seed, int period = 0);

struct Canvas {
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> px;
    Canvas(int width, int height)
        : w(width), h(height),
          px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), CLEAR) {}
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    // Sets one pixel; positions outside and colours outside 0..255 are ignored.
    void set(int x, int y, int c) {
        if (inside(x, y) && c >= 0 && c <= 255) {
            px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
               static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(c);
        }
    }
    int get(int x, int y) const {
        return inside(x, y) ? px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                 static_cast<std::size_t>(x)]
                            : CLEAR;
    }
};

constexpr int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

double bayer(int x, int y);

// A shade of a ramp for t in 0..1 (0 darkest), ordered-dithered between neighbouring shades.
int shade(int ramp, double t, int x, int y);

// A shade of a ramp for t in 0..1 without dithering (flat bands, which run coding packs well).
int band(int ramp, double t);

// A pick along a list of colours for t in 0..1: flat bands, ordered-dithered into the next
// colour over the last `soft` part of each band (soft 1 dithers all the way).
int blend(const std::vector<int>& stops, double t, int x, int y, double soft = 1.0);

// One of the vivid hues, wrapping.
int hue(int k);

// Calls f(x, y) for every pixel and stores what it returns; a negative result leaves the pixel.
template <class F> void paint(Canvas& c, F f) {
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            const int colour = f(x, y);
            if (colour >= 0) {
                c.set(x, y, colour);
            }
        }
    }
}

struct Pt {
    double x;
    double y;
};

double segment_distance(double px, double py, Pt a, Pt b);

bool in_polygon(const std::vector<Pt>& poly, double x, double y);

// Fills a polygon (even-odd rule, pixel centres) with colour(x, y).
template <class F> void fill_polygon(Canvas& c, const std::vector<Pt>& poly, F colour) {
    paint(c, [&](int x, int y) { return in_polygon(poly, x + 0.5, y + 0.5) ? colour(x, y) : -1; });
}

void fill_polygon(Canvas& c, const std::vector<Pt>& poly, int colour);

// A line of the given width with round ends.
void draw_line(Canvas& c, Pt a, Pt b, double width, int colour);

// A filled ellipse; colour(x, y, nx, ny) gets the pixel and its offset from the centre
// normalised to the radii (inside when nx^2 + ny^2 <= 1).
template <class F>
void fill_ellipse(Canvas& c, double cx, double cy, double rx, double ry, F colour) {
    const int x0 = static_cast<int>(std::floor(cx - rx));
    const int x1 = static_cast<int>(std::ceil(cx + rx));
    const int y0 = static_cast<int>(std::floor(cy - ry));
    const int y1 = static_cast<int>(std::ceil(cy + ry));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double nx = (x + 0.5 - cx) / rx;
            const double ny = (y + 0.5 - cy) / ry;
            if (nx * nx + ny * ny <= 1.0) {
                const int col = colour(x, y, nx, ny);
                if (col >= 0) {
                    c.set(x, y, col);
                }
            }
        }
    }
}

void fill_disc(Canvas& c, double cx, double cy, double r, int colour);

// Light on a sphere lit from the top left, 0..1, for a normalised offset inside the disc.
double sphere_light(double nx, double ny);

// A shaded ball of one ramp.
void shaded_ball(Canvas& c, double cx, double cy, double rx, double ry, int ramp);

// Gives every clear pixel that touches a drawn one (4-neighbourhood) the outline colour.
void outline(Canvas& c, int colour);

// Rotates and scales points about a centre.
std::vector<Pt> transform(const std::vector<Pt>& pts, Pt centre, double angle, double scale = 1.0);

std::vector<Pt> star_points(int points, double outer, double inner, double angle);

// The same ramp n shades darker (the vivid hues stay as they are).
int darker(int c, int n);

} // namespace demo
