/*
 * Computes palette colours in floating point on a 0..63 channel scale and rounds them to whole
 * numbers at the end. default_palette lays out the ramps and a wheel of hues; the variants
 * recolour that layout through derive, which passes entries 1 to 254 to a lambda and then sets
 * black and the variant's own backdrop. Entries keep their places, so a picture painted with
 * palette indices can be shown under any of these palettes.
 */
#include "writer/demo/palettes.h"

#include <algorithm>
#include <cmath>

#include "writer/demo/raster.h"

namespace demo {

// Rounds to nearest, then clamps, so a recolouring may overshoot: a sepia red of 70.03 becomes 63.
Rgb6 to_rgb6(Rgbf c) {
    auto q = [](double v) {
        return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::lround(v)), 0, 63));
    };
    return {q(c.r), q(c.g), q(c.b)};
}

Rgbf mix(Rgbf a, Rgbf b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void put_ramp(Palette& p, int first, Rgbf dark, Rgbf mid, Rgbf light) {
    for (int i = 0; i < 16; ++i) {
        // Eight steps lead from dark to mid and seven from mid to light, so shade 15 lands on
        // light itself. With reds 8 and 50, shade 4 gets 29.
        const Rgbf c = i <= 8 ? mix(dark, mid, i / 8.0) : mix(mid, light, (i - 8) / 7.0);
        p[idx(first + i)] = to_rgb6(c);
    }
}

Rgbf hue_colour(double h) {
    // h in 0..1 around the colour wheel, full saturation.
    const double k = h * 6.0;
    // The channels share one trapezoid curve, shifted round the wheel. At h = 0 red has m = 5 and
    // gets 63, while green (m = 3) and blue (m = 1) get 0.
    auto channel = [&](double n) {
        const double m = std::fmod(n + k, 6.0);
        return 63.0 * (1.0 - std::clamp(std::min(m, 4.0 - m), 0.0, 1.0));
    };
    return {channel(5.0), channel(3.0), channel(1.0)};
}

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
    for (int i = 0; i < HUE_COUNT; ++i) {
        // Dividing by the count keeps h below 1, so red is not repeated at the end.
        p[idx(RAMP_HUES + i)] = to_rgb6(hue_colour(i / double(HUE_COUNT)));
    }
    p[0] = {0, 0, 0};
    p[DEMO_BACKDROP_COLOUR] = {63, 0, 63};
    return p;
}

double luminance(Rgb6 c) {
    // The weights add up to 1, so the result stays on the 0..63 scale.
    return 0.30 * c.r + 0.59 * c.g + 0.11 * c.b;
}

Palette night_palette(const Palette& base) {
    return derive(base, {44, 0, 48}, [](int i, Rgb6 c) {
        const double l = luminance(c);
        // Lights keep their warmth at night: the bright end of gold, orange and lava.
        const bool light = (i >= RAMP_ORANGE + 10 && i < RAMP_ORANGE + 16) ||
                           (i >= RAMP_GOLD + 10 && i < RAMP_GOLD + 16) || i >= RAMP_LAVA + 10;
        // The lava test has no upper end; this bound keeps the hues out of it.
        if (light && i < RAMP_HUES) {
            return Rgbf{c.r * 0.95, c.g * 0.85, c.b * 0.55};
        }
        return Rgbf{c.r * 0.22 + l * 0.08, c.g * 0.30 + l * 0.14, c.b * 0.50 + l * 0.30 + 3};
    });
}

Palette sepia_palette(const Palette& base) {
    return derive(base, {52, 10, 40}, [](int, Rgb6 c) {
        const double l = luminance(c);
        return Rgbf{l * 1.05 + 4, l * 0.86 + 2, l * 0.58};
    });
}

Palette ember_palette(const Palette& base) {
    return derive(base, {63, 8, 52}, [](int, Rgb6 c) {
        const double t = luminance(c) / 63.0;
        // Neighbouring pieces share their end colours, so there is no jump at t = 0.4 or 0.75.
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
    return derive(base, {60, 12, 60}, [](int, Rgb6 c) {
        const double t = luminance(c) / 63.0;
        return mix({0, 4, 6}, {30, 63, 56}, t);
    });
}

Palette dawn_palette(const Palette& base) {
    return derive(base, {63, 0, 63}, [](int, Rgb6 c) {
        return Rgbf{c.r * 0.9 + 7, c.g * 0.8 + 3, c.b * 0.75 + 6};
    });
}

Palette greyscale_palette(const Palette& base) {
    return derive(base, {63, 0, 63}, [](int, Rgb6 c) {
        const double l = luminance(c);
        return Rgbf{l, l, l};
    });
}

Palette moonlight_palette(const Palette& base) {
    return derive(base, {40, 8, 63}, [](int, Rgb6 c) {
        const double l = luminance(c);
        return Rgbf{l * 0.55, l * 0.75, l * 0.95 + 4};
    });
}

} // namespace demo
