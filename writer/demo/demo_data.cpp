/*
 * Assembles the demo archives in memory and writes them to disk. demo_shapes draws and encodes
 * each entry, demo_shapes_vga keeps only the bytes and packs them, and the palette functions do
 * the same for the two palette files. Position in each list is the index in the archive, so
 * inserting or reordering lines renumbers what follows. Nothing is cached: each call generates its
 * data again.
 */
#include "writer/demo/demo_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

#include "writer/flx_writer.h"
#include "writer/shape_encoder.h"

#include "writer/demo/effects.h"
#include "writer/demo/entries.h"
#include "writer/demo/icons.h"
#include "writer/demo/odd_shapes.h"
#include "writer/demo/palettes.h"
#include "writer/demo/scenes.h"
#include "writer/demo/sprites.h"
#include "writer/demo/tiles.h"

using namespace demo;

namespace {

// Encodes the frames at once, so the pictures needn't outlive the call; the false marks the entry
// as span coded.
DemoShape span_shape(std::string name, const std::vector<Pic>& pics, Coding coding) {
    return {std::move(name), span_entry(pics, coding), false};
}

// Takes the tiles by value and moves them on, since tile_entry may alter the first pixel of its
// own copy.
DemoShape tile_shape(std::string name, std::vector<Tile> tiles) {
    return {std::move(name), tile_entry(std::move(tiles)), true};
}

} // namespace

// A table of data, one line a case: long by nature.
// NOLINTNEXTLINE(readability-function-size)
std::vector<DemoShape> demo_shapes() {
    // Filled strictly in archive order. The two numbers given to single are the picture's hot
    // spot, while centred works it out from the canvas. The Coding argument varies from entry to
    // entry, so that the archive holds raw, run-coded and mixed spans.
    std::vector<DemoShape> s;
    s.push_back(span_shape("valley at dawn", single(valley_scene(), 150, 189), Coding::runs));
    s.push_back(span_shape("title", title_frames(), Coding::runs));
    s.push_back(span_shape("spinning star", spinning_star(), Coding::runs));
    s.push_back(span_shape("pulsing gem", pulsing_gem(), Coding::raw));
    s.push_back(span_shape("bouncing ball", bouncing_ball(), Coding::runs));
    s.push_back(span_shape("flickering flame", flickering_flame(), Coding::raw));
    s.push_back(span_shape("walking figure", walking_figure(), Coding::mixed));
    // Must stay at index 7, the value of DEMO_EMPTY_ENTRY: seven entries, 0 to 6, come before it.
    // Adding or removing a line above means changing that constant too.
    s.push_back({"(empty)", {}, false});
    s.push_back(span_shape("compass", rotating_compass(), Coding::runs));
    s.push_back(span_shape("waves", rolling_waves(), Coding::runs));
    s.push_back(span_shape("orbiting moon", orbiting_moon(), Coding::raw));
    s.push_back(span_shape("palette chart", single(palette_chart(), 0, 0), Coding::runs));
    s.push_back(span_shape("ramps", single(ramp_bars(), 0, 0), Coding::runs));
    s.push_back(span_shape("night city", single(night_city_scene(), 150, 189), Coding::runs));
    s.push_back(span_shape("desert", single(desert_scene(), 112, 139), Coding::raw));
    // Four frames of one scene, each drawn for its step f of 4. All share the hot spot (120, 149),
    // so they line up when shown in turn.
    std::vector<Pic> sea;
    sea.reserve(4);
    for (int f = 0; f < 4; ++f) {
        sea.push_back({underwater_scene(f, 4), 120, 149});
    }
    s.push_back(span_shape("underwater", sea, Coding::runs));
    s.push_back(span_shape("mandala", {centred(mandala())}, Coding::runs));
    s.push_back(span_shape("aurora panorama", single(aurora_panorama(), 310, 439), Coding::runs));
    s.push_back(span_shape("windmill", windmill(), Coding::runs));
    s.push_back(span_shape("clock", ticking_clock(), Coding::runs));
    s.push_back(span_shape("butterfly", butterfly(), Coding::runs));
    s.push_back(span_shape("goldfish", swimming_fish(), Coding::mixed));
    s.push_back(span_shape("bird", flapping_bird(), Coding::runs));
    s.push_back(span_shape("fireworks", fireworks(), Coding::runs));
    s.push_back(span_shape("rain cloud", rain_cloud(), Coding::raw));
    s.push_back(span_shape("rainbow spiral", rainbow_spiral(), Coding::runs));
    s.push_back(span_shape("beating heart", beating_heart(), Coding::runs));
    s.push_back(span_shape("plasma", plasma(), Coding::raw));
    s.push_back(span_shape("cube", tumbling_cube(), Coding::runs));
    s.push_back(span_shape("pendulum", pendulum(), Coding::mixed));
    s.push_back(span_shape("snowflake", snowflake(), Coding::runs));
    s.push_back(span_shape("coin", spinning_coin(), Coding::raw));
    s.push_back(span_shape("torch", wall_torch(), Coding::runs));
    s.push_back(span_shape("counter", segment_counter(), Coding::mixed));
    s.push_back(span_shape("blinking lamp", blinking_lamp(), Coding::runs));
    s.push_back(span_shape("blinking eye", blinking_eye(), Coding::runs));
    s.push_back(span_shape("moon phases", moon_phases(), Coding::raw));
    s.push_back(span_shape("pinwheel", pinwheel(), Coding::runs));
    // Icons follow the 38 entries above, so icon i has index 38 + i as long as nothing is inserted
    // before it.
    const auto& icons = icon_defs();
    for (std::size_t i = 0; i < icons.size(); ++i) {
        // Even icons are run coded and odd ones raw, so both codings meet the same kind of
        // picture: icon 2, at index 40, is run coded and icon 3, at index 41, is raw.
        s.push_back(span_shape(icons[i].name, {centred(icon_canvas(icons[i].draw, icons[i].ramp))},
                               i % 2 == 0 ? Coding::runs : Coding::raw));
    }
    // From here to the colour tiles the entries are tile shapes, with the tiles flag set; they
    // carry no hot spots and no Coding.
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
    // The smallest picture, one pixel. A new canvas is filled with CLEAR, so without the set call
    // the frame would have no pixel at all. RAMP_GREY + 15 is the last, lightest shade of the grey
    // ramp.
    s.push_back(span_shape("dot",
                           single(
                               [] {
                                   Canvas c(1, 1);
                                   c.set(0, 0, RAMP_GREY + 15);
                                   return c;
                               }(),
                               0, 0),
                           Coding::raw));
    s.push_back(span_shape("long bars", single(long_bars(), 0, 0), Coding::runs));
    s.push_back(span_shape("tall line", single(tall_line(), 0, 0), Coding::runs));
    s.push_back(span_shape("lattice", {centred(lattice())}, Coding::raw));
    s.push_back(span_shape("ring", {centred(ring_shape())}, Coding::runs));
    // The hot spot lies outside the 12 x 12 square, 100 pixels left of and 60 above its top left
    // corner, which makes both coordinates negative.
    s.push_back(
        span_shape("hot spot far up-left", single(square(12, RAMP_GREEN), -100, -60), Coding::raw));
    // The opposite case: the square covers 0 to 9 both ways, and the hot spot (50, 40) is beyond
    // its right and bottom edges.
    s.push_back(
        span_shape("hot spot down-right", single(square(10, RAMP_BLUE), 50, 40), Coding::runs));
    s.push_back(span_shape("pointer", single(pointer_arrow(), 0, 0), Coding::raw));
    s.push_back(span_shape("crosshair", {centred(crosshair())}, Coding::runs));
    return s;
}

