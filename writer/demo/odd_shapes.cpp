/*
 * Builds pictures of unusual size and layout, such as very long, one pixel wide, chequered or
 * holed ones, and a few short animations. Still pictures are returned as bare canvases, to which
 * single() can add a hot spot; animations return finished frames, each on its own canvas.
 */
#include "writer/demo/odd_shapes.h"

#include <cmath>
#include <utility>

#include "writer/demo/icons.h"

namespace demo {

std::vector<Pic> moon_phases() {
    std::vector<Pic> out;
    out.reserve(8);
    for (int f = 0; f < 8; ++f) {
        Canvas c(32, 32);
        const double k = std::cos(TAU * f / 8); // 1 new, -1 full
        fill_ellipse(c, 16, 16, 15, 15, [&](int x, int y, double nx, double ny) {
            const double edge = std::sqrt(std::max(0.0, 1 - ny * ny));
            // Up to frame 4 the light grows from the right; later frames mirror the test, so it
            // shrinks towards the left. At f = 2, k is 0 and the right half is lit; at f = 6, the
            // left half.
            const bool lit = f <= 4 ? nx > k * edge : nx < -k * edge;
            return lit ? shade(RAMP_GOLD, 0.75 + 0.2 * sphere_light(nx, ny), x, y) : RAMP_STONE + 2;
        });
        out.push_back(centred(std::move(c)));
    }
    return out;
}

std::vector<Pic> pinwheel() {
    std::vector<Pic> out;
    out.reserve(8);
    for (int f = 0; f < 8; ++f) {
        Canvas c(48, 64);
        draw_line(c, {24, 24}, {24, 63}, 2, RAMP_BROWN + 8);
        for (int k = 0; k < 4; ++k) {
            // Blades stand a quarter turn apart and each frame adds 11.25 degrees, so an eighth
            // step would put each blade where the next one began.
            const double a = TAU * k / 4 + TAU / 4 * f / 8;
            fill_polygon(c, transform({{0, 0}, {20, -2}, {8, -14}}, {24, 24}, a), hue(k * 4));
            fill_polygon(c, transform({{0, 0}, {8, -14}, {2, -12}}, {24, 24}, a), RAMP_GREY + 14);
        }
        fill_disc(c, 24, 24, 2, RAMP_GOLD + 13);
        out.push_back({std::move(c), 24, 63});
    }
    return out;
}

Canvas long_bars() {
    Canvas c(300, 6);
    paint(c, [](int x, int y) {
        // Each upper row is two flat runs of 150 pixels; in the lower rows the hue index changes
        // at each pixel.
        if (y < 3) {
            return x < 150 ? RAMP_GOLD + 12 : RAMP_RED + 10;
        }
        return hue(x + y);
    });
    return c;
}

Canvas tall_line() {
    Canvas c(1, 190);
    paint(c, [](int x, int y) { return shade(RAMP_SKY, y / 189.0, x, y); });
    return c;
}

Canvas lattice() {
    Canvas c(32, 32);
    // No two side-by-side pixels are both drawn, so each row breaks into 16 one-pixel pieces.
    paint(c, [](int x, int y) { return (x + y) % 2 == 0 ? hue(x / 4 + y / 4) : -1; });
    return c;
}

Canvas ring_shape() {
    Canvas c(48, 48);
    fill_ellipse(c, 24, 24, 23, 23, [](int x, int y, double nx, double ny) {
        const double r = std::hypot(nx, ny);
        return r < 0.55 ? -1 : shade(RAMP_SKY, 0.3 + 0.7 * sphere_light(nx * 0.8, ny * 0.8), x, y);
    });
    return c;
}

Canvas square(int size, int ramp) {
    Canvas c(size, size);
    paint(c, [&](int x, int y) {
        const bool rim = x == 0 || y == 0 || x == size - 1 || y == size - 1;
        return rim ? ramp + 14 : shade(ramp, 0.3 + 0.4 * (x + y) / (2.0 * size), x, y);
    });
    return c;
}

Canvas pointer_arrow() {
    Canvas c(13, 20);
    fill_polygon(c, {{0.5, 0.5}, {0.5, 16}, {4.5, 12.5}, {7.5, 19}, {10, 18}, {7, 12}, {12, 12}},
                 RAMP_GREY + 15);
    outline(c, RAMP_GREY + 1);
    return c;
}

Canvas crosshair() {
    Canvas c(17, 17);
    paint(c, [](int x, int y) {
        // The > 2 stops the arms short of the middle, leaving the centre open.
        const bool arm = (x == 8 && std::abs(y - 8) > 2) || (y == 8 && std::abs(x - 8) > 2);
        const double r = std::hypot(x - 8.0, y - 8.0);
        return arm || std::abs(r - 6) < 0.5 ? RAMP_RED + 12 : -1;
    });
    return c;
}

std::vector<Pic> single(Canvas c, int hot_x, int hot_y) {
    std::vector<Pic> out;
    out.push_back({std::move(c), hot_x, hot_y});
    return out;
}

std::vector<Pic> blinking_eye() {
    std::vector<Pic> out;
    out.push_back(centred(icon_canvas(icon_eye, RAMP_GREEN)));
    // Both frames pass through icon_canvas() and centred(), so size and hot spot agree and the eye
    // stays in place.
    out.push_back(centred(icon_canvas(icon_eye_shut, 0)));
    return out;
}

} // namespace demo
