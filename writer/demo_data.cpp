/*
 * Draws a demo's pictures, animations and terrain tiles from formulas, encodes them and writes
 * them with matching palettes as three data files. Work starts at write_demo_data, which calls one
 * builder per file; demo_shapes fixes the order, names, codings and hot spots of the shapes. A
 * picture begins as a Canvas of palette indices painted back to front, gains a hot spot as a Pic
 * and becomes spans in span_entry, while 8 x 8 tiles go through make_tile and tile_entry instead.
 * Pictures hold indices into 16-shade ramps, so another palette recolours them without redrawing.
 * Random-looking detail comes from fixed seeds and coordinate hashes, so a given build of the code
 * draws the same data on each run.
 */
#include "writer/demo_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "writer/flx_writer.h"
#include "writer/shape_encoder.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double TAU = 2.0 * PI;
// Canvas value for "no pixel here". The backdrop colour is never a shape pixel, so it can serve.
constexpr int CLEAR = DEMO_BACKDROP_COLOUR;
// One fewer than the 16 shades of a ramp, so arithmetic on hues wraps modulo 15. rainbow_spiral
// depends on this: it moves one hue per frame and needs exactly 15 frames to come round.
constexpr int HUE_COUNT = 15;

// An array index from an int the caller knows to be in range.
constexpr std::size_t idx(int i) {
    return static_cast<std::size_t>(i);
}

// ---------------------------------------------------------------------------------------------
// Deterministic randomness

// splitmix64: small, fast and the same everywhere for a given seed.
struct Rng {
    // The whole state of the generator. It moves on by a fixed step per draw, so a sequence
    // depends just on the seed and the number of draws made so far. Adding, removing or reordering
    // a draw in a scene therefore shifts whatever is placed after it.
    std::uint64_t state;
    std::uint32_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        // The upper half of the mixed 64-bit value is kept. Unit divides it by 2^32, so even the
        // largest draw, 4294967295, stays below 1.
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    }
    // Uniform in [0, 1).
    double unit() { return next() / 4294967296.0; }
    // Uniform in [0, n); 0 when n <= 0.
    int below(int n) {
        // The guard avoids a modulo by zero, and it returns without drawing, so the sequence does
        // not advance for n <= 0. Otherwise the draw is reduced modulo n: a draw of 12 with n = 5
        // gives 2.
        return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint32_t>(n));
    }
};

// A hash of three integers in [0, 1), for value noise.
double hash_unit(int x, int y, int z) {
    // The casts to unsigned make negative coordinates and overflowing products well defined, since
    // unsigned arithmetic wraps. The multiplications bind tighter than the xors, so each
    // coordinate is scaled by its own factor before the three are combined.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^
                      static_cast<std::uint32_t>(y) * 0xD8163841u ^
                      static_cast<std::uint32_t>(z) * 0xCB1AB31Fu;
    // Alternating shifts and multiplications spread a change in one input bit over the word.
    // Without them neighbouring lattice points would get related values and the noise would show a
    // pattern.
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h / 4294967296.0;
}

// Smooth value noise in [0, 1) on a lattice of the given cell size; period > 0 makes it wrap
// every `period` cells in x and y (for tiles that must join seamlessly).
double value_noise(double x, double y, double cell, int seed, int period = 0) {
    // Finds the lattice cell holding the point, looks up a hash at its four corners and
    // interpolates between them. With x = 5 and cell = 2, fx is 2.5, so the point lies halfway
    // between lattice columns 2 and 3.
    const double fx = x / cell;
    const double fy = y / cell;
    // Floor rather than a plain cast, which would round towards zero and give negative coordinates
    // a fraction outside 0..1.
    const int ix = static_cast<int>(std::floor(fx));
    const int iy = static_cast<int>(std::floor(fy));
    const double tx = fx - ix;
    const double ty = fy - iy;
    auto at = [&](int cx, int cy) {
        // The remainder is taken twice because % keeps the sign of a negative operand: cx = -1
        // with period 4 gives -1, then 3. The repeat distance in pixels is cell times period, so
        // an 8-pixel tile needs pairs such as 2 and 4, or 4 and 2.
        if (period > 0) {
            cx = ((cx % period) + period) % period;
            cy = ((cy % period) + period) % period;
        }
        return hash_unit(cx, cy, seed);
    };
    // Smoothstep weights, flat at both ends, so the slope does not jump where two cells meet. A
    // fraction of 0.25 becomes 0.0625 * 2.5 = 0.156, while 0.5 stays 0.5.
    const double sx = tx * tx * (3 - 2 * tx);
    const double sy = ty * ty * (3 - 2 * ty);
    // Blends along x on the cell's upper and lower edge, then along y between those two results.
    // Each step is a weighted mean, so the result stays within the range of the four corner
    // values.
    const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
    const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

// ---------------------------------------------------------------------------------------------
// Canvas and drawing

struct Canvas {
    // Width and height describe px, which holds the rows one after another from the top: pixel (x,
    // y) sits at y * w + x. Changing w or h without rebuilding px would break inside, set and get.
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> px;
    // Starts as a wholly clear picture. The two factors are widened before the multiplication so
    // that the product is not computed in int.
    Canvas(int width, int height)
        : w(width), h(height),
          px(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), CLEAR) {}
    // The shared bounds test of set and get. Because of it the drawing helpers can let shapes run
    // over the edge and have them clipped pixel by pixel.
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    // Sets one pixel; positions outside and colours outside 0..255 are ignored.
    void set(int x, int y, int c) {
        // CLEAR is itself a colour within 0..255, so passing it here erases a pixel; icon_cheese
        // cuts its holes this way. A result of -1 is ignored instead, which leaves whatever was
        // drawn before.
        if (inside(x, y) && c >= 0 && c <= 255) {
            px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
               static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(c);
        }
    }
    // Positions outside read as CLEAR, so outline and title_logo can look at the neighbours of an
    // edge pixel without bounds checks of their own.
    int get(int x, int y) const {
        return inside(x, y) ? px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                 static_cast<std::size_t>(x)]
                            : CLEAR;
    }
};

// Thresholds for ordered dithering, each value from 0 to 15 once. Neighbouring entries differ
// widely, so a partly filled area looks like an even grain and not like a clump.
constexpr int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
double bayer(int x, int y) {
    // The mask with 3 repeats the matrix every four pixels in both directions. Adding a half
    // centres the thresholds, which run from 0.031 to 0.969: a fraction of 0 lights no pixel of
    // the pattern, and a fraction of 1 would light all 16.
    return (BAYER[y & 3][x & 3] + 0.5) / 16.0;
}

// A shade of a ramp for t in 0..1 (0 darkest), ordered-dithered between neighbouring shades.
int shade(int ramp, double t, int x, int y) {
    // The fractional part of the level decides how many pixels take the next shade. For t = 0.5
    // the level is 7.5: the 8 of 16 pattern positions with a threshold under 0.5 get shade 8, the
    // others shade 7. Callers may pass t outside 0..1, as lighting sums often do, because it is
    // clamped first.
    const double level = std::clamp(t, 0.0, 1.0) * 15.0;
    int base = static_cast<int>(level);
    if (level - base > bayer(x, y)) {
        ++base;
    }
    return ramp + std::min(base, 15);
}

// A shade of a ramp for t in 0..1 without dithering (flat bands, which run coding packs well).
int band(int ramp, double t) {
    // Rounds to the nearest shade: t = 0.62 gives 9.3, hence shade 9. The result does not depend
    // on the pixel position, so equal t values give equal neighbours, and long runs with them.
    return ramp + std::clamp(static_cast<int>(std::lround(t * 15.0)), 0, 15);
}

// A pick along a list of colours for t in 0..1: flat bands, ordered-dithered into the next
// colour over the last `soft` part of each band (soft 1 dithers all the way).
int blend(const std::vector<int>& stops, double t, int x, int y, double soft = 1.0) {
    // Needs at least one stop, since the size less one is unsigned, and a soft above 0, since it
    // divides by it. With soft 0.4, a position of 6.8 gives (0.8 - 0.6) / 0.4 = 0.5, so half the
    // pixels already show stop 7; up to 6.6 the fraction is not positive and stop 6 stays flat.
    const double pos = std::clamp(t, 0.0, 1.0) * static_cast<double>(stops.size() - 1);
    auto i = static_cast<std::size_t>(pos);
    const double frac = (pos - static_cast<double>(i) - (1.0 - soft)) / soft;
    if (i + 1 < stops.size() && frac > bayer(x, y)) {
        ++i;
    }
    return stops[std::min(i, stops.size() - 1)];
}

// One of the vivid hues, wrapping.
int hue(int k) {
    // The second addition and remainder bring negative k into range: hue(-1) gives offset 14.
    // rainbow_spiral passes negative values when its frame number exceeds the hue index.
    return RAMP_HUES + ((k % HUE_COUNT) + HUE_COUNT) % HUE_COUNT;
}

// Calls f(x, y) for every pixel and stores what it returns; a negative result leaves the pixel.
template <class F> void paint(Canvas& c, F f) {
    // The basis of layering: a scene calls paint several times, and a layer returns a negative
    // colour where the earlier ones should show through. The callback runs once per canvas pixel,
    // so its cost grows with the canvas and not with the shape.
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            const int colour = f(x, y);
            if (colour >= 0) {
                c.set(x, y, colour);
            }
        }
    }
}

// A point in canvas coordinates, with y growing downwards. Pixel (x, y) covers the unit square
// from (x, y), so its centre is at (x + 0.5, y + 0.5), which is where the fill and line tests
// sample.
struct Pt {
    double x;
    double y;
};

// Projects the point onto the line through a and b and clamps the foot to the segment, so beyond
// an end the distance is to that end point; this makes the ends of draw_line round. From (12, 0)
// to the segment (0, 0)-(10, 0), t is 1.2, clamped to 1, and the distance is 2.
double segment_distance(double px, double py, Pt a, Pt b) {
    const double vx = b.x - a.x;
    const double vy = b.y - a.y;
    const double len2 = vx * vx + vy * vy;
    // A segment of zero length has no direction to project on, so t stays 0 and the distance is
    // that to a: such a line draws as a dot.
    double t = len2 > 0 ? ((px - a.x) * vx + (py - a.y) * vy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = px - (a.x + t * vx);
    const double dy = py - (a.y + t * vy);
    return std::sqrt(dx * dx + dy * dy);
}

// Counts the edges crossed by a ray going right from the point; an odd count means inside.
// Starting j at the last vertex includes the closing edge, so callers do not repeat the first
// point. An empty polygon never enters the loop and contains nothing.
bool in_polygon(const std::vector<Pt>& poly, double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        // An edge counts when exactly one of its ends lies below the ray's height. A vertex shared
        // by two edges is thus not counted twice on a crossing, and a horizontal edge fails the
        // test, which also keeps the division beneath away from zero.
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x) {
            in = !in;
        }
    }
    return in;
}

// Fills a polygon (even-odd rule, pixel centres) with colour(x, y).
template <class F> void fill_polygon(Canvas& c, const std::vector<Pt>& poly, F colour) {
    // Tests pixel centres over the whole canvas rather than a bounding box, so a polygon may reach
    // outside without special care. The callback runs just for pixels inside and may itself return
    // a negative value to leave one.
    paint(c, [&](int x, int y) { return in_polygon(poly, x + 0.5, y + 0.5) ? colour(x, y) : -1; });
}
void fill_polygon(Canvas& c, const std::vector<Pt>& poly, int colour) {
    // An int argument matches this overload exactly and so picks it over the template; wrapping
    // the colour in a lambda then selects the template, so this does not call itself.
    fill_polygon(c, poly, [colour](int, int) { return colour; });
}

// A line of the given width with round ends.
void draw_line(Canvas& c, Pt a, Pt b, double width, int colour) {
    // The box to scan is widened by the full width, which is more than the half width the distance
    // test can reach, so rounding does not cut off the ends.
    const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x) - width));
    const int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x) + width));
    const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y) - width));
    const int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y) + width));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // Width is a diameter measured to pixel centres. A vertical line of width 1 at x = 12
            // covers columns 11 and 12, both 0.5 away, whereas at x = 12.5 it covers column 12
            // alone.
            if (segment_distance(x + 0.5, y + 0.5, a, b) <= width / 2) {
                c.set(x, y, colour);
            }
        }
    }
}

// A filled ellipse; colour(x, y, nx, ny) gets the pixel and its offset from the centre
// normalised to the radii (inside when nx^2 + ny^2 <= 1).
template <class F>
void fill_ellipse(Canvas& c, double cx, double cy, double rx, double ry, F colour) {
    // The radii must not be zero, as the offsets are divided by them. The box is rounded outwards
    // and the exact test follows: for centre 10 and radius 9, column 19 is visited but its offset
    // is 9.5 / 9, so it is rejected.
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
                // A callback can leave a pixel inside the ellipse untouched by returning a
                // negative value. Rings, half ellipses and see-through bubbles are made this way.
                if (col >= 0) {
                    c.set(x, y, col);
                }
            }
        }
    }
}
void fill_disc(Canvas& c, double cx, double cy, double r, int colour) {
    // Equal radii turn the ellipse into a circle, and the callback ignores the position so the
    // disc is one flat colour.
    fill_ellipse(c, cx, cy, r, r, [colour](int, int, double, double) { return colour; });
}

// Light on a sphere lit from the top left, 0..1, for a normalised offset inside the disc.
double sphere_light(double nx, double ny) {
    // Recovers the height of the unit sphere above the offset, which with nx and ny gives the
    // surface direction. The max keeps the root real when an offset lies on or just past the rim.
    const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
    // A constant part plus the surface direction times a light direction pointing up, left and
    // towards the viewer. The centre gets 0.25 + 0.75 * 0.70 = 0.775, the offset (-0.45, -0.55)
    // nearly 1, and the lower right rim falls below 0 and is clamped.
    return std::clamp(0.25 + 0.75 * (-0.45 * nx - 0.55 * ny + 0.70 * nz), 0.0, 1.0);
}

// A shaded ball of one ramp.
void shaded_ball(Canvas& c, double cx, double cy, double rx, double ry, int ramp) {
    // The 0.1 floor lifts the dark side off the ramp's first shade, so the ball keeps its
    // roundness against a dark outline.
    fill_ellipse(c, cx, cy, rx, ry, [&](int x, int y, double nx, double ny) {
        return shade(ramp, 0.1 + 0.9 * sphere_light(nx, ny), x, y);
    });
}

// Gives every clear pixel that touches a drawn one (4-neighbourhood) the outline colour.
void outline(Canvas& c, int colour) {
    // Neighbours are read from a copy. Testing the canvas being changed would let new outline
    // pixels count as drawn, and the outline would smear on to the right and down instead of
    // staying one pixel thick.
    const Canvas before = c;
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            if (before.get(x, y) != CLEAR) {
                continue;
            }
            // Clear pixels inside a shape are treated the same way, so the rim of a hole gets the
            // outline colour too. A shape touching the canvas edge has no room for an outline
            // there.
            if (before.get(x - 1, y) != CLEAR || before.get(x + 1, y) != CLEAR ||
                before.get(x, y - 1) != CLEAR || before.get(x, y + 1) != CLEAR) {
                c.set(x, y, colour);
            }
        }
    }
}

// Rotates and scales points about a centre.
std::vector<Pt> transform(const std::vector<Pt>& pts, Pt centre, double angle, double scale = 1.0) {
    // The points are given around (0, 0): they are rotated and scaled there and then moved to the
    // centre. As y grows downwards, a positive angle turns clockwise on screen: (0, -28) turned by
    // a quarter becomes (28, 0), from up to right.
    std::vector<Pt> out;
    out.reserve(pts.size());
    const double ca = std::cos(angle);
    const double sa = std::sin(angle);
    for (const Pt& p : pts) {
        out.push_back(
            {centre.x + scale * (p.x * ca - p.y * sa), centre.y + scale * (p.x * sa + p.y * ca)});
    }
    return out;
}