// Each variant is derived from the same base, not from the one before it. The order fixes the
// palette index: the default is 0, night 1 and verdigris 4.
std::vector<Palette> demo_main_palettes() {
    const Palette base = default_palette();
    return {base, night_palette(base), sepia_palette(base), ember_palette(base),
            verdigris_palette(base)};
}

// The default serves only as the base here and isn't itself in the list, so index 0 is dawn.
std::vector<Palette> demo_intro_palettes() {
    const Palette base = default_palette();
    return {dawn_palette(base), greyscale_palette(base), moonlight_palette(base)};
}

std::vector<std::uint8_t> demo_shapes_vga() {
    std::vector<std::vector<std::uint8_t>> entries;
    // A non-const reference, so that each entry's bytes can be moved out rather than copied; the
    // names are dropped with the temporary list. The empty entry is pushed like the others, which
    // keeps the later indexes in place.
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
    // One row per palette in order: none for dawn, five bytes for greyscale, one for moonlight.
    const std::vector<std::vector<std::uint8_t>> high = {
        {}, {0x00, 0x01, 0xA5, 0x00, 0xFF}, {0x12}};
    std::vector<std::vector<std::uint8_t>> entries;
    for (std::size_t i = 0; i < palettes.size(); ++i) {
        // The modulo keeps the row index in range should palettes be added: a fourth would use row
        // 0 again.
        entries.push_back(encode_intro_palette(palettes[i], high[i % high.size()]));
    }
    return flx_build(entries, "morvel intro palettes");
}

bool write_demo_data(const std::string& dir) {
    std::error_code error;
    // The error_code overload reports failure through error instead of throwing. A directory that
    // already exists is no error.
    std::filesystem::create_directories(dir, error);
    // Checked separately, so that a path naming something other than a directory is refused before
    // any file is written.
    if (error || !std::filesystem::is_directory(dir, error)) {
        return false;
    }
    const std::filesystem::path base(dir);
    // The && chain runs left to right and stops at the first failure, so the data of the files
    // after it isn't even generated.
    return write_file((base / "shapes.vga").string(), demo_shapes_vga()) &&
           write_file((base / "palettes.flx").string(), demo_palettes_flx()) &&
           write_file((base / "intropal.dat").string(), demo_intropal_dat());
}
