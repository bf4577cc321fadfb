/*
 * Provides repeatable noise, palette-index shading and shape drawing on a Canvas. Shades are
 * chosen by comparing a fraction with the 4x4 threshold from bayer, so a gradient becomes a fixed
 * dot pattern. Shapes are tested at pixel centres and written through Canvas::set, which drops
 * positions outside. No state is kept between calls: the same arguments give the same pixels.
 */
#include "writer/demo/raster.h"

#include <cmath>

namespace demo {

double hash_unit(int x, int y, int z) {
    // Unsigned arithmetic makes negative coordinates and overflow wrap in a defined way.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8DA6B343u ^
                      static_cast<std::uint32_t>(y) * 0xD8163841u ^
                      static_cast<std::uint32_t>(z) * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h / 4294967296.0;
}

double value_noise(double x, double y, double cell, int seed, int period) {
    const double fx = x / cell;
    const double fy = y / cell;
    // floor, not truncation, keeps tx in 0..1 left of the origin: x = -1 with cell 4 gives ix = -1
    // and tx = 0.75.
    const int ix = static_cast<int>(std::floor(fx));
    const int iy = static_cast<int>(std::floor(fy));
    const double tx = fx - ix;
    const double ty = fy - iy;
    auto at = [&](int cx, int cy) {
        if (period > 0) {
            // The second remainder brings negative cells into range: -1 with period 8 becomes 7.
            cx = ((cx % period) + period) % period;
            cy = ((cy % period) + period) % period;
        }
        return hash_unit(cx, cy, seed);
    };
    // The smoothstep curve is flat at both ends, which hides creases at cell borders.
    const double sx = tx * tx * (3 - 2 * tx);
    const double sy = ty * ty * (3 - 2 * ty);
    const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
    const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

double bayer(int x, int y) {
    // Thresholds run from 1/32 to 31/32, so an exact shade is never dithered upwards.
    return (BAYER[y & 3][x & 3] + 0.5) / 16.0;
}

int shade(int ramp, double t, int x, int y) {
    const double level = std::clamp(t, 0.0, 1.0) * 15.0;
    int base = static_cast<int>(level);
    // For t = 0.5 the level is 7.5: half of the pixels take shade 7 and half shade 8.
    if (level - base > bayer(x, y)) {
        ++base;
    }
    return ramp + std::min(base, 15);
}

int band(int ramp, double t) {
    return ramp + std::clamp(static_cast<int>(std::lround(t * 15.0)), 0, 15);
}

int blend(const std::vector<int>& stops, double t, int x, int y, double soft) {
    const double pos = std::clamp(t, 0.0, 1.0) * static_cast<double>(stops.size() - 1);
    auto i = static_cast<std::size_t>(pos);
    // Negative in the flat part of a band. With soft 0.4 and pos 2.8 it is 0.5, so half of the
    // pixels take stop 3. Needs soft above 0 and at least one stop.
    const double frac = (pos - static_cast<double>(i) - (1.0 - soft)) / soft;
    if (i + 1 < stops.size() && frac > bayer(x, y)) {
        ++i;
    }
    return stops[std::min(i, stops.size() - 1)];
}

int hue(int k) {
    return RAMP_HUES + ((k % HUE_COUNT) + HUE_COUNT) % HUE_COUNT;
}

double segment_distance(double px, double py, Pt a, Pt b) {
    const double vx = b.x - a.x;
    const double vy = b.y - a.y;
    const double len2 = vx * vx + vy * vy;
    // A segment of zero length counts as a point.
    double t = len2 > 0 ? ((px - a.x) * vx + (py - a.y) * vy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = px - (a.x + t * vx);
    const double dy = py - (a.y + t * vy);
    return std::sqrt(dx * dx + dy * dy);
}

bool in_polygon(const std::vector<Pt>& poly, double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        // Comparing with > on both ends counts a shared corner once and skips horizontal edges, so
        // the division below never meets zero.
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x) {
            in = !in;
        }
    }
    return in;
}

void fill_polygon(Canvas& c, const std::vector<Pt>& poly, int colour) {
    fill_polygon(c, poly, [colour](int, int) { return colour; });
}

void draw_line(Canvas& c, Pt a, Pt b, double width, int colour) {
    const int x0 = static_cast<int>(std::floor(std::min(a.x, b.x) - width));
    const int x1 = static_cast<int>(std::ceil(std::max(a.x, b.x) + width));
    const int y0 = static_cast<int>(std::floor(std::min(a.y, b.y) - width));
    const int y1 = static_cast<int>(std::ceil(std::max(a.y, b.y) + width));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // The test is inclusive: a vertical line of width 1 at x = 10 covers columns 9 and 10.
            if (segment_distance(x + 0.5, y + 0.5, a, b) <= width / 2) {
                c.set(x, y, colour);
            }
        }
    }
}

void fill_disc(Canvas& c, double cx, double cy, double r, int colour) {
    fill_ellipse(c, cx, cy, r, r, [colour](int, int, double, double) { return colour; });
}

double sphere_light(double nx, double ny) {
    const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
    return std::clamp(0.25 + 0.75 * (-0.45 * nx - 0.55 * ny + 0.70 * nz), 0.0, 1.0);
}

void shaded_ball(Canvas& c, double cx, double cy, double rx, double ry, int ramp) {
    fill_ellipse(c, cx, cy, rx, ry, [&](int x, int y, double nx, double ny) {
        return shade(ramp, 0.1 + 0.9 * sphere_light(nx, ny), x, y);
    });
}

void outline(Canvas& c, int colour) {
    // Neighbours are read from a copy; otherwise fresh outline pixels would count as drawn and the
    // outline would spread.
    const Canvas before = c;
    for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
            if (before.get(x, y) != CLEAR) {
                continue;
            }
            if (before.get(x - 1, y) != CLEAR || before.get(x + 1, y) != CLEAR ||
                before.get(x, y - 1) != CLEAR || before.get(x, y + 1) != CLEAR) {
                c.set(x, y, colour);
            }
        }
    }
}

// The points are relative to (0, 0); they are turned and scaled there, then moved to centre. With
// y pointing down, a positive angle turns clockwise.
std::vector<Pt> transform(const std::vector<Pt>& pts, Pt centre, double angle, double scale) {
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
    std::vector<Pt> out;
    for (int i = 0; i < 2 * points; ++i) {
        const double r = (i % 2 == 0) ? outer : inner;
        // Starts straight up and alternates outer and inner corners; five points give steps of 36
        // degrees.
        const double a = angle - PI / 2 + i * PI / points;
        out.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return out;
}

int darker(int c, int n) {
    if (c >= RAMP_HUES) {
        return c;
    }
    // Relies on ramps starting at multiples of 16: 0x35 less 3 is 0x32, and less 7 it stops at
    // 0x30.
    return (c & ~15) + std::max(0, (c & 15) - n);
}

} // namespace demo
