// The demo's large pictures: scenes, the palette chart, ramp bars and the title.
#pragma once

#include "writer/demo/raster.h"

namespace demo {

// A valley at dawn: sky, sun, snowy mountains, green hills with pines, a lake with reflections.
Canvas valley_scene();

// A city at night: stars, a cratered moon, a skyline with lit windows.
Canvas night_city_scene();

// Desert dunes under a hot sky, with a pyramid and cacti.
Canvas desert_scene();

// An underwater view: light rays, swaying weed, rising bubbles and fish; frame f of `frames`.
Canvas underwater_scene(int f, int frames);

// A round mandala of rings of petals in warm and cool ramps.
Canvas mandala();

// A wide night panorama for the larger screen mode: banded sky, aurora curtains, snowy mountains
// and a frozen lake. Flat colour bands, and curtains that change every four columns, keep it
// small once run coded.
Canvas aurora_panorama();

// All 256 colours as 16 x 16 swatches of 8 x 8 pixels with a one-pixel gap (colour 0).
Canvas palette_chart();

// The 15 ramps and the hues as horizontal bars, 16 steps of 12 pixels each.
Canvas ramp_bars();

// A 5 x 7 block font for the letters of the title only.
const std::array<const char*, 7>* title_glyph(char ch);

// The word MORVEL in bevelled gold letters with a drop shadow; a shine sweeps across with f.
Canvas title_logo(int f, int frames);

} // namespace demo
