// The demo data set: a shape archive, a main palette archive and an intro palette archive, all
// generated in code, deterministically (fixed-seed generators, no clock, no input files).
//
// Colour layout shared by every demo palette, so that each palette recolours the same shapes:
// colour 0 is black (the erase colour) and colour 255 the backdrop (a magenta, never used by a
// shape pixel); from 0 on, fifteen ramps of 16 shades each, darkest first, and 15 vivid hues.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writer/palette_writer.h"

// First index of each 16-shade ramp of the demo palettes, and of the 15 vivid hues.
enum DemoRamp : int {
    RAMP_GREY = 0,
    RAMP_RED = 16,
    RAMP_ORANGE = 32,
    RAMP_GOLD = 48,
    RAMP_GREEN = 64,
    RAMP_FOREST = 80,
    RAMP_BLUE = 96,
    RAMP_SKY = 112,
    RAMP_PURPLE = 128,
    RAMP_SKIN = 144,
    RAMP_BROWN = 160,
    RAMP_SAND = 176,
    RAMP_PINK = 192,
    RAMP_STONE = 208,
    RAMP_LAVA = 224,
    RAMP_HUES = 240,
};
constexpr int DEMO_BACKDROP_COLOUR = 255;

// The index of the empty entry (record offset 0) in the demo shape archive.
constexpr int DEMO_EMPTY_ENTRY = 7;

// One entry of the demo shape archive: a short name for listings, and its bytes (empty for the
// empty entry). `tiles` tells a tile shape from a span-coded one.
struct DemoShape {
    std::string name;
    std::vector<std::uint8_t> entry;
    bool tiles = false;
};

// Every entry of the demo shape archive, in archive order. Never fails.
std::vector<DemoShape> demo_shapes();
// The main palettes (default, night, sepia, ember, verdigris), in archive order. Never fails.
std::vector<Palette> demo_main_palettes();
// The intro palettes (dawn, greyscale, moonlight), in archive order. Never fails.
std::vector<Palette> demo_intro_palettes();

// The bytes of the three demo files. Never fail (each is a well-formed FLX archive).
std::vector<std::uint8_t> demo_shapes_vga();
std::vector<std::uint8_t> demo_palettes_flx();
std::vector<std::uint8_t> demo_intropal_dat();

// Writes dir/shapes.vga, dir/palettes.flx and dir/intropal.dat, creating dir and its parents
// when missing. Returns false when dir can't be created or a file can't be written; files
// written before the failure remain.
bool write_demo_data(const std::string& dir);
