// The demo palettes: a default of fifteen 16-shade ramps and 15 hues, and its variants
// (night, sepia, ember, verdigris; the intro's dawn, greyscale and moonlight).
#pragma once

#include "writer/demo/demo_data.h"
#include "writer/palette_writer.h"

namespace demo {

struct Rgbf {
    double r;
    double g;
    double b;
};

Rgb6 to_rgb6(Rgbf c);

Rgbf mix(Rgbf a, Rgbf b, double t);

// Fills 16 shades from dark through mid (at shade 8) to light.
void put_ramp(Palette& p, int first, Rgbf dark, Rgbf mid, Rgbf light);

Rgbf hue_colour(double h);

Palette default_palette();

double luminance(Rgb6 c);

// Applies f to colours 1 to 254, keeping black and the backdrop.
template <class F> Palette derive(const Palette& base, Rgb6 backdrop, F f) {
    Palette p = base;
    for (int i = 1; i < DEMO_BACKDROP_COLOUR; ++i) {
        p[static_cast<std::size_t>(i)] = to_rgb6(f(i, base[static_cast<std::size_t>(i)]));
    }
    p[0] = {0, 0, 0};
    p[DEMO_BACKDROP_COLOUR] = backdrop;
    return p;
}

Palette night_palette(const Palette& base);

Palette sepia_palette(const Palette& base);

Palette ember_palette(const Palette& base);

Palette verdigris_palette(const Palette& base);

Palette dawn_palette(const Palette& base);

Palette greyscale_palette(const Palette& base);

Palette moonlight_palette(const Palette& base);

} // namespace demo