std::vector<Pt> star_points(int points, double outer, double inner, double angle) {
    // Gives twice as many vertices as the star has points, alternately on the outer and inner
    // circle, around (0, 0) and ready for transform. The quarter turn subtracted makes the first
    // tip point straight up. For five points the vertices are 36 degrees apart.
    std::vector<Pt> out;
    for (int i = 0; i < 2 * points; ++i) {
        const double r = (i % 2 == 0) ? outer : inner;
        const double a = angle - PI / 2 + i * PI / points;
        out.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Turning pictures into entries

enum class Coding { Raw, Runs, Mixed };

// A picture with its anchor, counted in pixels from the canvas's top left corner. The hot spot
// need not lie on the canvas: orbiting_moon puts it beyond each side in turn.
struct Pic {
    Canvas canvas;
    int hot_x = 0;
    int hot_y = 0;
};

// A span-coded entry of the pictures; Mixed makes every other span run coded.
std::vector<std::uint8_t> span_entry(const std::vector<Pic>& pics, Coding coding) {
    std::vector<Frame> frames;
    frames.reserve(pics.size());
    for (const Pic& pic : pics) {
        // CLEAR is passed as the value of the pixels to skip, which ties the encoder's idea of a
        // gap to what Canvas uses. Mixed passes false here, like Raw, and sets its flags
        // afterwards.
        Frame frame = frame_from_image(pic.canvas.w, pic.canvas.h, pic.canvas.px.data(), pic.hot_x,
                                       pic.hot_y, CLEAR, coding == Coding::Runs);
        if (coding == Coding::Mixed) {
            // Numbered from 0 within each frame: spans 0, 2, 4 keep the setting from above and 1,
            // 3, 5 are marked as run coded. This has to happen before encode_span_shape reads the
            // frames.
            for (std::size_t i = 0; i < frame.spans.size(); ++i) {
                frame.spans[i].run_coded = (i % 2) == 1;
            }
        }
        frames.push_back(std::move(frame));
    }
    return encode_span_shape(frames);
}

// A one-frame picture with its hot spot at the centre.
Pic centred(Canvas c) {
    // The size is read into locals before the canvas is moved into the result. Halves round down,
    // so a width of 17 gives 8, the middle column, and 24 gives 12.
    const int hx = c.w / 2;
    const int hy = c.h / 2;
    return {std::move(c), hx, hy};
}

// A tile entry of the tiles. Should the first four bytes read as the entry's length, the first
// pixel is nudged to the next shade until they don't, so that the entry stays a tile shape.
std::vector<std::uint8_t> tile_entry(std::vector<Tile> tiles) {
    std::vector<std::uint8_t> entry = encode_tile_shape(tiles);
    // An empty result is the signal that the encoding was refused. The test for an empty tile list
    // keeps the loop from touching tiles[0] when there is no tile.
    while (entry.empty() && !tiles.empty()) {
        // Flips the lowest bit, so the pixel moves within a pair of adjacent indices, such as 40
        // and 41, and the change is hard to see.
        tiles[0][0] = static_cast<std::uint8_t>(tiles[0][0] ^ 1u);
        entry = encode_tile_shape(tiles);
    }
    return entry;
}

// Builds a tile from colour(x, y) for x, y in 0..7.
template <class F> Tile make_tile(F colour) {
    // Tiles have no clear pixels and no clipping. The callback's result is cast straight to a
    // byte, so it must return 0..255; a -1, which paint would skip, would become 255 here.
    Tile t{};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            t[idx(y * 8 + x)] = static_cast<std::uint8_t>(colour(x, y));
        }
    }
    return t;
}

// ---------------------------------------------------------------------------------------------
// Palettes

struct Rgbf {
    // Channels on the palette's 0..63 scale, but as doubles and without limits. The palette
    // formulas may overshoot and leave it to to_rgb6 to bring them back.
    double r;
    double g;
    double b;
};

// Rounds first and clamps after, so overshooting values settle at the ends: 70.0 becomes 63 and
// -0.2 becomes 0.
Rgb6 to_rgb6(Rgbf c) {
    auto q = [](double v) {
        return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 63));
    };
    return {q(c.r), q(c.g), q(c.b)};
}

