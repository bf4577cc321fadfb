// The archives that more than one harness's seeds are made of: shapes of every kind, a sample
// of the demo archive, and damaged archives.
#include <cstddef>
#include <vector>

#include "fuzz/seeds.h"
#include "writer/demo/demo_data.h"
#include "writer/flx_writer.h"
#include "writer/shape_encoder.h"

namespace fuzz_seeds {

namespace {

// A small picture with transparent corners (colour 0 is left out), in a few colours with
// runs long enough for repeat runs.
Frame picture_frame(int w, int h, int hot_x, int hot_y, int base, bool run_coded) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool corner = (x + y < 2) || (w - 1 - x + y < 2);
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                   static_cast<std::size_t>(x)] =
                corner ? 0 : static_cast<std::uint8_t>(base + (x / 4 + y) % 5);
        }
    }
    return frame_from_image(w, h, pixels.data(), hot_x, hot_y, 0, run_coded);
}

// A tile of 64 colours counting up from base.
Tile numbered_tile(int base) {
    Tile tile{};
    for (int i = 0; i < 64; ++i) {
        tile[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(base + i);
    }
    return tile;
}

} // namespace

// Shapes of every kind, six entries.
Bytes mixed_archive() {
    std::vector<Bytes> entries;
    entries.push_back(encode_span_shape({picture_frame(12, 8, 4, 3, 20, false),
                                         picture_frame(10, 6, 2, 5, 40, true),
                                         picture_frame(6, 5, -3, 8, 60, false)}));
    entries.push_back(encode_tile_shape({numbered_tile(1), numbered_tile(65), numbered_tile(129)}));
    entries.emplace_back(); // empty entry
    entries.push_back(encode_span_shape({picture_frame(16, 4, 8, 2, 80, true)}));
    // A tile entry of 40 bytes, shorter than one tile: its first four bytes are not 40.
    Bytes short_tile;
    for (int i = 0; i < 40; ++i) {
        short_tile.push_back(static_cast<std::uint8_t>(0x90 + i));
    }
    entries.push_back(short_tile);
    // A span-coded entry whose offset0 equals its length: no frame bytes at all.
    entries.push_back({12, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0});
    return flx_build(entries, "morvel fuzz seed");
}

// A few entries of the demo archive, each under 2 KB, with several frames where they have.
Bytes demo_sample_archive() {
    std::vector<Bytes> entries;
    bool have_tiles = false;
    int spans = 0;
    for (const DemoShape& shape : demo_shapes()) {
        if (shape.entry.empty() || shape.entry.size() > 2048) {
            continue;
        }
        if (shape.tiles && !have_tiles && shape.entry.size() >= 128) {
            entries.push_back(shape.entry);
            have_tiles = true;
        } else if (!shape.tiles && spans < 2 && get_u32(shape.entry, 4) > 8) {
            entries.push_back(shape.entry);
            ++spans;
        }
        if (have_tiles && spans == 2) {
            break;
        }
    }
    return flx_build(entries, "morvel fuzz demo sample");
}

// Damaged archives: counts and offsets that point nowhere useful.
std::vector<Bytes> damaged_archives() {
    const Bytes good = encode_span_shape({picture_frame(8, 4, 2, 1, 30, true)});
    std::vector<Bytes> out;
    out.push_back(flx_build_raw(0, {}, {}));
    out.push_back(flx_build_raw(70000, {{144, static_cast<std::int32_t>(good.size())}}, good));
    out.push_back(flx_build_raw(0xFFFFFFFFU, {{200000, 50}, {0, 0}}, {}));
    out.push_back(flx_build_raw(2, {{136, 0x7FFFFFFF}, {4, 60}}, good));
    Bytes odd = good;
    set_u32(odd, 4, 13);
    out.push_back(flx_build_raw(1, {{136, static_cast<std::int32_t>(odd.size())}}, odd));
    Bytes cut = flx_build({good, good});
    cut.resize(cut.size() - 9);
    out.push_back(cut);
    return out;
}

} // namespace fuzz_seeds