Rgbf mix(Rgbf a, Rgbf b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Fills 16 shades from dark through mid (at shade 8) to light.
void put_ramp(Palette& p, int first, Rgbf dark, Rgbf mid, Rgbf light) {
    // Two straight pieces meet at shade 8: eight steps up to mid, then seven to light, so shade 15
    // is exactly the light colour. In a channel going 8, 50, 63, shade 4 is 29 and shade 12 is 50
    // + 13 * 4 / 7, rounded to 57.
    for (int i = 0; i < 16; ++i) {
        const Rgbf c = i <= 8 ? mix(dark, mid, i / 8.0) : mix(mid, light, (i - 8) / 7.0);
        p[idx(first + i)] = to_rgb6(c);
    }
}

// Each channel is a trapezoid around the wheel, the same curve shifted by a third per channel. At
// h = 0 red has m = 5 and gets 63, while green (m = 3) and blue (m = 1) get 0; at h = 1/3 green
// alone is full.
Rgbf hue_colour(double h) {
    // h in 0..1 around the colour wheel, full saturation.
    const double k = h * 6.0;
    auto channel = [&](double n) {
        const double m = std::fmod(n + k, 6.0);
        return 63.0 * (1.0 - std::clamp(std::min(m, 4.0 - m), 0.0, 1.0));
    };
    return {channel(5.0), channel(3.0), channel(1.0)};
}

// The reference colours from which the other palettes are derived. The pictures choose shades by
// ramp and position, so a ramp has to run from dark to light or the shading turns inside out.
Palette default_palette() {
    Palette p{};
    put_ramp(p, RAMP_GREY, {0, 0, 0}, {32, 31, 30}, {63, 63, 62});
    put_ramp(p, RAMP_RED, {8, 0, 1}, {50, 8, 6}, {63, 42, 38});
    put_ramp(p, RAMP_ORANGE, {12, 4, 0}, {60, 28, 4}, {63, 54, 34});
    put_ramp(p, RAMP_GOLD, {14, 9, 0}, {56, 44, 6}, {63, 63, 42});
    put_ramp(p, RAMP_GREEN, {0, 9, 1}, {16, 42, 8}, {46, 63, 36});
    put_ramp(p, RAMP_FOREST, {2, 7, 4}, {10, 26, 12}, {34, 46, 22});
    put_ramp(p, RAMP_BLUE, {0, 1, 10}, {8, 18, 52}, {38, 50, 63});
    put_ramp(p, RAMP_SKY, {8, 20, 40}, {30, 44, 60}, {58, 62, 63});
    put_ramp(p, RAMP_PURPLE, {7, 0, 12}, {36, 12, 48}, {58, 46, 63});
    put_ramp(p, RAMP_SKIN, {18, 9, 5}, {52, 34, 24}, {63, 55, 47});
    put_ramp(p, RAMP_BROWN, {7, 4, 1}, {32, 19, 8}, {52, 40, 26});
    put_ramp(p, RAMP_SAND, {24, 18, 9}, {52, 44, 26}, {63, 61, 47});
    put_ramp(p, RAMP_PINK, {20, 3, 10}, {58, 24, 40}, {63, 52, 58});
    put_ramp(p, RAMP_STONE, {5, 7, 11}, {26, 30, 36}, {52, 56, 60});
    put_ramp(p, RAMP_LAVA, {12, 0, 0}, {60, 18, 0}, {63, 63, 34});
    // Dividing by the number of hues and not by one less spaces them evenly round the wheel; a hue
    // at 1.0 would repeat the red at 0.
    for (int i = 0; i < HUE_COUNT; ++i) {
        p[idx(RAMP_HUES + i)] = to_rgb6(hue_colour(i / double(HUE_COUNT)));
    }
    // The two fixed entries are written after the ramps and hues, so a ramp that covered one of
    // them could not change it.
    p[0] = {0, 0, 0};
    p[DEMO_BACKDROP_COLOUR] = {63, 0, 63};
    return p;
}

// A weighted sum of the channels with weights that add up to 1, so a grey keeps its value and the
// result stays on the 0..63 scale.
double luminance(Rgb6 c) {
    return 0.30 * c.r + 0.59 * c.g + 0.11 * c.b;
}

// Applies f to colours 1 to 254, keeping black and the backdrop.
template <class F> Palette derive(const Palette& base, Rgb6 backdrop, F f) {
    // The callback receives the index as well as the colour, so a palette can treat some ramps
    // differently, as night_palette does. It reads from base, not from the copy being filled, and
    // its result may overshoot because to_rgb6 clamps it.
    Palette p = base;
    for (int i = 1; i < DEMO_BACKDROP_COLOUR; ++i) {
        p[static_cast<std::size_t>(i)] = to_rgb6(f(i, base[static_cast<std::size_t>(i)]));
    }
    p[0] = {0, 0, 0};
    p[DEMO_BACKDROP_COLOUR] = backdrop;
    return p;
}

Palette night_palette(const Palette& base) {
    // Colours are dimmed with the most loss in red and the least in blue, and part of the
    // luminance is mixed in, so they drift to a dark blue-grey. A mid grey (32, 31, 30) becomes
    // (10, 14, 27).
    return derive(base, {44, 0, 48}, [](int i, Rgb6 c) {
        const double l = luminance(c);
        // Lights keep their warmth at night: the bright end of gold, orange and lava.
        const bool light = (i >= RAMP_ORANGE + 10 && i < RAMP_ORANGE + 16) ||
                           (i >= RAMP_GOLD + 10 && i < RAMP_GOLD + 16) || i >= RAMP_LAVA + 10;
        // The last part of the test above has no upper bound, so this check is what keeps the
        // vivid hues from counting as lights. The lightest gold (63, 63, 42) becomes (60, 54, 23),
        // still bright and a little warmer.
        if (light && i < RAMP_HUES) {
            return Rgbf{c.r * 0.95, c.g * 0.85, c.b * 0.55};
        }
        return Rgbf{c.r * 0.22 + l * 0.08, c.g * 0.30 + l * 0.14, c.b * 0.50 + l * 0.30 + 3};
    });
}

Palette sepia_palette(const Palette& base) {
    // Keeps just the luminance and tints it, with red highest and blue lowest. A luminance of 31.2
    // gives about (37, 29, 18); near white the red channel overshoots and is clamped to 63.
    return derive(base, {52, 10, 40}, [](int, Rgb6 c) {
        const double l = luminance(c);
        return Rgbf{l * 1.05 + 4, l * 0.86 + 2, l * 0.58};
    });
}

Palette ember_palette(const Palette& base) {
    // Maps luminance to a gradient of three pieces, from near black over red and orange to pale
    // yellow. The end colour of a piece is the start colour of the next, at 0.4 and 0.75; changing
    // one without the other makes a visible step in each ramp.
    return derive(base, {63, 8, 52}, [](int, Rgb6 c) {
        const double t = luminance(c) / 63.0;
        if (t < 0.4) {
            return mix({2, 0, 0}, {50, 6, 0}, t / 0.4);
        }
        if (t < 0.75) {
            return mix({50, 6, 0}, {63, 40, 4}, (t - 0.4) / 0.35);
        }
        return mix({63, 40, 4}, {63, 63, 50}, (t - 0.75) / 0.25);
    });
}

Palette verdigris_palette(const Palette& base) {
    // One straight blend from near black to a pale blue-green by luminance, so the hue of the base
    // colour is lost and its brightness order is kept.
    return derive(base, {60, 12, 60}, [](int, Rgb6 c) {
        const double t = luminance(c) / 63.0;
        return mix({0, 4, 6}, {30, 63, 56}, t);
    });
}

Palette dawn_palette(const Palette& base) {
    // Works channel by channel and so keeps the hues apart, unlike the luminance palettes. The
    // added constants lift the darks: a black ramp entry becomes (7, 3, 6), while colour 0 is put
    // back to true black by derive.
    return derive(base, {63, 0, 63}, [](int, Rgb6 c) {
        return Rgbf{c.r * 0.9 + 7, c.g * 0.8 + 3, c.b * 0.75 + 6};
    });
}

Palette greyscale_palette(const Palette& base) {
    // Equal channels from the luminance. Different hues of the same brightness become the same
    // grey, so shapes stay readable by their shading alone.
    return derive(base, {63, 0, 63}, [](int, Rgb6 c) {
        const double l = luminance(c);
        return Rgbf{l, l, l};
    });
}

Palette moonlight_palette(const Palette& base) {
    // Luminance tinted towards blue. Near white gives about (35, 47, 63), with the blue channel
    // clamped at the top.
    return derive(base, {40, 8, 63}, [](int, Rgb6 c) {
        const double l = luminance(c);
        return Rgbf{l * 0.55, l * 0.75, l * 0.95 + 4};
    });
}

// ---------------------------------------------------------------------------------------------
// Helpers on colour indices

// The same ramp n shades darker (the vivid hues stay as they are).
int darker(int c, int n) {
    // The hues are neighbours on the colour wheel and not shades, so stepping down would change
    // the colour instead of darkening it.
    if (c >= RAMP_HUES) {
        return c;
    }
    // Relies on ramps starting at multiples of 16: the upper bits name the ramp, the lower four
    // the shade. Index 53 is shade 5 of the ramp at 48, so three shades darker is 50; shade 1
    // stops at 0 and does not slip into the ramp before.
    return (c & ~15) + std::max(0, (c & 15) - n);
}

// ---------------------------------------------------------------------------------------------
// Large scenes

// A valley at dawn: sky, sun, snowy mountains, green hills with pines, a lake with reflections.
Canvas valley_scene() {
    constexpr int W = 300;
    constexpr int H = 190;
    // The first row of the beach. Mountains and hills stop above it, and the lake mirrors the
    // picture about it, so moving it moves all of these together.
    constexpr int SHORE = 138;
    Canvas c(W, H);
    const std::vector<int> sky = {RAMP_BLUE + 6,  RAMP_BLUE + 7,  RAMP_BLUE + 8,    RAMP_BLUE + 9,
                                  RAMP_SKY + 6,   RAMP_SKY + 8,   RAMP_SKY + 10,    RAMP_SKY + 12,
                                  RAMP_PINK + 12, RAMP_PINK + 13, RAMP_ORANGE + 13, RAMP_GOLD + 13,
                                  RAMP_GOLD + 14};
    // The gradient ends at row 118; rows beneath keep the last colour through the clamp in blend.
    // The mountains and hills cover much of that part.
    paint(c, [&](int x, int y) { return blend(sky, y / 118.0, x, y, 0.4); });
    // Sun with a dithered glow.
    const double sx = 236;
    const double sy = 44;
    // A solid disc, brighter inside radius 10, and a halo whose density falls evenly from 0.8 at
    // radius 13 to nothing at 30. At distance 21.5 the density is 0.4, so the pixels with a dither
    // threshold under 0.4 turn gold and the sky shows between them.
    paint(c, [&](int x, int y) {
        const double d = std::hypot(x + 0.5 - sx, y + 0.5 - sy);
        if (d < 13) {
            return d < 10 ? RAMP_GOLD + 15 : RAMP_GOLD + 14;
        }
        if (d < 30 && (1.0 - (d - 13) / 17.0) * 0.8 > bayer(x, y)) {
            return RAMP_GOLD + 13;
        }
        return -1;
    });
    // Far mountains, lit from the sun's side, with snow on the peaks.
    auto far_ridge = [](double x) {
        // Two sines of unrelated lengths plus a little noise, so the ridge does not visibly
        // repeat. The value is a row, so a smaller number means a higher peak.
        return 78 + 16 * std::sin(x * 0.023 + 1.0) + 9 * std::sin(x * 0.061 + 2.0) +
               6 * value_noise(x, 0, 7, 11);
    };
    paint(c, [&](int x, int y) {
        const double top = far_ridge(x);
        if (y < top || y >= SHORE) {
            return -1;
        }
        // The difference between the columns on either side. It is positive where the ridge falls
        // to the right, which is the side facing the sun at x = 236, so it brightens the rock and
        // picks the whiter snow.
        const double slope = far_ridge(x + 1) - far_ridge(x - 1);
        // Snow needs a peak above row 80 and reaches 5 to 8 rows down, with noise making its lower
        // edge ragged.
        if (top < 80 && y < top + 5 + 3 * value_noise(x, 1, 3, 12)) {
            return slope < 0 ? RAMP_GREY + 12 : RAMP_GREY + 15;
        }
        const double t = 0.55 + slope * 0.12 - (y - top) / 140.0;
        return shade(RAMP_STONE, t, x, y);
    });
    // Near hills.
    auto hill = [](double x) {
        // Same construction as the far ridge, lower on the canvas. Being painted later, the hills
        // cover the foot of the mountains; the pines call this function again to find the ground.
        return 112 + 9 * std::sin(x * 0.031 + 0.5) + 5 * std::sin(x * 0.083) +
               3 * value_noise(x, 5, 5, 13);
    };
    paint(c, [&](int x, int y) {
        const double top = hill(x);
        if (y < top || y >= SHORE) {
            return -1;
        }
        // Darker with depth below the crest, with a noise term centred on zero so that it adds
        // grain without changing the mean brightness.
        const double t = 0.75 - (y - top) / 45.0 + 0.25 * (value_noise(x, y, 4, 14) - 0.5);
        return shade(RAMP_GREEN, t, x, y);
    });
    // Pines along the hills.
    Rng rng{42};
    // Each pine takes three draws in a fixed order: place, base, height. The birds at the end use
    // the same generator, so changing the number of pines also moves the birds.
    for (int i = 0; i < 26; ++i) {
        const double tx = 6 + rng.unit() * (W - 12);
        // The base is 6 to 16 rows beneath the crest at that column, which plants the tree on the
        // slope and not on the skyline.
        const double base = hill(tx) + 6 + rng.unit() * 10;
        const double height = 12 + rng.unit() * 12;
        // The side left of the trunk line gets the lighter shade, the right the darker, so a flat
        // triangle reads as a cone.
        fill_polygon(c,
                     {{tx, base - height}, {tx - height * 0.32, base}, {tx + height * 0.32, base}},
                     [&](int x, int y) { return shade(RAMP_FOREST, x < tx ? 0.45 : 0.25, x, y); });
        draw_line(c, {tx, base}, {tx, base + 3}, 1.5, RAMP_BROWN + 4);
    }
    // Shore and lake: the picture above mirrored, darker, rippled.
    for (int y = SHORE; y < SHORE + 3; ++y) {
        for (int x = 0; x < W; ++x) {
            c.set(x, y, shade(RAMP_SAND, 0.7 - (y - SHORE) * 0.15, x, y));
        }
    }
    // Copies from the canvas itself, so sky, mountains, hills and pines must be finished before.
    // The source rows lie above the shore and are not written here, so a reflected pixel is not
    // read back as a source.
    for (int y = SHORE + 3; y < H; ++y) {
        const int ripple = static_cast<int>(std::lround(1.6 * std::sin(y * 0.9)));
        // Row 141 mirrors row 135 and the last row, 189, mirrors row 87, so the reflection shows
        // the lower mountains and hills and not the sun.
        const int my = 2 * SHORE - y;
        for (int x = 0; x < W; ++x) {
            // Each row is shifted sideways by up to 2 pixels. The clamp repeats the edge column
            // where the shift would reach outside; get would return CLEAR there and leave holes in
            // the lake.
            const int sxp = std::clamp(x + ripple, 0, W - 1);
            int col = my >= 0 ? darker(c.get(sxp, my), 3) : RAMP_BLUE + 3;
            // Multiplying y by 6 squeezes the noise vertically, so bright patches become thin
            // horizontal glints instead of round spots.
            if (value_noise(x, y * 6, 9, 15) > 0.82) {
                col = RAMP_SKY + 13;
            }
            c.set(x, y, col);
        }
    }
    // Birds.
    for (int i = 0; i < 5; ++i) {
        // Each bird is two short strokes meeting at (bx, by). They are spaced by 23 columns plus
        // up to 10 of jitter, so they keep their order from left to right.
        const double bx = 40 + i * 23 + rng.unit() * 10;
        const double by = 30 + rng.unit() * 30;
        draw_line(c, {bx - 4, by - 2}, {bx, by}, 1.0, RAMP_GREY + 3);
        draw_line(c, {bx, by}, {bx + 4, by - 2}, 1.0, RAMP_GREY + 3);
    }
    return c;
}

// A city at night: stars, a cratered moon, a skyline with lit windows.
Canvas night_city_scene() {
    constexpr int W = 300;
    constexpr int H = 190;
    Canvas c(W, H);
    const std::vector<int> sky = {RAMP_BLUE + 0,   RAMP_BLUE + 1,   RAMP_BLUE + 2,   RAMP_BLUE + 3,
                                  RAMP_PURPLE + 2, RAMP_PURPLE + 3, RAMP_PURPLE + 4, RAMP_PINK + 3};
    paint(c, [&](int x, int y) { return blend(sky, y / double(H), x, y, 0.35); });
    Rng rng{7};
    // Stars are limited to the top 120 rows. Those of full brightness with an index divisible by
    // three also get four dim neighbours, which makes them twinkle; set drops arms that fall
    // outside the canvas.
    for (int i = 0; i < 170; ++i) {
        const int x = rng.below(W);
        const int y = rng.below(120);
        const int bright = 9 + rng.below(7);
        c.set(x, y, RAMP_GREY + bright);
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
        // Darker to the top left and lighter to the bottom right, the reverse of the moon's own
        // shading. That reversal is what makes the spots look sunken and not raised.
        fill_ellipse(c, cr[0], cr[1], cr[2], cr[2], [](int x, int y, double nx, double ny) {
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
    // Places buildings side by side until the right edge is passed. Widths run from 14 to 35 and
    // heights from 40 to 129; the least width is above zero, so x advances on each round and the
    // loop ends.
    while (x < W) {
        const int bw = 14 + rng.below(22);
        const int bh = 40 + rng.below(90);
        const int top = H - bh;
        const int wall = (rng.below(2) == 0) ? RAMP_STONE + 2 : RAMP_GREY + 3;
        for (int y = top; y < H; ++y) {
            // Stops one column short of the building's width, which leaves a one-pixel gap before
            // the next one. The first column is a shade lighter as a lit edge.
            for (int i = x; i < std::min(W, x + bw - 1); ++i) {
                c.set(i, y, i == x ? wall + 1 : wall);
            }
        }
        // Windows are 2 x 3 pixels on a grid of 5 x 6, kept clear of the walls and the ground. The
        // draws are made even for windows past the right edge of the canvas, where set ignores the
        // pixels.
        for (int wy = top + 4; wy + 3 < H - 4; wy += 6) {
            for (int wx = x + 3; wx + 2 < x + bw - 3; wx += 5) {
                const bool lit = rng.unit() < 0.42;
                // A lit window takes a second draw for its shade, a dark one does not, so changing
                // the share of lit windows also changes the buildings that follow.
                const int col = lit ? RAMP_GOLD + 11 + rng.below(5) : RAMP_STONE + 1;
                for (int dy = 0; dy < 3; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        c.set(wx + dx, wy + dy, col);
                    }
                }
            }
        }
        // Just towers taller than 105 rows carry a mast, 10 rows high, with a red lamp one row
        // above its end.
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

// Desert dunes under a hot sky, with a pyramid and cacti.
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
    fill_polygon(c, {{60, 48}, {60, 88}, {112, 88}},
                 [](int x, int y) { return shade(RAMP_SAND, 0.45, x, y); });
    // Three rows of dunes, far to near.
    for (int layer = 0; layer < 3; ++layer) {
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
            // Positive where the dune falls to the right, so right-hand slopes are lit. The far
            // layers are also slightly brighter, by 0.05 each, as if seen through haze.
            const double slope = ridge(x + 1) - ridge(x - 1);
            const double t = 0.62 + slope * 0.45 - (y - top) / 90.0 - layer * 0.05;
            return shade(RAMP_SAND, t, x, y);
        });
    }
    // Cacti: a trunk and two arms.
    for (const double cx : {140.0, 200.0}) {
        // The right cactus stands 14 rows lower, at 126, so it appears nearer than the one at 112.
        const double foot = 112 + (cx > 180 ? 14 : 0);
        const int green = RAMP_GREEN + 6;
        draw_line(c, {cx, foot}, {cx, foot - 30}, 6, green);
        draw_line(c, {cx - 3, foot - 14}, {cx - 10, foot - 14}, 4, green);
        draw_line(c, {cx - 10, foot - 14}, {cx - 10, foot - 24}, 4, green);
        draw_line(c, {cx + 3, foot - 18}, {cx + 9, foot - 18}, 4, green);
        draw_line(c, {cx + 9, foot - 18}, {cx + 9, foot - 27}, 4, green);
        // A thin lighter stroke left of the middle of the trunk, drawn last so that the trunk does
        // not cover it.
        draw_line(c, {cx - 1, foot - 2}, {cx - 1, foot - 29}, 1.2, RAMP_GREEN + 10);
    }
    return c;
}

// An underwater view: light rays, swaying weed, rising bubbles and fish; frame f of `frames`.
Canvas underwater_scene(int f, int frames) {
    constexpr int W = 240;
    constexpr int H = 150;
    Canvas c(W, H);
    // One full turn over the whole loop. Motions that use a whole multiple of this phase return to
    // their start after the last frame; frames must not be zero.
    const double phase = TAU * f / frames;
    paint(c, [&](int x, int y) {
        // Slanted bands that move with the phase. The second factor falls from 1 at the surface to
        // 0 at row 90, so the rays fade with depth and do not reach the floor.
        const double ray = std::sin((x + y * 0.5) * 0.09 + phase) * std::max(0.0, 1 - y / 90.0);
        // Flat bands and not dithering, because dithered water would break up the runs this scene
        // is coded in.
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
    // The generator is seeded anew in each call, so root, height and colour of a plant are the
    // same in every frame and just the sway changes.
    for (int i = 0; i < 9; ++i) {
        const double bx = 10 + i * 26 + rng.unit() * 10;
        const double height = 40 + rng.unit() * 50;
        const int col = (i % 2 == 0) ? RAMP_GREEN + 7 : RAMP_FOREST + 9;
        Pt prev{bx, 134};
        for (int s = 1; s <= 12; ++s) {
            const double y = 134 - height * s / 12;
            // The factor s / 12 grows along the stem, so the root stays put and the tip swings by
            // up to 5 pixels. The added s * 0.5 delays the swing upwards and bends the weed into a
            // wave; i keeps the plants out of step.
            const double sway = 5 * std::sin(phase + s * 0.5 + i) * s / 12;
            const Pt next{bx + sway, y};
            // The width shrinks from 3.05 at the first piece to 1.4 at the twelfth. Round line
            // ends hide the joints between pieces.
            draw_line(c, prev, next, 3.2 - s * 0.15, col);
            prev = next;
        }
    }
    // Fish swimming right, wrapping around.
    for (int i = 0; i < 3; ++i) {
        // The wrap runs over the width plus 20 and 10 is then taken off, so a fish re-enters from
        // left of the canvas instead of popping up at column 0.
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
        // Hashes of the bubble's number take the place of the generator, so position, speed and
        // size belong to the bubble and not to the order of drawing, and they agree between
        // frames.
        const double bx = 15 + hash_unit(i, 1, 3) * 210 + 3 * std::sin(phase + i);
        const double speed = 1 + hash_unit(i, 2, 3) * 2;
        const double by =
            std::fmod(hash_unit(i, 3, 3) * H + H - f * speed * (H / double(frames)), double(H));
        const double r = 1.5 + hash_unit(i, 4, 3) * 2.5;
        fill_ellipse(c, bx, by, r, r, [](int, int, double nx, double ny) {
            // The squared distance, so the rim begins at a radius of about 0.74. Inside it just a
            // highlight at the top left is drawn; the rest returns -1 and shows the water behind.
            const double d = nx * nx + ny * ny;
            if (d > 0.55) {
                return RAMP_SKY + 12;
            }
            return (nx < -0.1 && ny < -0.1) ? RAMP_GREY + 15 : -1;
        });
    }
    return c;
}

// A round mandala of rings of petals in warm and cool ramps.
Canvas mandala() {
    constexpr int S = 190;
    Canvas c(S, S);
    const std::array<int, 8> ramps = {RAMP_PURPLE, RAMP_PINK, RAMP_GOLD, RAMP_ORANGE,
                                      RAMP_RED,    RAMP_BLUE, RAMP_SKY,  RAMP_GREEN};
    paint(c, [&](int x, int y) {
        const double dx = x + 0.5 - S / 2.0;
        const double dy = y + 0.5 - S / 2.0;
        const double r = std::hypot(dx, dy);
        // Corners outside the circle stay clear, which makes the picture round although its canvas
        // is square.
        if (r > S / 2.0 - 1) {
            return -1;
        }
        const double a = std::atan2(dy, dx);
        const int ring = static_cast<int>(r / 11.5);
        // Rings have 6, 8, 10 and 12 petals in turn. The number is whole, so the cosine has the
        // same value at angles -PI and PI and no seam appears on the left, where atan2 jumps.
        const int petals = 6 + 2 * (ring % 4);
        const double p = std::cos(petals * a + ring * 0.6);
        const double within = std::fmod(r, 11.5) / 11.5;
        // Highest along the middle of the ring and on a petal's axis, lower towards the ring's
        // borders. On the axis it is 1 in the middle and -0.1 at the border, still above the limit
        // of -0.4, so petals touch neighbouring rings there.
        const double petal = p - std::abs(within - 0.5) * 2.2;
        if (petal > -0.4) {
            // The ninth ring, number 8, wraps back to the first ramp, because radii up to 94 reach
            // past the eight rings the list covers.
            return band(ramps[static_cast<std::size_t>(ring) % ramps.size()], 0.45 + 0.5 * petal);
        }
        return band(RAMP_PURPLE, 0.1 + 0.15 * within);
    });
    return c;
}

// A wide night panorama for the larger screen mode: banded sky, aurora curtains, snowy mountains
// and a frozen lake. Flat colour bands, and curtains that change every four columns, keep it
// small once run coded.
Canvas aurora_panorama() {
    constexpr int W = 620;
    constexpr int H = 440;
    constexpr int LAKE = 330;
    Canvas c(W, H);
    paint(c, [&](int, int y) { return band(RAMP_BLUE, 0.02 + 0.4 * y / double(LAKE)); });
    Rng rng{2024};
    // Stars come before the curtains and the mountains, so both cover them where they overlap.
    for (int i = 0; i < 320; ++i) {
        c.set(rng.below(W), rng.below(280), RAMP_GREY + 9 + rng.below(7));
    }
    paint(c, [&](int x, int y) {
        // Rounds the column down to a multiple of four, 7 to 4 for example. Everything about the
        // curtain is computed from it, so four neighbouring pixels agree and the runs stay long.
        const int col = x / 4 * 4;
        // The curtain's lower edge waves across the sky; its brightness varies by column.
        const double edge = 190 + 45 * std::sin(col * 0.009 + 0.7) + 20 * std::sin(col * 0.031);
        // Broad noise for whole curtains plus finer noise for their folds, at most 1.2 together.
        // Columns under 0.45 stay dark, which separates one curtain from the next.
        const double glow = value_noise(col, 0, 22, 500) * 0.7 + value_noise(col, 0, 7, 501) * 0.5;
        const double above = edge - y;
        if (above < 0 || glow < 0.45) {
            return -1;
        }
        const double height = 60 + 90 * glow;
        // Brightest at the lower edge and fading upwards. A glow of 0.8 gives a height of 132 and
        // 0.5 * 1.6 = 0.8 at the edge, down to zero 132 rows up; above that it is negative and the
        // 0.08 limit drops it.
        const double t = (glow - 0.3) * (1 - above / height) * 1.6;
        if (t < 0.08) {
            return -1;
        }
        // The upper 35 percent of the curtain turns purple and the lower part green.
        return above > height * 0.65 ? band(RAMP_PURPLE, 0.25 + 0.5 * t)
                                     : band(RAMP_GREEN, 0.2 + 0.8 * t);
    });
    auto ridge = [](double x) {
        return 270 - 55 * std::abs(std::sin(x * 0.009 + 0.4)) - 22 * std::sin(x * 0.027 + 1) -
               8 * std::sin(x * 0.083);
    };
    paint(c, [&](int x, int y) {
        const double top = ridge(x);
        if (y < top || y >= LAKE) {
            return -1;
        }
        // Measured over four columns, which evens out small bumps so that the lit and shaded sides
        // form broad areas instead of flickering from column to column.
        const double slope = ridge(x + 2) - ridge(x - 2);
        // The snow reaches 6 to 14 rows below the ridge, with a wavy lower border. Its lit side is
        // near white and its shaded side light blue.
        const double snow = 10 + 4 * std::sin(x * 0.2);
        if (y < top + snow) {
            return slope > 0 ? RAMP_GREY + 15 : RAMP_SKY + 9;
        }
        // The clamp applies to the slope part alone, before the darkening with depth, so steep
        // faces cannot push the rock to the ends of the ramp.
        return band(RAMP_STONE, std::clamp(0.3 + slope * 0.05, 0.1, 0.6) - (y - top) / 400.0);
    });
    paint(c, [&](int x, int y) {
        if (y < LAKE) {
            return -1;
        }
        // The sum of two crossing waves passes through zero along curved lines, and pixels close
        // to such a line become cracks. A higher limit makes the cracks wider.
        const double crack =
            std::abs(std::sin(x * 0.05 + y * 0.31) + std::sin(x * 0.013 - y * 0.2));
        if (crack < 0.03) {
            return RAMP_GREY + 14;
        }
        return band(RAMP_SKY, 0.55 - (y - LAKE) / 300.0 + 0.1 * std::sin(y * 0.15));
    });
    return c;
}

// All 256 colours as 16 x 16 swatches of 8 x 8 pixels with a one-pixel gap (colour 0).
Canvas palette_chart() {
    // Eight pixels of colour plus one of gap. The canvas has one pixel more than 16 cells, so that
    // the grid is closed at the right and bottom as well.
    constexpr int CELL = 9;
    Canvas c(16 * CELL + 1, 16 * CELL + 1);
    paint(c, [&](int x, int y) {
        const int cx = x / CELL;
        const int cy = y / CELL;
        // The gap is the first row and column of each cell, and it also covers pixel 144, where cx
        // or cy would be 16.
        if (x % CELL == 0 || y % CELL == 0 || cx > 15 || cy > 15) {
            return 0;
        }
        // Pixel (10, 19) lies in column 1 of row 2 and shows colour 33. The swatch of the backdrop
        // colour equals CLEAR, so it stays a hole in the picture, and swatch 0 merges with the gap
        // lines around it.
        return cy * 16 + cx;
    });
    return c;
}

// The 15 ramps and the hues as horizontal bars, 16 steps of 12 pixels each.
Canvas ramp_bars() {
    Canvas c(192, 16 * 7);
    paint(c, [](int x, int y) {
        const int bar = y / 7;
        // The seventh row of each bar is left clear and separates it from the next one.
        if (y % 7 == 6) {
            return -1;
        }
        const int step = x / 12;
        if (bar == 15) {
            return step < HUE_COUNT ? hue(step) : -1;
        }
        // Takes the ramps to start at successive multiples of 16, so bar and step together are the
        // colour index. The last bar goes through hue instead and leaves its sixteenth step clear.
        return bar * 16 + step;
    });
    return c;
}

// A 5 x 7 block font for the letters of the title only.
const std::array<const char*, 7>* title_glyph(char ch) {
    // Rows run from top to bottom, and a '1' marks a filled cell. The tables are static, so the
    // pointers handed out stay valid after the call.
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
        // L doubles as the fallback: a character without a case of its own is shown as an L and no
        // null pointer is returned.
        return &L;
    }
}

// The word MORVEL in bevelled gold letters with a drop shadow; a shine sweeps across with f.
Canvas title_logo(int f, int frames) {
    constexpr int CELL = 6;
    constexpr char WORD[] = "MORVEL";
    constexpr int LETTERS = 6;
    // Holds 1 where a letter is and CLEAR elsewhere, so later steps can ask for edges. Each letter
    // takes 5 cells plus an empty one, 36 pixels, which makes the mask 216 x 42.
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
    auto on = [&](int x, int y) { return mask.get(x, y) == 1; };
    // Three pixels larger than the mask in both directions, room for the shadow, which is the same
    // mask moved by (3, 3). It is painted first so that the letters cover it.
    Canvas c(mask.w + 3, mask.h + 3);
    paint(c, [&](int x, int y) { return on(x - 3, y - 3) ? RAMP_BROWN + 2 : -1; });
    // Starts 40 pixels left of the picture and ends 40 right of it, so the first and last frame
    // show no shine and the loop has no jump. With 6 frames and a width of 219 it goes -40, 19.8,
    // and so on up to 259. The division needs at least two frames.
    const double sweep = -40 + (c.w + 80) * f / double(frames - 1);
    paint(c, [&](int x, int y) {
        if (!on(x, y)) {
            return -1;
        }
        // The y term slants the beam: lower rows are hit further left. Within 4 pixels of its
        // middle it is white, within 9 pale gold.
        const double d = std::abs(x - sweep + y * 0.6);
        if (d < 9) {
            return d < 4 ? RAMP_GREY + 15 : RAMP_GOLD + 15;
        }
        // A pixel with no letter above or to its left is on a lit edge; one with none below or to
        // its right is on a shaded edge. The lit test comes first and so wins at corners that meet
        // both.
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

// ---------------------------------------------------------------------------------------------
// Animations: each returns its frames as pictures with hot spots

// A five-pointed gold star turning through one fifth of a turn, which loops seamlessly.
std::vector<Pic> spinning_star() {
    std::vector<Pic> out;
    out.reserve(8);
    for (int f = 0; f < 8; ++f) {
        Canvas c(64, 64);
        // Frames are 9 degrees apart, and the ninth would be a turn of 72 degrees, where a
        // five-pointed star looks the same as at the start.
        const auto star = transform(star_points(5, 29, 12, 0), {32, 32}, TAU / 5 * f / 8);
        fill_polygon(c, star, [](int x, int y) {
            const double d = std::hypot(x + 0.5 - 32, y + 0.5 - 32) / 29;
            // Fades from the middle to the tips. The last term lifts the half above the rising
            // diagonal and lowers the other; it depends on the canvas and not on the star, so the
            // light stays still while the star turns.
            return shade(RAMP_GOLD, 1.0 - 0.7 * d + 0.15 * ((x + y) < 64 ? 1 : -1), x, y);
        });
        outline(c, RAMP_ORANGE + 4);
        out.push_back(centred(std::move(c)));
    }
    return out;
}

// A faceted gem that swells and shrinks, its facets catching the light in turn.
std::vector<Pic> pulsing_gem() {
    std::vector<Pic> out;
    out.reserve(6);
    for (int f = 0; f < 6; ++f) {
        Canvas c(48, 48);
        // Swells and shrinks once per loop, between about 0.66 and 0.98 at the six frames, so the
        // gem keeps clear of the canvas edge.
        const double s = 0.82 + 0.18 * std::sin(TAU * f / 6);
        const double glint = TAU * f / 6;
        // Crown (top) and pavilion (bottom) of an octagonal cut, split into facets.
        const std::vector<Pt> outline_pts = {{-20, -6}, {-12, -18}, {12, -18}, {20, -6}, {0, 22}};
        const auto shape = transform(outline_pts, {24, 24}, 0, s);
        fill_polygon(c, shape, [&](int x, int y) {
            // Undoes the scaling, so the borders between facets, given in unscaled units, grow and
            // shrink along with the outline.
            const double u = (x + 0.5 - 24) / s;
            const double v = (y + 0.5 - 24) / s;
            int facet = 0;
            // Three facets in the crown, numbered 0 to 2, and below it vertical strips 10 wide,
            // numbered 3 to 6: u = 5 gives 3 + 2 = 5.
            if (v < -6) {
                facet = u < -6 ? 0 : (u > 6 ? 2 : 1);
            } else {
                facet = 3 + static_cast<int>(std::floor((u + 20) / 10));
            }
            // Each facet lags its predecessor by 1.3 radians, so the brightness travels round the
            // gem. The phase makes one turn per loop and meets its start again.
            const double light = 0.45 + 0.4 * std::sin(glint + facet * 1.3);
            return shade(RAMP_PURPLE, light + (v < -6 ? 0.15 : 0), x, y);
        });
        outline(c, RAMP_PURPLE + 2);
        c.set(19, static_cast<int>(24 - 14 * s), RAMP_GREY + 15);
        out.push_back(centred(std::move(c)));
    }
    return out;
}

// A ball bouncing on the ground, squashed at the bottom. Each frame's picture is cut close
// around the ball; the hot spot stays on the ground below its centre, so in the high frames it
// lies below the picture and extent_down is negative.
std::vector<Pic> bouncing_ball() {
    std::vector<Pic> out;
    constexpr int FRAMES = 8;
    for (int f = 0; f < FRAMES; ++f) {
        const double t = std::abs(std::cos(PI * f / FRAMES));
        // Works out as 60 times the squared sine, so the ball slows near the top: frame 0 is on
        // the ground, frame 2 at 30 and frame 4 at 60, and the later frames come down the same
        // way.
        const double lift = 60 * (1 - t * t);
        const bool squash = f == 0;
        const double rx = squash ? 15 : 12;
        const double ry = squash ? 9 : 12;
        // Fits the canvas to the ball plus one pixel on each side: 26 x 26 in flight and 32 x 20
        // when squashed. The frames of one shape may thus differ in size.
        const int w = static_cast<int>(2 * rx) + 2;
        const int h = static_cast<int>(2 * ry) + 2;
        Canvas c(w, h);
        fill_ellipse(c, w / 2.0, h / 2.0, rx, ry, [&](int x, int y, double nx, double ny) {
            const double l = sphere_light(nx, ny);
            const bool stripe = std::abs(nx + ny * 0.3) < 0.25;
            return shade(stripe ? RAMP_GOLD : RAMP_RED, 0.15 + 0.85 * l, x, y);
        });
        // The hot spot lies as many rows below the picture's lower border as the ball is high. In
        // frame 4 it is at row 26 + 60 = 86 of a picture 26 high, which is what lifts the ball
        // while the anchor rests on the ground.
        out.push_back({std::move(c), w / 2, h + static_cast<int>(std::lround(lift))});
    }
    return out;
}

// A flickering flame of value noise, its hot spot at the base.
std::vector<Pic> flickering_flame() {
    std::vector<Pic> out;
    out.reserve(6);
    for (int f = 0; f < 6; ++f) {
        Canvas c(32, 48);
        paint(c, [&](int x, int y) {
            // u runs from -1 to 1 across the flame and v from 0 at the bottom to 1 at the top.
            // Pixel centres keep v under 1, so the power below gets a positive base.
            const double u = (x + 0.5 - 16) / 16;
            const double v = 1 - (y + 0.5) / 48;
            const double width = 0.9 * std::pow(1 - v, 0.7);
            // Both the offset and the seed change with the frame, so the frames flicker
            // independently instead of showing one noise field sliding past.
            const double n = value_noise(x, y + f * 9, 5, 300 + f) * 0.5 +
                             value_noise(x, y + f * 5, 2.5, 400 + f) * 0.25;
            // Falls off sideways relative to the width at that height, and upwards with v. The max
            // keeps the division finite near the tip, where the width goes to zero.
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

// A stick figure walking on the spot; the hot spot is between the feet.
std::vector<Pic> walking_figure() {
    std::vector<Pic> out;
    constexpr int FRAMES = 8;
    for (int f = 0; f < FRAMES; ++f) {
        Canvas c(40, 64);
        const double p = TAU * f / FRAMES;
        // Negative is upwards. The sine's absolute value peaks twice per cycle, once for each
        // step, and head, neck and hip share it so the body moves as one.
        const double bob = std::abs(std::sin(p)) * -2;
        const Pt hip{20, 36 + bob};
        const Pt neck{20, 18 + bob};
        // Draws a two-part limb. Angles are measured from straight down, with positive ones
        // swinging to the right, and the second part starts where the first ended, so a knee or
        // elbow cannot come apart.
        auto limb = [&](Pt from, double a1, double a2, double l1, double l2, int col) {
            const Pt mid{from.x + l1 * std::sin(a1), from.y + l1 * std::cos(a1)};
            const Pt end{mid.x + l2 * std::sin(a2), mid.y + l2 * std::cos(a2)};
            draw_line(c, from, mid, 2.6, col);
            draw_line(c, mid, end, 2.4, col);
        };
        // The two sides move half a cycle apart through the sign s. The first side is darker and
        // drawn first, so it appears to be the far one.
        for (int side = 0; side < 2; ++side) {
            const double s = side == 0 ? 1 : -1;
            const int col = side == 0 ? RAMP_SKY + 9 : RAMP_SKY + 14;
            const double thigh = 0.5 * s * std::sin(p);
            // The subtracted part is never negative, so the shin trails the thigh and the knee
            // bends one way.
            const double shin = thigh - 0.35 * (1 + s * std::cos(p));
            limb(hip, thigh, std::min(thigh, shin), 13, 13, col);
            // Opposite in sign to the thigh of the same side, so an arm swings back as its leg
            // goes forward.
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

// A compass rose with a turning needle, 16 points of the compass.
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
            // Every fourth mark is one of the main directions and starts nearer the centre, giving
            // 7 pixels of length against 3, with double the width.
            const double inner = k % 4 == 0 ? 26 : 30;
            // Sine for x and minus cosine for y put angle 0 at the top and count clockwise, the
            // same sense in which transform turns the needle.
            draw_line(c, {40 + inner * std::sin(a), 40 - inner * std::cos(a)},
                      {40 + 33 * std::sin(a), 40 - 33 * std::cos(a)}, k % 4 == 0 ? 2 : 1,
                      RAMP_BROWN + 4);
        }
        const double a = TAU * f / 16;
        // Two triangles sharing their base at the centre and turned by the same angle, so they
        // form one straight needle. The hub is drawn last to hide the joint.
        const auto north = transform({{0, -28}, {5, 0}, {-5, 0}}, {40, 40}, a);
        const auto south = transform({{0, 28}, {5, 0}, {-5, 0}}, {40, 40}, a);
        fill_polygon(c, north, RAMP_RED + 11);
        fill_polygon(c, south, RAMP_GREY + 13);
        fill_disc(c, 40, 40, 3, RAMP_GOLD + 12);
        out.push_back(centred(std::move(c)));
    }
    return out;
}

// A strip of rolling sea waves with foam on the crests.
std::vector<Pic> rolling_waves() {
    std::vector<Pic> out;
    constexpr int FRAMES = 8;
    for (int f = 0; f < FRAMES; ++f) {
        Canvas c(160, 40);
        const double p = TAU * f / FRAMES;
        paint(c, [&](int x, int y) {
            // The long wave moves right by one wavelength over the loop and the short one left by
            // two of its own, so frame 8 would equal frame 0. The width of 160 is a multiple of
            // both lengths, so strips placed side by side join without a step.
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

// A small moon circling a planet that is not drawn: the hot spot is the planet's centre, outside
// the moon's picture, to the left, above, right or below it in turn, so every extent is
// negative in some frame.
std::vector<Pic> orbiting_moon() {
    std::vector<Pic> out;
    out.reserve(12);
    for (int f = 0; f < 12; ++f) {
        Canvas c(16, 16);
        const double a = TAU * f / 12;
        // The light direction points from the moon back to the hot spot, so the lit side faces the
        // centre of the orbit in each frame.
        const double lx = -std::cos(a);
        const double ly = -std::sin(a);
        fill_ellipse(c, 8, 8, 7.5, 7.5, [&](int x, int y, double nx, double ny) {
            const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
            const double l = std::max(0.0, nx * lx + ny * ly + 0.3 * nz);
            return shade(RAMP_STONE, 0.08 + 0.9 * l, x, y);
        });
        // Minus the moon's place on a circle of radius 36, seen from the picture's centre. In
        // frame 0 the hot spot is at (-28, 8), left of the picture; in frame 3 it is at (8, -28),
        // above it.
        out.push_back({std::move(c), 8 - static_cast<int>(std::lround(36 * std::cos(a))),
                       8 - static_cast<int>(std::lround(36 * std::sin(a)))});
    }
    return out;
}

// A windmill whose four sails turn a quarter turn over the loop.
std::vector<Pic> windmill() {
    std::vector<Pic> out;
    out.reserve(8);
    for (int f = 0; f < 8; ++f) {
        Canvas c(72, 88);
        fill_polygon(c, {{28, 36}, {44, 36}, {48, 87}, {24, 87}},
                     [](int x, int y) { return shade(RAMP_BROWN, x < 36 ? 0.65 : 0.45, x, y); });
        fill_polygon(c, {{24, 38}, {36, 24}, {48, 38}}, RAMP_RED + 8);
        fill_polygon(c, {{32, 72}, {40, 72}, {40, 87}, {32, 87}}, RAMP_BROWN + 2);
        // A quarter turn in eight steps of 11.25 degrees. The four sails are alike, so the step
        // from the last frame back to the first is like the others.
        const double a = TAU / 4 * f / 8;
        for (int k = 0; k < 4; ++k) {
            const double b = a + TAU * k / 4;
            // The sail lies mostly to one side of its arm and is given relative to the axle at
            // (36, 34). The arm is drawn after it, so it stays visible on the cloth.
            const auto sail = transform({{2, -3}, {32, -3}, {32, 5}, {6, 5}}, {36, 34}, b);
            fill_polygon(c, sail, RAMP_SAND + 13);
            draw_line(c, {36, 34}, {36 + 33 * std::cos(b), 34 + 33 * std::sin(b)}, 1.5,
                      RAMP_BROWN + 3);
        }
        fill_disc(c, 36, 34, 2.5, RAMP_GREY + 4);
        out.push_back({std::move(c), 36, 87});
    }
    return out;
}

// A clock face whose minute hand goes round once while the hour hand moves one hour.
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
        // Marks are placed clockwise from the top, and those at 12, 3, 6 and 9 are thicker.
        for (int k = 0; k < 12; ++k) {
            const double a = TAU * k / 12;
            draw_line(c, {32 + 22 * std::sin(a), 32 - 22 * std::cos(a)},
                      {32 + 26 * std::sin(a), 32 - 26 * std::cos(a)}, k % 3 == 0 ? 2.5 : 1.5,
                      RAMP_GREY + 3);
        }
        const double minute = TAU * f / 12;
        // The hour hand starts at 3 and gains a twelfth of an hour per frame, in step with the
        // minute hand: frame 0 shows 3:00 and frame 6 half past three, with the hour hand at 105
        // degrees.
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

// A butterfly beating its wings (the wings narrow as they fold).
std::vector<Pic> butterfly() {
    std::vector<Pic> out;
    out.reserve(6);
    for (int f = 0; f < 6; ++f) {
        Canvas c(48, 40);
        // The wings are fully open in frame 0 and down to a quarter of their width in frame 3. The
        // floor keeps the ellipse radii well above zero.
        const double open = 0.25 + 0.75 * std::abs(std::cos(PI * f / 6));
        for (int side = -1; side <= 1; side += 2) {
            // The offset from the body and the radius shrink by the same factor, so the inner edge
            // stays at x = 24 and the wings do not come loose as they fold.
            const double cx = 24 + side * 11 * open;
            fill_ellipse(c, cx, 14, 11 * open, 10, [&](int x, int y, double nx, double ny) {
                const double r = std::hypot(nx, ny);
                // The spot is shifted outwards on either side by using the sign of side, which
                // keeps the two wings mirror images.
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
        fill_ellipse(c, 24, 21, 2, 13, [](int, int, double, double) { return RAMP_GREY + 2; });
        draw_line(c, {23, 9}, {18, 2}, 1, RAMP_GREY + 2);
        draw_line(c, {25, 9}, {30, 2}, 1, RAMP_GREY + 2);
        out.push_back(centred(std::move(c)));
    }
    return out;
}

// A goldfish swimming with a beating tail.
std::vector<Pic> swimming_fish() {
    std::vector<Pic> out;
    out.reserve(8);
    for (int f = 0; f < 8; ++f) {
        Canvas c(48, 28);
        // Moves just the two tips of the tail; the joint with the body and the notch keep their
        // places. One full sine over eight frames closes the loop.
        const double swing = 5 * std::sin(TAU * f / 8);
        fill_polygon(c, {{12, 14}, {1, 4 + swing}, {4, 14}, {1, 24 + swing}},
                     [](int x, int y) { return shade(RAMP_ORANGE, 0.55, x, y); });
        fill_ellipse(c, 27, 14, 16, 9, [](int x, int y, double nx, double ny) {
            return shade(RAMP_ORANGE, 0.25 + 0.75 * sphere_light(nx, ny), x, y);
        });
        fill_polygon(c, {{22, 6}, {30, 1}, {34, 6}}, RAMP_ORANGE + 10);
        fill_disc(c, 36, 11, 2.2, RAMP_GREY + 15);
        c.set(37, 11, RAMP_GREY + 1);
        out.push_back(centred(std::move(c)));
    }
    return out;
}

// A bird flapping its wings.
std::vector<Pic> flapping_bird() {
    std::vector<Pic> out;
    out.reserve(6);
    for (int f = 0; f < 6; ++f) {
        Canvas c(40, 28);
        const double lift = 10 * std::cos(TAU * f / 6);
        for (int side = -1; side <= 1; side += 2) {
            const Pt tip{20 + side * 19.0, 14 - lift};
            // The elbow follows with 0.4 of the tip's travel, so the wing bends in the stroke and
            // does not turn as a stiff rod. The tip goes from row 4 in frame 0 to row 24 in frame
            // 3.
            const Pt elbow{20 + side * 9.0, 14 - lift * 0.4 - 2};
            draw_line(c, {20, 15}, elbow, 3, RAMP_GREY + 14);
            draw_line(c, elbow, tip, 2, RAMP_GREY + 11);
            draw_line(c, {tip.x - side * 3.0, tip.y + (elbow.y - tip.y) * 0.3}, tip, 2,
                      RAMP_GREY + 3);
        }
        fill_ellipse(c, 20, 16, 4, 3, [](int, int, double, double) { return RAMP_GREY + 15; });
        c.set(20, 13, RAMP_GOLD + 12);
        out.push_back(centred(std::move(c)));
    }
    return out;
}

// A firework shell bursting into coloured sparks that spread, fall and fade.
std::vector<Pic> fireworks() {
    std::vector<Pic> out;
    constexpr int FRAMES = 10;
    for (int f = 0; f < FRAMES; ++f) {
        Canvas c(96, 96);
        // Frame 0 shows just the rising shell and its trail; the sparks start with frame 1.
        if (f == 0) {
            draw_line(c, {48, 95}, {48, 52}, 1.5, RAMP_GOLD + 12);
            fill_disc(c, 48, 50, 2, RAMP_GREY + 15);
        }
        const double r = 4 + f * 4.6;
        const double fade = 1 - f / double(FRAMES);
        for (int k = 0; k < 28; ++k) {
            // Jitter and speed are hashed from the spark's number, so a spark keeps its direction
            // and pace from frame to frame.
            const double a = TAU * k / 28 + 0.1 * hash_unit(k, 0, 5);
            const double speed = 0.75 + 0.25 * hash_unit(k, 1, 5);
            // Grows with the square of the frame number, like a fall under gravity: 0.05 in frame
            // 1 and about 4 in frame 9. The tail gets a smaller share, so the streaks tilt as they
            // drop.
            const double drop = 0.05 * f * f;
            const Pt head{48 + r * speed * std::cos(a), 48 + r * speed * std::sin(a) + drop};
            const Pt tail{48 + (r * speed - 6) * std::cos(a),
                          48 + (r * speed - 6) * std::sin(a) + drop * 0.8};
            if (f > 0) {
                // Integer division groups the sparks by four: 0 to 3 get hue 0, 4 to 7 hue 2, and
                // the last group hue 12. From frame 7 on the fade is 0.3 or less and the streaks
                // turn grey.
                const int col = hue(k / 4 * 2);
                draw_line(c, tail, head, 1.0, fade > 0.35 ? col : RAMP_GREY + 6);
                c.set(static_cast<int>(head.x), static_cast<int>(head.y), RAMP_GREY + 15);
            }
        }
        out.push_back(centred(std::move(c)));
    }
    return out;
}

// A rain cloud with drops falling in a loop.
std::vector<Pic> rain_cloud() {
    std::vector<Pic> out;
    constexpr int FRAMES = 8;
    for (int f = 0; f < FRAMES; ++f) {
        Canvas c(64, 64);
        // The drops come first so that the cloud covers the place where they appear.
        for (int k = 0; k < 16; ++k) {
            const double x = 8 + 48 * hash_unit(k, 0, 9);
            // Each drop falls 5.5 rows per frame and wraps after 44, which is eight frames, so the
            // loop closes. The hashed start spreads the drops over the height.
            const double y = 20 + std::fmod(44 * hash_unit(k, 1, 9) + f * 44.0 / FRAMES, 44.0);
            draw_line(c, {x, y}, {x - 1.5, y + 5}, 1.2, RAMP_SKY + 11);
        }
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

// A rainbow spiral turning one hue step per frame.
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
            // Colour steps along the angle and the radius together, which makes a spiral. Crossing
            // the left side changes the angle part by 15 steps, a whole round of hues, so no seam
            // shows.
            const int k = static_cast<int>(std::floor((a / TAU + r / 30) * HUE_COUNT));
            return hue(k - f);
        });
        out.push_back(centred(std::move(c)));
    }
    return out;
}

// A beating heart.
std::vector<Pic> beating_heart() {
    std::vector<Pic> out;
    out.reserve(6);
    for (int f = 0; f < 6; ++f) {
        Canvas c(48, 44);
        // Frame 1 is the beat at full size, frame 2 is on the way back, and the others rest at
        // 0.82, so the pulse is short and the pause long.
        const double s = f == 1 ? 1.0 : (f == 2 ? 0.9 : 0.82);
        paint(c, [&](int x, int y) {
            const double u = (x + 0.5 - 24) / (17 * s);
            const double v = -(y + 0.5 - 24) / (17 * s);
            // An implicit heart curve: a point is inside when the cubed term does not exceed u^2 *
            // v^3. The centre gives -1 and is inside. v is negated above because the curve expects
            // up to be positive.
            const double a = u * u + v * v - 1;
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

// A swirling plasma of vivid hues; every pixel differs from its neighbours, so raw spans.
std::vector<Pic> plasma() {
    std::vector<Pic> out;
    out.reserve(8);
    for (int f = 0; f < 8; ++f) {
        Canvas c(48, 48);
        const double p = TAU * f / 8;
        paint(c, [&](int x, int y) {
            // Four sines, so the sum lies between -4 and 4 and v / 8 brings it to a shade of 0..1.
            // The phases use p once or twice, whole numbers, so the eight frames loop.
            const double v = std::sin(x * 0.25 + p) + std::sin(y * 0.3 - p) +
                             std::sin((x + y) * 0.17 + p) +
                             std::sin(std::hypot(x - 24.0, y - 24.0) * 0.4 - 2 * p);
            // Adding the distance between two ramps moves a pixel to the same shade in the other
            // ramp. The brightest parts thus change colour without a jump in brightness.
            return shade(RAMP_PURPLE, 0.5 + v / 8, x, y) + (v > 1.2 ? RAMP_PINK - RAMP_PURPLE : 0);
        });
        out.push_back(centred(std::move(c)));
    }
    return out;
}

// A wire-frame cube tumbling about two axes.
std::vector<Pic> tumbling_cube() {
    std::vector<Pic> out;
    constexpr int FRAMES = 12;
    for (int f = 0; f < FRAMES; ++f) {
        Canvas c(64, 64);
        // A quarter turn over the loop, after which a cube's outline looks as it did at the start.
        // The tilt ax stays the same in all frames.
        const double ay = TAU * f / FRAMES / 4;
        const double ax = 0.5;
        std::array<Pt, 8> p{};
        // The three lowest bits of i choose the sign of x, y and z, so the eight numbers give the
        // eight corners. The edge loop relies on this numbering.
        for (int i = 0; i < 8; ++i) {
            const double x = (i & 1) ? 1 : -1;
            const double y = (i & 2) ? 1 : -1;
            const double z = (i & 4) ? 1 : -1;
            const double x1 = x * std::cos(ay) + z * std::sin(ay);
            const double z1 = -x * std::sin(ay) + z * std::cos(ay);
            const double y1 = y * std::cos(ax) - z1 * std::sin(ax);
            const double z2 = y * std::sin(ax) + z1 * std::cos(ax);
            // Nearer corners are spread wider: depth -1 gives a factor of 1 and depth 1 about
            // 0.69. A corner's depth stays within 1.74 of zero, so the divisor is positive.
            const double persp = 4.5 / (z2 + 5.5);
            p[static_cast<std::size_t>(i)] = {32 + 19 * x1 * persp, 32 + 19 * y1 * persp};
        }
        for (int i = 0; i < 8; ++i) {
            // Two corners share an edge when their numbers differ in one bit. Setting a bit that
            // is already set gives j equal to i and is skipped, so the 12 edges are drawn once
            // each.
            for (int b = 1; b < 8; b <<= 1) {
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

// A pendulum swinging from a pivot at the top, which is the hot spot.
std::vector<Pic> pendulum() {
    std::vector<Pic> out;
    out.reserve(10);
    for (int f = 0; f < 10; ++f) {
        Canvas c(64, 56);
        // Swings up to 0.55 radians to either side of straight down. The cosine starts at one end
        // of the swing and moves slowest there, as a real pendulum does.
        const double a = 0.55 * std::cos(TAU * f / 10);
        const Pt bob{32 + 40 * std::sin(a), 2 + 40 * std::cos(a)};
        draw_line(c, {32, 2}, bob, 1.5, RAMP_GREY + 9);
        // Drawn over the rod, whose end is at the ball's centre, so the rod seems to stop at its
        // surface.
        shaded_ball(c, bob.x, bob.y, 8, 8, RAMP_GOLD);
        fill_disc(c, 32, 2, 2, RAMP_GREY + 5);
        out.push_back({std::move(c), 32, 2});
    }
    return out;
}

// A six-armed snowflake turning through one sixth of a turn.
std::vector<Pic> snowflake() {
    std::vector<Pic> out;
    out.reserve(6);
    for (int f = 0; f < 6; ++f) {
        Canvas c(56, 56);
        for (int k = 0; k < 6; ++k) {
            // Six arms 60 degrees apart, turned by 10 degrees per frame; after six frames each arm
            // stands where the next one was.
            const double a = TAU * k / 6 + TAU / 6 * f / 6;
            // Converts a distance along the arm and one across it to canvas coordinates, so a twig
            // can be written once and come out turned with its arm.
            auto at = [&](double r, double off) {
                return Pt{28 + r * std::cos(a) - off * std::sin(a),
                          28 + r * std::sin(a) + off * std::cos(a)};
            };
            draw_line(c, at(0, 0), at(25, 0), 2, RAMP_SKY + 14);
            // Two pairs of twigs per arm, mirrored by the sign of the second coordinate, with the
            // outer pair shorter.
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

// A gold coin spinning about its vertical axis (it narrows to its rim edge-on).
std::vector<Pic> spinning_coin() {
    std::vector<Pic> out;
    out.reserve(8);
    for (int f = 0; f < 8; ++f) {
        Canvas c(40, 40);
        const double w = std::abs(std::cos(PI * f / 8));
        // The floor keeps the coin visible as a thin strip when it is edge-on in frame 4, and
        // keeps fill_ellipse from dividing by a radius near zero.
        const double rx = std::max(1.5, 18 * w);
        fill_ellipse(c, 20, 20, rx, 18, [&](int x, int y, double nx, double ny) {
            const double r = std::hypot(nx, ny);
            if (r > 0.82) {
                return RAMP_GOLD + 7;
            }
            // A brighter block in the middle. It is given in normalised offsets, so it narrows
            // together with the coin.
            const double emboss = std::abs(nx) < 0.25 && std::abs(ny) < 0.5 ? 0.25 : 0;
            return shade(RAMP_GOLD, 0.5 + 0.4 * sphere_light(nx, ny) + emboss, x, y);
        });
        out.push_back(centred(std::move(c)));
    }
    return out;
}

// A wall torch with a small flickering flame.
std::vector<Pic> wall_torch() {
    std::vector<Pic> out;
    out.reserve(4);
    for (int f = 0; f < 4; ++f) {
        Canvas c(16, 40);
        fill_polygon(c, {{5, 18}, {11, 18}, {9, 39}, {7, 39}}, RAMP_BROWN + 6);
        fill_polygon(c, {{4, 16}, {12, 16}, {11, 20}, {5, 20}}, RAMP_STONE + 7);
        paint(c, [&](int x, int y) {
            // The flame is confined to the rows above the holder, so the wood and metal drawn
            // before stay untouched.
            if (y >= 17) {
                return -1;
            }
            const double u = (x + 0.5 - 8) / 6;
            const double v = (17 - y) / 17.0;
            // The divisor is 1.05 less the height fraction, which reaches 1 in row 0, so it does
            // not drop below 0.05. The flame narrows towards the top because the divisor shrinks.
            const double heat = 1 - std::abs(u) / (1.05 - v) - v * 0.5 +
                                0.5 * value_noise(x, y + f * 4, 3, f) - 0.2;
            return heat > 0.05 ? shade(RAMP_LAVA, heat * 1.5, x, y) : -1;
        });
        out.push_back({std::move(c), 8, 39});
    }
    return out;
}

// A seven-segment counter showing 0 to 9, unlit segments faintly visible.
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
                // Picks bit s out of the digit's mask, so the order of the segment list must match
                // the order of the bits.
                const bool lit = (digits[static_cast<std::size_t>(d)] >> s) & 1;
                if (lit != pass_lit) {
                    continue;
                }
                const auto& e = seg[static_cast<std::size_t>(s)];
                // Lit and unlit segments have the same width, so the digit keeps its outline
                // whichever are lit. Lit ones get a thin bright core on top, which looks like a
                // glow.
                draw_line(c, e[0], e[1], 4.5, lit ? RAMP_RED + 11 : RAMP_RED + 3);
                if (lit) {
                    draw_line(c, e[0], e[1], 1.5, RAMP_RED + 15);
                }
            }
        }
        out.push_back({std::move(c), 0, 0});
    }
    return out;
}

// The title, with a shine sweeping across it.
std::vector<Pic> title_frames() {
    std::vector<Pic> out;
    out.reserve(6);
    for (int f = 0; f < 6; ++f) {
        // The second argument has to equal the number of frames in this loop, since the sweep of
        // the shine is spread over it.
        out.push_back({title_logo(f, 6), 0, 0});
    }
    return out;
}

// A lamp that blinks: its second frame is dark, a frame without a single span.
std::vector<Pic> blinking_lamp() {
    std::vector<Pic> out;
    out.reserve(4);
    for (int f = 0; f < 4; ++f) {
        Canvas c(20, 20);
        // Frame 1 leaves the canvas as it was created, wholly clear. Frames 0 and 2 are gold and
        // frame 3 green, which the callback decides by the frame number.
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

// ---------------------------------------------------------------------------------------------
// Icons: 24 x 24 items and symbols with a dark outline. Each draws into c; `ramp` tints the
// ones that come in several colours.

void icon_sword(Canvas& c, int ramp) {
    // Strokes from the blade down to the pommel, later ones over earlier ones: a wide blade in the
    // given ramp, a thin highlight on it, then the guard across it. The guard hides where the
    // blade meets the grip.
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
    // An arc of 2.4 radians drawn as 16 short chords whose ends coincide. The string then joins
    // the arc's two end points, so both must use the same angle of 1.2.
    for (int i = 0; i < 16; ++i) {
        const double a0 = -1.2 + 2.4 * i / 16;
        const double a1 = -1.2 + 2.4 * (i + 1) / 16;
        draw_line(c, {6 + 11 * std::cos(a0), 12 + 11 * std::sin(a0)},
                  {6 + 11 * std::cos(a1), 12 + 11 * std::sin(a1)}, 2.2, RAMP_BROWN + 9);
    }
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
    // The gold shield is filled first and a smaller one in the ramp's colour on top, which leaves
    // the gold as a rim.
    const std::vector<Pt> outer = {{3, 3}, {21, 3}, {21, 12}, {12, 22}, {3, 12}};
    fill_polygon(c, outer, RAMP_GOLD + 11);
    fill_polygon(c, {{5, 5}, {19, 5}, {19, 12}, {12, 19.5}, {5, 12}},
                 [&](int x, int y) { return shade(ramp, 0.8 - y * 0.025, x, y); });
    draw_line(c, {12, 6}, {12, 18}, 2, RAMP_GOLD + 13);
    draw_line(c, {6, 10}, {18, 10}, 2, RAMP_GOLD + 13);
}

void icon_helmet(Canvas& c, int) {
    fill_ellipse(c, 12, 13, 9, 9, [](int x, int y, double nx, double ny) {
        // Leaves out the lowest part of the ball, giving the dome a flat lower edge for the brim
        // painted next.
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
        const double r = std::hypot(nx, ny);
        // Leaves out the middle, so the ring is a true hole: the clear pixels there are skipped
        // when the icon is encoded, apart from the rim that outline darkens.
        return r < 0.65 ? -1 : shade(RAMP_GOLD, 0.3 + 0.7 * sphere_light(nx, ny), x, y);
    });
    fill_polygon(c, {{12, 2}, {16, 6}, {12, 9}, {8, 6}}, RAMP_SKY + 14);
}

void icon_amulet(Canvas& c, int) {
    // The chain is half an ellipse in ten chords, from (4, 11) on the left over the top at (12, 2)
    // to (20, 11) on the right. The pendant is drawn over the scene afterwards.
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
    // The shackle uses the same chord method as the chain of the amulet, thicker and narrower. Its
    // ends go to row 11, where the body's upper edge covers them.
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
    // Built from the lowest coin, at row 19, upwards in steps of 3.2, so each coin covers the one
    // beneath. The dark ellipse 1.5 lower is the coin's rim, and the column alternates by one
    // pixel for an untidy stack.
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
        // Above row 9 lies the crown, three flat facets getting darker to the right. Below it the
        // two halves fade downwards, with the left one brighter.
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
        // Offsets above -0.25 of the height show empty glass and those beneath it the coloured
        // liquid, which gives a level surface inside the round flask.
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
    // The pages come first, shifted right and down, so the cover drawn next leaves a strip of them
    // visible at two sides.
    fill_polygon(c, {{5, 5}, {20, 3}, {20, 19}, {5, 21}}, RAMP_GREY + 14);
    fill_polygon(c, {{3, 4}, {18, 2}, {18, 18}, {3, 20}},
                 [&](int x, int y) { return shade(ramp, 0.7 - x * 0.015, x, y); });
    draw_line(c, {4, 4}, {4, 20}, 1.5, ramp + 4);
    fill_polygon(c, {{8, 8}, {14, 7}, {14, 11}, {8, 12}}, RAMP_GOLD + 12);
}

void icon_map(Canvas& c, int) {
    fill_polygon(c, {{2, 5}, {8, 3}, {15, 5}, {22, 3}, {22, 19}, {15, 21}, {8, 19}, {2, 21}},
                 [](int x, int y) {
                     // Splits the map into three panels and darkens the middle one, which makes
                     // the flat shape look folded along columns 8 and 15.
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
    // Every fourth row is a little darker, as joints between the boards.
    fill_polygon(c, {{2, 10}, {22, 10}, {22, 21}, {2, 21}}, [](int x, int y) {
        return shade(RAMP_BROWN, 0.55 + (y % 4 == 0 ? -0.1 : 0), x, y);
    });
    fill_ellipse(c, 12, 10, 10, 6, [](int x, int y, double, double ny) {
        // Keeps just the upper half of the ellipse, so it forms a domed lid on the box and does
        // not paint over its front.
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
        // Darkens with distance from column 10, left of the bell's middle, so the highlight sits
        // towards the top left like the light in sphere_light.
        return shade(RAMP_GOLD, 0.95 - std::abs(x - 10) * 0.06, x, y);
    });
    fill_ellipse(c, 12, 6, 4, 3, [](int, int, double, double) { return RAMP_GOLD + 12; });
    fill_disc(c, 12, 20.5, 2, RAMP_BROWN + 6);
    draw_line(c, {12, 3}, {12, 1}, 1.5, RAMP_GOLD + 8);
}

void icon_hourglass(Canvas& c, int) {
    // Two glass triangles meeting tip to tip at (12, 12), with smaller ones in sand colour laid
    // over them. The frame bars come last and cover the outer edges.
    fill_polygon(c, {{5, 3}, {19, 3}, {12, 12}}, RAMP_SKY + 14);
    fill_polygon(c, {{12, 12}, {19, 21}, {5, 21}}, RAMP_SKY + 14);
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

// Two lobes and a point.
void icon_heart(Canvas& c, int) {
    paint(c, [](int x, int y) {
        const double px = x + 0.5;
        const double py = y + 0.5;
        // A pixel belongs to the heart if it is in either circle or in the triangle beneath. The
        // triangle's upper edge runs through the circles, so no gap is left between them.
        const bool lobe =
            std::hypot(px - 7.5, py - 8.5) < 5.5 || std::hypot(px - 16.5, py - 8.5) < 5.5;
        const bool point = in_polygon({{2.3, 10}, {21.7, 10}, {12, 21.5}}, px, py);
        if (!lobe && !point) {
            return -1;
        }
        return shade(RAMP_RED, 0.95 - 0.05 * std::hypot(px - 7, py - 6), x, y);
    });
}

void icon_star(Canvas& c, int) {
    // The star is built around (0, 0) and moved half a pixel below the icon's middle, as its upper
    // tip reaches further from the centre than its lower ones do.
    fill_polygon(c, transform(star_points(5, 11, 4.6, 0), {12, 12.5}, 0), [](int x, int y) {
        return shade(RAMP_GOLD, 1.0 - std::hypot(x - 12.0, y - 12.0) / 16, x, y);
    });
}

void icon_moon(Canvas& c, int) {
    paint(c, [](int x, int y) {
        const double a = std::hypot(x + 0.5 - 12, y + 0.5 - 12);
        const double b = std::hypot(x + 0.5 - 16, y + 0.5 - 9);
        // A disc of radius 10 with a second one of radius 8, set to the upper right, cut out of
        // it. What remains is a crescent open to that side.
        return a < 10 && b > 8 ? shade(RAMP_GOLD, 0.95 - a / 30, x, y) : -1;
    });
}

void icon_sun(Canvas& c, int) {
    // Rays start at radius 7, just outside the ball of radius 6, so a thin gap separates them from
    // it; outline may then fill the gap.
    for (int k = 0; k < 8; ++k) {
        const double a = TAU * k / 8;
        draw_line(c, {12 + 7 * std::cos(a), 12 + 7 * std::sin(a)},
                  {12 + 11 * std::cos(a), 12 + 11 * std::sin(a)}, 1.8, RAMP_ORANGE + 12);
    }
    shaded_ball(c, 12, 12, 6, 6, RAMP_GOLD);
}

void icon_cloud(Canvas& c, int) {
    // Each entry is centre x, centre y and radius. The lower half of a puff darkens with depth,
    // and puffs overlap in list order, so the later ones lie in front.
    for (const auto& b : std::array<std::array<double, 3>, 4>{
             {{8, 14, 5}, {13, 10, 6}, {17, 14, 5}, {12, 16, 5}}}) {
        fill_ellipse(c, b[0], b[1], b[2], b[2], [](int x, int y, double, double ny) {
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
        // A disc joined with a wedge above it that widens by 0.55 per row, from a tip about 13
        // rows over the centre. Where the two overlap either test is enough.
        const bool body = r < 7 || (v < 0 && std::abs(u) < (v + 13) * 0.55 && v > -12);
        return body ? shade(ramp, 0.85 - 0.04 * (u + v + 7), x, y) : -1;
    });
    draw_line(c, {9, 13}, {9, 16}, 1.2, RAMP_GREY + 15);
}

void icon_leaf(Canvas& c, int ramp) {
    paint(c, [&](int x, int y) {
        // Turns the coordinates by 45 degrees, with 0.707 standing in for the sine and cosine. u
        // then runs along the leaf to the upper right and v across it, and the test is an ellipse
        // with half axes 10 and about 4.5. The sign of v separates the lighter and darker half.
        const double u = (x + 0.5 - 12) * 0.707 - (y + 0.5 - 12) * 0.707;
        const double v = (x + 0.5 - 12) * 0.707 + (y + 0.5 - 12) * 0.707;
        return (u * u) / 100 + (v * v) / 20 <= 1 ? shade(ramp, v < 0 ? 0.75 : 0.5, x, y) : -1;
    });
    draw_line(c, {4, 20}, {19, 5}, 1.0, ramp + 13);
}

void icon_flower(Canvas& c, int ramp) {
    draw_line(c, {12, 12}, {12, 23}, 1.6, RAMP_GREEN + 7);
    // Six petals around (12, 9), each overlapping the one before. The stem is drawn ahead of them
    // and the golden middle after them, so both ends of the stack are tidy.
    for (int k = 0; k < 6; ++k) {
        const double a = TAU * k / 6;
        shaded_ball(c, 12 + 5 * std::cos(a), 9 + 5 * std::sin(a), 3.6, 3.6, ramp);
    }
    shaded_ball(c, 12, 9, 3, 3, RAMP_GOLD);
}

void icon_mushroom(Canvas& c, int) {
    fill_polygon(c, {{9, 12}, {15, 12}, {16, 22}, {8, 22}}, RAMP_SAND + 13);
    fill_ellipse(c, 12, 12, 10, 9, [](int x, int y, double nx, double ny) {
        // Just the upper half of the ellipse is painted, as a cap with a flat underside over the
        // top of the stem.
        if (ny > 0) {
            return -1;
        }
        // Three round spots in normalised offsets. They follow the cap if its radii are changed.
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
        // Returning CLEAR, not -1, erases what is there. The outline pass of icon_canvas
        // afterwards darkens the rim of a hole; in the largest one 12 pixels are cleared and the
        // inner 2 x 2 stay clear.
        fill_ellipse(c, h[0], h[1], h[2], h[2], [](int, int, double, double) { return CLEAR; });
    }
}

void icon_fish(Canvas& c, int ramp) {
    // The tail goes first so the body covers its tip at column 6.
    fill_polygon(c, {{6, 12}, {1, 6}, {1, 18}}, ramp + 9);
    fill_ellipse(c, 13, 12, 9, 6, [&](int x, int y, double nx, double ny) {
        return shade(ramp, 0.3 + 0.7 * sphere_light(nx, ny), x, y);
    });
    c.set(18, 10, RAMP_GREY + 1);
}

void icon_feather(Canvas& c, int) {
    paint(c, [](int x, int y) {
        // The same turn by 45 degrees as in icon_leaf, with a slimmer ellipse of half axes about
        // 9.5 and 3.5.
        const double u = (x + 0.5 - 12) * 0.707 - (y + 0.5 - 12) * 0.707;
        const double v = (x + 0.5 - 12) * 0.707 + (y + 0.5 - 12) * 0.707;
        return (u * u) / 90 + (v * v) / 12 <= 1 ? shade(RAMP_SKY, v < 0 ? 0.9 : 0.65, x, y) : -1;
    });
    draw_line(c, {3, 22}, {20, 5}, 1.0, RAMP_GREY + 14);
}

void icon_hammer(Canvas& c, int) {
    draw_line(c, {5, 21}, {15, 8}, 2.4, RAMP_BROWN + 9);
    // The head is given as a box around (0, 0) and turned by 0.65 radians, which sets it roughly
    // across the slanted handle.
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
        // The blade is thickest in the middle and tapers to both ends: 1.25 for the first and last
        // chord and 2.45 for the two in the centre.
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
        // Brightest around the flame at (12, 13) and fading outwards. The bars are drawn over this
        // glass afterwards and the foot over their lower ends.
        const double d = std::hypot(x - 12.0, y - 13.0);
        return shade(RAMP_GOLD, 1.0 - d / 9, x, y);
    });
    for (const double x : {7.0, 12.0, 17.0}) {
        draw_line(c, {x, 7}, {x, 19}, 1, RAMP_STONE + 5);
    }
    fill_polygon(c, {{6, 19}, {18, 19}, {17, 22}, {7, 22}}, RAMP_STONE + 8);
}

void icon_eye(Canvas& c, int ramp) {
    // White, iris, pupil and glint from back to front; the order matters because each lies on the
    // one before. icon_eye_shut uses the same outer ellipse so the two frames line up.
    fill_ellipse(c, 12, 12, 10, 6, [](int, int, double, double) { return RAMP_GREY + 15; });
    shaded_ball(c, 12, 12, 4.5, 4.5, ramp);
    fill_disc(c, 12, 12, 1.8, RAMP_GREY + 1);
    c.set(10, 10, RAMP_GREY + 15);
}

// The same eye with the lid closed, the second frame of the blinking eye.
void icon_eye_shut(Canvas& c, int) {
    fill_ellipse(c, 12, 12, 10, 6, [](int x, int y, double, double ny) {
        // The lid covers the eye down to just past its middle, and the lash line drawn next closes
        // it; the lower part stays clear.
        return ny < 0.15 ? shade(RAMP_SKIN, 0.7 + ny * 0.3, x, y) : -1;
    });
    draw_line(c, {2.5, 12.5}, {21.5, 12.5}, 1.2, RAMP_SKIN + 3);
}

// One row of the icon table. Several rows can share a drawing function and differ by ramp;
// functions that leave their second parameter unnamed ignore the ramp, and their rows hold 0.
struct IconDef {
    const char* name;
    void (*draw)(Canvas&, int);
    int ramp;
};

const std::vector<IconDef>& icon_defs() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. The order here is the order of the icons among the shapes and decides which coding
    // each one gets.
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

Canvas icon_canvas(void (*draw)(Canvas&, int), int ramp) {
    // Every icon passes through here, which gives them the same size and the same outline. The
    // outline must come after the drawing, and it needs a free pixel around the figure to show.
    Canvas c(24, 24);
    draw(c, ramp);
    outline(c, RAMP_GREY + 1);
    return c;
}

// ---------------------------------------------------------------------------------------------
// Terrain tiles, 8 x 8, seamless where they repeat (noise wraps every 8 pixels)

std::vector<Tile> grass_tiles() {
    std::vector<Tile> out;
    out.reserve(4);
    for (int v = 0; v < 4; ++v) {
        out.push_back(make_tile([&](int x, int y) {
            // Cell 2 and period 4 make the noise repeat after 8 pixels, so the soft shading joins
            // across tile borders. The seed moves with v to give four different tiles.
            const double n = value_noise(x, y, 2, 10 + v, 4);
            int col = shade(RAMP_GREEN, 0.35 + 0.35 * n, x, y);
            // Bright blades on about one pixel in seven. They are single pixels without neighbours
            // to match, so they do not disturb the joins.
            if (hash_unit(x, y, 20 + v) > 0.86) {
                col = RAMP_GREEN + 12;
            }
            // The last variant alone gets flowers. Within the tile the formula holds at (0, 0),
            // (4, 1), (1, 6) and (5, 7).
            if (v == 3 && (x * 5 + y * 3) % 23 == 0) {
                col = RAMP_GOLD + 13;
            }
            return col;
        }));
    }
    return out;
}

// Water whose ripples travel across the tile, eight frames in a loop.
std::vector<Tile> water_tiles() {
    std::vector<Tile> out;
    out.reserve(8);
    for (int f = 0; f < 8; ++f) {
        out.push_back(make_tile([&](int x, int y) {
            const double p = TAU * f / 8;
            // Going 8 pixels in x or y adds whole turns to both sines, so the pattern joins on all
            // sides. The phase completes one turn in eight frames, forwards in one wave and
            // backwards in the other. The sum lies within 1.5 of zero, and crests above 1.15
            // become glints.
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
            // Rows 3 and 7 are mortar, so a course is three rows high plus its joint, and two
            // courses fill the tile.
            if (y == 3 || y == 7) {
                return RAMP_GREY + 9;
            }
            // The upright joint stands at column 0 in the upper course and column 4 in the lower
            // one, which gives the half-brick offset of a wall.
            const int brick_edge = y < 3 ? 0 : 4;
            if (x == brick_edge) {
                return RAMP_GREY + 9;
            }
            const int brick = (y < 3 ? 0 : 1) * 2 + (x < brick_edge ? 0 : 1);
            // The hash gives a brick its own brightness. The top row of a course is then lifted
            // and the bottom row lowered by 0.08, which makes the brick look raised.
            const double t = 0.45 + 0.2 * hash_unit(brick, v, 30) - (y % 4 == 2 ? 0.08 : 0) +
                             (y % 4 == 0 ? 0.08 : 0);
            return shade(ramp, t, x, y);
        }));
    }
    return out;
}

// Flagstones: three stones per tile around points that wrap with the tile, joints between them.
std::vector<Tile> stone_tiles() {
    std::vector<Tile> out;
    out.reserve(4);
    for (int v = 0; v < 4; ++v) {
        // One point per stone, chosen once per tile and outside the pixel callback, so all 64
        // pixels are measured against the same three points.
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
                // Looks at each point in its own tile and in the eight tiles around it. Stones can
                // thus reach over a border and go on at the opposite side, which makes the tile
                // repeat without a seam.
                for (int ox = -8; ox <= 8; ox += 8) {
                    for (int oy = -8; oy <= 8; oy += 8) {
                        const Pt& s = seeds[static_cast<std::size_t>(k)];
                        const double d = std::hypot(x + 0.5 - s.x - ox, y + 0.5 - s.y - oy);
                        // Keeps the two smallest distances in one pass: a new best pushes the old
                        // one into second place. Missing that step would leave second too large
                        // and drop joints.
                        if (d < best) {
                            second = best;
                            best = d;
                            nearest = k;
                        } else if (d < second) {
                            second = d;
                        }
                    }
                }
            }
            // Where the two nearest points are almost equally far, the pixel lies on the border
            // between stones. Distances of 2.0 and 2.4 differ by 0.4 and give a joint; 2.0 and 3.0
            // give stone.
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
            // The ripples run mostly along the rows with a slight slant. Each variant shifts them
            // by two rows.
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

// Lava whose glowing cracks churn, eight frames in a loop.
std::vector<Tile> lava_tiles() {
    std::vector<Tile> out;
    out.reserve(8);
    for (int f = 0; f < 8; ++f) {
        out.push_back(make_tile([&](int x, int y) {
            const double p = TAU * f / 8;
            // Three waves whose sum lies within 3 of zero, so the shade would run from -0.1 to
            // 1.1; shade clamps it, leaving flat dark and bright patches. The arguments make whole
            // turns over 8 pixels and over 8 frames, so it joins in space and time.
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
            // Pebbles on about seven pixels in a hundred, from a hash that is separate for each
            // variant.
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
            // The range starts at 0.85, so the tile uses just the lightest few shades and the
            // noise is barely visible.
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
            // A white diagonal that re-enters on the other side, because x + y is taken modulo 8.
            // The second variant moves it by three pixels.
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
            // The end joint of a board, at column 2 + v in the upper board and 6 - v in the lower
            // one, so the variants break up the pattern when mixed.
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
            // Scales are four columns wide, and each row of them is shifted by half a scale
            // against the one above.
            const int cx = ((x + row * 2 + v) % 4);
            const double d = std::abs(cx - 1.5) / 2 + (y % 4) / 6.0;
            // The outer two columns in the last row of a scale are dark, which rounds its lower
            // corners. Elsewhere the shade falls with distance from the scale's upper middle.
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
            // The centre lies in 1..6 in both directions, so the four petals at distance 1 stay on
            // the tile. Variant 0 has it at (3, 2) and variant 1 at (6, 1).
            const int fx = (v * 3 + 2) % 6 + 1;
            const int fy = (v * 5 + 1) % 6 + 1;
            const int d = std::abs(x - fx) + std::abs(y - fy);
            if (d == 0) {
                return RAMP_GOLD + 14;
            }
            if (d == 1) {
                return v % 2 == 0 ? RAMP_PINK + 12 : RAMP_SKY + 13;
            }
            // The noise seed does not depend on v, so the variants share one ground and differ
            // just by the flower.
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
            // Stones are 3 x 3 with a one-pixel joint, and each second row of them is shifted by
            // two columns. The shade falls from the top left to the bottom right of a stone, which
            // rounds it.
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
            // Cell 4 with period 2 again repeats after 8 pixels. The noise ignores f, so the
            // clumps stand still and just the water between them glints.
            const double n = value_noise(x, y, 4, 90, 2);
            if (n > 0.55) {
                return shade(RAMP_FOREST, 0.35 + 0.4 * (n - 0.55), x, y);
            }
            const double glint = std::sin(TAU * (x + y) / 8 + TAU * f / 4);
            return glint > 0.9 ? RAMP_FOREST + 12 : shade(RAMP_FOREST, 0.2 + 0.1 * glint, x, y);
        }));
    }
    return out;
}

std::vector<Tile> checker_tiles() {
    return {make_tile([](int x, int y) {
                // Integer division gives squares of 4 x 4. With two squares per side the pattern
                // continues across tile borders.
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
            // The number of steps to (3, 3), so equal values form a diamond. The gold line is at
            // distance 2 or 3 depending on the variant.
            const int d = std::abs(x - 3) + std::abs(y - 3);
            if (d == 2 + v) {
                return RAMP_GOLD + 12;
            }
            // The border is on the right and bottom side alone, so tiles laid side by side share a
            // single line instead of a double one.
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
            const int block = (y < 4 ? x : (x + 4) % 8) / 4;
            if (y % 4 == 0 || (y < 4 ? x : (x + 4) % 8) % 4 == 0) {
                return RAMP_STONE + 2;
            }
            // Moss in the last two variants, on about four pixels in ten. It starts at row 4 in
            // variant 1 and at row 3 in variant 2, so it climbs with v. The joints are tested
            // earlier and stay bare.
            if (v > 0 && y > 4 - v && hash_unit(x, y, 100 + v) > 0.6) {
                return RAMP_FOREST + 8;
            }
            return shade(RAMP_STONE, 0.45 + 0.1 * block + 0.1 * hash_unit(x, y, 101), x, y);
        }));
    }
    return out;
}

// Grass meeting sand along each side and corner: a 3 x 3 set, centre all sand.
std::vector<Tile> shore_tiles() {
    std::vector<Tile> out;
    out.reserve(3);
    // Tiles are produced row by row, so tile ty * 3 + tx is the one for that place in the 3 x 3
    // set. Column 0 has grass on its left, column 2 on its right.
    for (int ty = 0; ty < 3; ++ty) {
        for (int tx = 0; tx < 3; ++tx) {
            out.push_back(make_tile([&](int x, int y) {
                // Distance into the sand from the grass border, in pixels.
                const double gx = tx == 0 ? x + 0.5 : (tx == 2 ? 7.5 - x : 8);
                const double gy = ty == 0 ? y + 0.5 : (ty == 2 ? 7.5 - y : 8);
                // The nearer border counts, so corner tiles get grass along both sides. The hash
                // moves the limit by up to 0.75: in a left tile, column 1 is grass, column 2 mixed
                // and column 3 sand. The value 8 used where there is no border lies out of reach,
                // so the centre is all sand.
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

// Up to four frames of each of eight terrains, all in one entry.
std::vector<Tile> terrain_atlas() {
    std::vector<Tile> out;
    // The makers are plain functions of one type, so they can be listed as pointers. Their order
    // gives the order of the terrains in the atlas.
    for (auto maker : {grass_tiles, water_tiles, brick_tiles, stone_tiles, sand_tiles, lava_tiles,
                       dirt_tiles, snow_tiles}) {
        const std::vector<Tile> set = maker();
        // Takes at most four tiles per terrain. Bricks and dirt have three and snow two, so the
        // atlas holds 28 tiles and the place of a terrain is not simply four times its number.
        out.insert(out.end(), set.begin(),
                   set.begin() + std::min<std::ptrdiff_t>(4, std::ssize(set)));
    }
    return out;
}

// A single tile that is one flat colour.
std::vector<Tile> single_tile() {
    return {make_tile([](int, int) { return RAMP_GOLD + 9; })};
}

// Every colour of the palette once, four tiles of 64 colours: tile k holds colours 64k to 64k+63.
std::vector<Tile> colour_tiles() {
    std::vector<Tile> out;
    out.reserve(4);
    for (int k = 0; k < 4; ++k) {
        // Tile 1, pixel (2, 3) gives 64 + 24 + 2 = 90, and the last pixel of tile 3 gives 255. The
        // values include 0 and the backdrop colour, which a tile stores like others.
        out.push_back(make_tile([k](int x, int y) { return 64 * k + 8 * y + x; }));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Small shapes that exercise the odd corners of the encoding

// The moon waxing from new to full and back, lit from the side.
std::vector<Pic> moon_phases() {
    std::vector<Pic> out;
    out.reserve(8);
    for (int f = 0; f < 8; ++f) {
        Canvas c(32, 32);
        // Gives the place of the border between light and dark, as a share of the disc's half
        // width in each row.
        const double k = std::cos(TAU * f / 8); // 1 new, -1 full
        fill_ellipse(c, 16, 16, 15, 15, [&](int x, int y, double nx, double ny) {
            // The half width of the disc at this height; scaling it by k bends the border into an
            // ellipse, as on a real moon. Frame 2 has k = 0 and lights the right half, frame 4
            // lights the whole disc, and from frame 5 the test is mirrored so the light leaves on
            // the other side.
            const double edge = std::sqrt(std::max(0.0, 1 - ny * ny));
            const bool lit = f <= 4 ? nx > k * edge : nx < -k * edge;
            return lit ? shade(RAMP_GOLD, 0.75 + 0.2 * sphere_light(nx, ny), x, y) : RAMP_STONE + 2;
        });
        out.push_back(centred(std::move(c)));
    }
    return out;
}

// A four-bladed pinwheel on a stick, turning.
std::vector<Pic> pinwheel() {
    std::vector<Pic> out;
    out.reserve(8);
    for (int f = 0; f < 8; ++f) {
        Canvas c(48, 64);
        draw_line(c, {24, 24}, {24, 63}, 2, RAMP_BROWN + 8);
        for (int k = 0; k < 4; ++k) {
            // Blades are a quarter turn apart and advance by 11.25 degrees per frame. The two
            // triangles of a blade turn by the same angle, the pale one being the folded edge.
            const double a = TAU * k / 4 + TAU / 4 * f / 8;
            fill_polygon(c, transform({{0, 0}, {20, -2}, {8, -14}}, {24, 24}, a), hue(k * 4));
            fill_polygon(c, transform({{0, 0}, {8, -14}, {2, -12}}, {24, 24}, a), RAMP_GREY + 14);
        }
        fill_disc(c, 24, 24, 2, RAMP_GOLD + 13);
        out.push_back({std::move(c), 24, 63});
    }
    return out;
}

// Two bars 300 wide: solid halves (repeat runs longer than 127) over a hue ripple in which no
// two neighbours match (literal runs longer than 127).
Canvas long_bars() {
    Canvas c(300, 6);
    paint(c, [](int x, int y) {
        if (y < 3) {
            // Two halves of 150 equal pixels each, longer than the 127 that a single repeat can
            // take here, so the encoder has to split them.
            return x < 150 ? RAMP_GOLD + 12 : RAMP_RED + 10;
        }
        // Moving one pixel right moves one hue on, also where it wraps from 14 to 0, so no pixel
        // in these rows equals its neighbour.
        return hue(x + y);
    });
    return c;
}

// A vertical line 190 high, one pixel wide: 190 one-pixel spans.
Canvas tall_line() {
    Canvas c(1, 190);
    // Dividing by 189, the last row, lets the line run through the whole ramp from its darkest
    // shade to its lightest.
    paint(c, [](int x, int y) { return shade(RAMP_SKY, y / 189.0, x, y); });
    return c;
}

// A lattice of single pixels: every row is a string of one-pixel spans with holes between.
Canvas lattice() {
    Canvas c(32, 32);
    // A checkerboard of drawn and clear pixels. The hue changes every four pixels, so blocks of
    // colour show the position when a span is put in the wrong place.
    paint(c, [](int x, int y) { return (x + y) % 2 == 0 ? hue(x / 4 + y / 4) : -1; });
    return c;
}

// A ring with a hole: every row through the hole has two spans.
Canvas ring_shape() {
    Canvas c(48, 48);
    fill_ellipse(c, 24, 24, 23, 23, [](int x, int y, double nx, double ny) {
        const double r = std::hypot(nx, ny);
        // The light is computed from offsets shrunk by 0.8, which softens the shading towards the
        // rim.
        return r < 0.55 ? -1 : shade(RAMP_SKY, 0.3 + 0.7 * sphere_light(nx * 0.8, ny * 0.8), x, y);
    });
    return c;
}

Canvas square(int size, int ramp) {
    Canvas c(size, size);
    paint(c, [&](int x, int y) {
        // The lighter rim marks the exact extent of the square, so a misplaced or clipped edge is
        // easy to see. The inside darkens to the top left, which shows the orientation.
        const bool rim = x == 0 || y == 0 || x == size - 1 || y == size - 1;
        return rim ? ramp + 14 : shade(ramp, 0.3 + 0.4 * (x + y) / (2.0 * size), x, y);
    });
    return c;
}

// A mouse pointer whose hot spot is its tip.
Canvas pointer_arrow() {
    Canvas c(13, 20);
    fill_polygon(c, {{0.5, 0.5}, {0.5, 16}, {4.5, 12.5}, {7.5, 19}, {10, 18}, {7, 12}, {12, 12}},
                 RAMP_GREY + 15);
    // The dark outline keeps the white arrow visible on light ground. The hot spot is supplied
    // where demo_shapes lists the shape.
    outline(c, RAMP_GREY + 1);
    return c;
}

// Cross hairs with an open centre.
Canvas crosshair() {
    Canvas c(17, 17);
    paint(c, [](int x, int y) {
        // The arms leave out the two pixels on either side of the centre and the centre itself, so
        // the target is not covered. The canvas is 17 wide, an odd number, so pixel 8 is a true
        // middle for the arms and the hot spot.
        const bool arm = (x == 8 && std::abs(y - 8) > 2) || (y == 8 && std::abs(x - 8) > 2);
        const double r = std::hypot(x - 8.0, y - 8.0);
        return arm || std::abs(r - 6) < 0.5 ? RAMP_RED + 12 : -1;
    });
    return c;
}

// Wraps one picture as a one-frame list with a hot spot of the caller's choice, which may lie off
// the canvas. The canvas is moved in, since the large scenes would be costly to copy.
std::vector<Pic> single(Canvas c, int hot_x, int hot_y) {
    std::vector<Pic> out;
    out.push_back({std::move(c), hot_x, hot_y});
    return out;
}

std::vector<Pic> blinking_eye() {
    std::vector<Pic> out;
    // Both frames come from icon_canvas and have the same size and centre, so the eye does not
    // shift when it blinks.
    out.push_back(centred(icon_canvas(icon_eye, RAMP_GREEN)));
    out.push_back(centred(icon_canvas(icon_eye_shut, 0)));
    return out;
}

DemoShape span_shape(std::string name, const std::vector<Pic>& pics, Coding coding) {
    // The last field is false for span shapes and true in tile_shape. It has to agree with the
    // encoding of the entry, so the two helpers set both together.
    return {std::move(name), span_entry(pics, coding), false};
}

DemoShape tile_shape(std::string name, std::vector<Tile> tiles) {
    return {std::move(name), tile_entry(std::move(tiles)), true};
}

} // namespace

std::vector<DemoShape> demo_shapes() {
    // The order of these calls is the order of the entries in the shapes file, so inserting a
    // shape renumbers the ones after it. Scenes are anchored at the middle of their lowest row,
    // for example (150, 189) on a canvas of 300 x 190.
    std::vector<DemoShape> s;
    s.push_back(span_shape("valley at dawn", single(valley_scene(), 150, 189), Coding::Runs));
    s.push_back(span_shape("title", title_frames(), Coding::Runs));
    s.push_back(span_shape("spinning star", spinning_star(), Coding::Runs));
    s.push_back(span_shape("pulsing gem", pulsing_gem(), Coding::Raw));
    s.push_back(span_shape("bouncing ball", bouncing_ball(), Coding::Runs));
    s.push_back(span_shape("flickering flame", flickering_flame(), Coding::Raw));
    s.push_back(span_shape("walking figure", walking_figure(), Coding::Mixed));
    // An entry without bytes that still takes a place in the list, number 7 counted from 0. It
    // bypasses span_shape, as there are no pictures to encode.
    s.push_back({"(empty)", {}, false});
    s.push_back(span_shape("compass", rotating_compass(), Coding::Runs));
    s.push_back(span_shape("waves", rolling_waves(), Coding::Runs));
    s.push_back(span_shape("orbiting moon", orbiting_moon(), Coding::Raw));
    s.push_back(span_shape("palette chart", single(palette_chart(), 0, 0), Coding::Runs));
    s.push_back(span_shape("ramps", single(ramp_bars(), 0, 0), Coding::Runs));
    s.push_back(span_shape("night city", single(night_city_scene(), 150, 189), Coding::Runs));
    s.push_back(span_shape("desert", single(desert_scene(), 112, 139), Coding::Raw));
    std::vector<Pic> sea;
    sea.reserve(4);
    // The loop count and the frames argument must agree, because the phase inside the scene
    // spreads one full cycle over that number.
    for (int f = 0; f < 4; ++f) {
        sea.push_back({underwater_scene(f, 4), 120, 149});
    }
    s.push_back(span_shape("underwater", sea, Coding::Runs));
    s.push_back(span_shape("mandala", {centred(mandala())}, Coding::Runs));
    s.push_back(span_shape("aurora panorama", single(aurora_panorama(), 310, 439), Coding::Runs));
    s.push_back(span_shape("windmill", windmill(), Coding::Runs));
    s.push_back(span_shape("clock", ticking_clock(), Coding::Runs));
    s.push_back(span_shape("butterfly", butterfly(), Coding::Runs));
    s.push_back(span_shape("goldfish", swimming_fish(), Coding::Mixed));
    s.push_back(span_shape("bird", flapping_bird(), Coding::Runs));
    s.push_back(span_shape("fireworks", fireworks(), Coding::Runs));
    s.push_back(span_shape("rain cloud", rain_cloud(), Coding::Raw));
    s.push_back(span_shape("rainbow spiral", rainbow_spiral(), Coding::Runs));
    s.push_back(span_shape("beating heart", beating_heart(), Coding::Runs));
    s.push_back(span_shape("plasma", plasma(), Coding::Raw));
    s.push_back(span_shape("cube", tumbling_cube(), Coding::Runs));
    s.push_back(span_shape("pendulum", pendulum(), Coding::Mixed));
    s.push_back(span_shape("snowflake", snowflake(), Coding::Runs));
    s.push_back(span_shape("coin", spinning_coin(), Coding::Raw));
    s.push_back(span_shape("torch", wall_torch(), Coding::Runs));
    s.push_back(span_shape("counter", segment_counter(), Coding::Mixed));
    s.push_back(span_shape("blinking lamp", blinking_lamp(), Coding::Runs));
    s.push_back(span_shape("blinking eye", blinking_eye(), Coding::Runs));
    s.push_back(span_shape("moon phases", moon_phases(), Coding::Raw));
    s.push_back(span_shape("pinwheel", pinwheel(), Coding::Runs));
    // Icons alternate between run coding and raw by their position, so both codings appear over
    // many small pictures. Adding an icon in the middle of the table flips the coding of those
    // after it.
    const auto& icons = icon_defs();
    for (std::size_t i = 0; i < icons.size(); ++i) {
        s.push_back(span_shape(icons[i].name, {centred(icon_canvas(icons[i].draw, icons[i].ramp))},
                               i % 2 == 0 ? Coding::Runs : Coding::Raw));
    }
    s.push_back(tile_shape("grass tiles", grass_tiles()));
    s.push_back(tile_shape("water tiles", water_tiles()));
    s.push_back(tile_shape("brick tiles", brick_tiles()));
    s.push_back(tile_shape("stone tiles", stone_tiles()));
    s.push_back(tile_shape("sand tiles", sand_tiles()));
    s.push_back(tile_shape("lava tiles", lava_tiles()));
    s.push_back(tile_shape("dirt tiles", dirt_tiles()));
    s.push_back(tile_shape("snow tiles", snow_tiles()));
    s.push_back(tile_shape("ice tiles", ice_tiles()));
    s.push_back(tile_shape("plank tiles", plank_tiles()));
    s.push_back(tile_shape("roof tiles", roof_tiles()));
    s.push_back(tile_shape("flower tiles", flower_tiles()));
    s.push_back(tile_shape("cobble tiles", cobble_tiles()));
    s.push_back(tile_shape("marsh tiles", marsh_tiles()));
    s.push_back(tile_shape("checker tiles", checker_tiles()));
    s.push_back(tile_shape("carpet tiles", carpet_tiles()));
    s.push_back(tile_shape("wall tiles", wall_tiles()));
    s.push_back(tile_shape("shore tiles", shore_tiles()));
    s.push_back(tile_shape("terrain atlas", terrain_atlas()));
    s.push_back(tile_shape("gold tile", single_tile()));
    s.push_back(tile_shape("colour tiles", colour_tiles()));
    // The smallest picture, a single white pixel. The lambda is called on the spot because a
    // Canvas starts clear and needs one set before it can be passed on.
    s.push_back(span_shape("dot",
                           single(
                               [] {
                                   Canvas c(1, 1);
                                   c.set(0, 0, RAMP_GREY + 15);
                                   return c;
                               }(),
                               0, 0),
                           Coding::Raw));
    s.push_back(span_shape("long bars", single(long_bars(), 0, 0), Coding::Runs));
    s.push_back(span_shape("tall line", single(tall_line(), 0, 0), Coding::Runs));
    s.push_back(span_shape("lattice", {centred(lattice())}, Coding::Raw));
    s.push_back(span_shape("ring", {centred(ring_shape())}, Coding::Runs));
    // Hot spots well outside the picture, on opposite sides: (-100, -60) for a 12 x 12 square and
    // (50, 40) for one of 10 x 10. Extents measured from such a point come out negative on one
    // side.
    s.push_back(
        span_shape("hot spot far up-left", single(square(12, RAMP_GREEN), -100, -60), Coding::Raw));
    s.push_back(
        span_shape("hot spot down-right", single(square(10, RAMP_BLUE), 50, 40), Coding::Runs));
    s.push_back(span_shape("pointer", single(pointer_arrow(), 0, 0), Coding::Raw));
    s.push_back(span_shape("crosshair", {centred(crosshair())}, Coding::Runs));
    return s;
}

std::vector<Palette> demo_main_palettes() {
    // The default palette stands first and serves as the source of the rest. The derived ones are
    // computed from it and not from one another, so their order can change without altering their
    // colours.
    const Palette base = default_palette();
    return {base, night_palette(base), sepia_palette(base), ember_palette(base),
            verdigris_palette(base)};
}

std::vector<Palette> demo_intro_palettes() {
    const Palette base = default_palette();
    // Three variants of the default palette, which is itself not in the list. demo_intropal_dat
    // pairs them with its high bytes by position.
    return {dawn_palette(base), greyscale_palette(base), moonlight_palette(base)};
}

std::vector<std::uint8_t> demo_shapes_vga() {
    std::vector<std::vector<std::uint8_t>> entries;
    // Walks a temporary list that lives until the loop ends, so the encoded bytes can be moved out
    // of it. Names and the tile flag are dropped here; a reader of the file has just the position
    // to go by.
    for (DemoShape& shape : demo_shapes()) {
        entries.push_back(std::move(shape.entry));
    }
    return flx_build(entries, "morvel demo shapes");
}

std::vector<std::uint8_t> demo_palettes_flx() {
    return palettes_flx(demo_main_palettes());
}

std::vector<std::uint8_t> demo_intropal_dat() {
    // The first palette has clean high bytes; the others carry junk in them, which a reader
    // must ignore.
    const std::vector<Palette> palettes = demo_intro_palettes();
    const std::vector<std::vector<std::uint8_t>> high = {
        {}, {0x00, 0x01, 0xA5, 0x00, 0xFF}, {0x12}};
    std::vector<std::vector<std::uint8_t>> entries;
    for (std::size_t i = 0; i < palettes.size(); ++i) {
        // Pairs each palette with a set of high bytes by index. The modulo reuses the sets from
        // the start should there be more palettes than sets.
        entries.push_back(encode_intro_palette(palettes[i], high[i % high.size()]));
    }
    return flx_build(entries, "morvel intro palettes");
}

bool write_demo_data(const std::string& dir) {
    // Errors are collected here, so a folder that cannot be created leads to a false result and
    // not to an exception from the filesystem library.
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    // Creating a folder that already exists is not an error, so the second test confirms that the
    // path is a folder and not, say, a plain file.
    if (error || !std::filesystem::is_directory(dir, error)) {
        return false;
    }
    const std::filesystem::path base(dir);
    // The files are built and written one after another, and the first failure ends the chain:
    // later files are not even built, while those already written stay on disk. True means that
    // all three writes reported success.
    return write_file((base / "shapes.vga").string(), demo_shapes_vga()) &&
           write_file((base / "palettes.flx").string(), demo_palettes_flx()) &&
           write_file((base / "intropal.dat").string(), demo_intropal_dat());
}
