// Every prefix of the fixture archives (cut at every byte) and a few hundred prefixes of the
// demo data set, each opened by a whole in-process run of the viewer and browsed with a
// short key script: every run must end through the normal shutdown, read the count the
// prefix holds, and show the first shape exactly as the whole file does once the prefix
// holds all of it. The sanitizer build checks every read on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <unistd.h>

#include "tests/support/test_support.h"
#include "viewer/state.h"
#include "writer/demo/demo_data.h"
#include "writer/flx_writer.h"
#include "writer/shape_encoder.h"

namespace {

const std::string BANNER_END = ", Subject: morvel\n";

// Start at shape 0, then Right, "+", "R", "C", End, Esc.
std::vector<int> browse_keys() {
    return key_script({keys::line("0"), keys::right(), {'+', 'R', 'C'}, keys::end(), {KEY_ESC}});
}
// Where the first shape is on the screen: the third key read (after "0" and Enter).
constexpr std::size_t FIRST_DRAW = 2;

Frame picture(int w, int h, int hot_x, int hot_y, int base, bool run_coded) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool hole = (x + 2 * y) % 7 == 0;
            pixels[static_cast<std::size_t>(y) * w + x] =
                hole ? 0 : static_cast<std::uint8_t>(base + (x / 3 + y) % 6);
        }
    }
    return frame_from_image(w, h, pixels.data(), hot_x, hot_y, 0, run_coded);
}

// Shape 0 span-coded with three frames (raw, run-coded, hot spot outside), then tiles, an
// empty entry, a one-frame run-coded shape and a tile entry shorter than a tile.
Bytes span_first_archive() {
    return flx_build(
        {encode_span_shape({picture(12, 7, 3, 2, 20, false), picture(9, 6, 4, 5, 40, true),
                            picture(5, 4, -2, 6, 60, false)}),
         encode_tile_shape({numbered_tile(1), numbered_tile(65)}),
         {},
         encode_span_shape({picture(14, 3, 7, 1, 80, true)}),
         Bytes{0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A}});
}

// Shape 0 a tile shape of three frames, then a span-coded shape.
Bytes tile_first_archive() {
    return flx_build(
        {encode_tile_shape({numbered_tile(3), numbered_tile(67), numbered_tile(131)}),
         encode_span_shape({picture(10, 10, 5, 5, 100, true), picture(10, 10, 0, 0, 110, false)})});
}

std::vector<std::size_t> every_byte(std::size_t size) {
    std::vector<std::size_t> cuts;
    for (std::size_t n = 0; n < size; ++n) {
        cuts.push_back(n);
    }
    return cuts;
}

// Evenly spread cuts, and the bytes around the header, the table's end and the first
// entries' ends, where a cut changes what is read.
std::vector<std::size_t> spread_cuts(const Bytes& archive, std::size_t points) {
    std::set<std::size_t> cuts;
    for (std::size_t i = 0; i < points; ++i) {
        cuts.insert(archive.size() * i / points);
    }
    const std::uint32_t count = get_u32(archive, 84);
    std::vector<std::size_t> edges = {84, 88, 128, flx_data_start(count)};
    for (std::uint32_t k = 0; k < std::min<std::uint32_t>(count, 8); ++k) {
        edges.push_back(get_u32(archive, 128 + 8 * k) + get_u32(archive, 132 + 8 * k));
    }
    for (const std::size_t edge : edges) {
        for (std::size_t n = edge > 3 ? edge - 3 : 0; n <= edge + 3; ++n) {
            if (n < archive.size()) {
                cuts.insert(n);
            }
        }
    }
    return {cuts.begin(), cuts.end()};
}

// The last entry index the viewer must read from the first n bytes: the count's low 16 bits
// minus one, bytes past the cut reading as 0.
std::int32_t last_shape_of_prefix(const Bytes& archive, std::size_t n) {
    std::uint32_t low = 0;
    for (std::size_t i = 84; i < 86 && i < n; ++i) {
        low |= static_cast<std::uint32_t>(archive[i]) << (8U * (i - 84));
    }
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low - 1U));
}

// The first byte past entry 0 (its record and its bytes), or 0 when it is empty.
std::size_t end_of_first_entry(const Bytes& archive) {
    const std::uint32_t offset = get_u32(archive, 128);
    return offset == 0 ? 136 : std::max<std::size_t>(offset + get_u32(archive, 132), 136);
}

// A 32-bit field as the viewer reads it from bytes: those past the end read as 0.
std::uint32_t field32(const Bytes& bytes, std::size_t pos) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (pos + i < bytes.size()) {
            value |= static_cast<std::uint32_t>(bytes[pos + i]) << (8U * i);
        }
    }
    return value;
}

void write_palettes(const ScratchDir& dir) {
    dir.write("palettes.flx", demo_palettes_flx());
    dir.write("intropal.dat", demo_intropal_dat());
}

// Runs the viewer over each prefix of archive (as "shapes.vga"), longest first: the file is
// written once and then cut shorter.
void browse_prefixes(const Bytes& archive, const std::vector<std::size_t>& cuts) {
    ScratchDir dir;
    write_palettes(dir);
    dir.write("shapes.vga", archive);
    const RunResult whole = run_session({}, browse_keys());
    ASSERT_EQ(whole.status, 0);
    ASSERT_GT(whole.screens.size(), FIRST_DRAW);
    const std::vector<std::uint8_t> first_picture = whole.screens[FIRST_DRAW].pixels;
    const std::size_t entry_end = end_of_first_entry(archive);

    std::vector<std::size_t> order = cuts;
    std::sort(order.rbegin(), order.rend());
    for (const std::size_t n : order) {
        ASSERT_EQ(::truncate("shapes.vga", static_cast<off_t>(n)), 0);
        const RunResult r = run_session({}, browse_keys());
        ASSERT_EQ(r.status, 0) << "cut at " << n;
        ASSERT_TRUE(r.terminal.ends_with(BANNER_END)) << "cut at " << n;
        ASSERT_EQ(viewer.last_shape, last_shape_of_prefix(archive, n)) << "cut at " << n;
        ASSERT_EQ(viewer.shape_file, nullptr) << "the archive is closed at the end";
        // One screen per key read, and one more for the read that found the script ended.
        ASSERT_LE(r.screens.size(), browse_keys().size() + 1) << "cut at " << n;
        if (n >= entry_end && n >= 88) {
            ASSERT_GT(r.screens.size(), FIRST_DRAW);
            ASSERT_TRUE(r.screens[FIRST_DRAW].pixels == first_picture)
                << "a prefix holding all of shape 0 shows it as the whole file does; cut at " << n;
        }
    }
}

TEST(Truncation, SpanFirstFixtureAtEveryByte) {
    const Bytes archive = span_first_archive();
    browse_prefixes(archive, every_byte(archive.size()));
}

TEST(Truncation, TileFirstFixtureAtEveryByte) {
    const Bytes archive = tile_first_archive();
    browse_prefixes(archive, every_byte(archive.size()));
}

TEST(Truncation, DemoArchiveAtAFewHundredPoints) {
    const Bytes archive = demo_shapes_vga();
    browse_prefixes(archive, spread_cuts(archive, 250));
}

// The palette files cut short: the viewer loads what each prefix holds, zeros beyond it.
TEST(Truncation, DemoPaletteFilesAtManyPoints) {
    ScratchDir dir;
    dir.write("shapes.vga", tile_first_archive());
    const Bytes main = demo_palettes_flx();
    const Bytes intro = demo_intropal_dat();
    dir.write("intropal.dat", intro);
    // No shape key after the last palette key: a draw reads its own record into entry_offset.
    const std::vector<int> keys = key_script({keys::line("0"), {'*', 'P', '/', 'P', '*', KEY_ESC}});
    for (const std::size_t n : spread_cuts(main, 200)) {
        const Bytes prefix(main.begin(), main.begin() + static_cast<std::ptrdiff_t>(n));
        dir.write("palettes.flx", prefix);
        const RunResult r = run_session({}, keys);
        ASSERT_EQ(r.status, 0) << "cut at " << n;
        ASSERT_EQ(viewer.palette_source, PaletteSource::main);
        ASSERT_EQ(viewer.palette_count, static_cast<std::int32_t>(field32(prefix, 84)));
        // The last key loaded palette_index of the main file: the record that the prefix
        // holds for it, and the 768 bytes at its offset, zeros past the cut.
        const std::size_t record = 128 + 8 * static_cast<std::size_t>(viewer.palette_index);
        ASSERT_EQ(viewer.entry_offset, static_cast<std::int32_t>(field32(prefix, record)))
            << "cut at " << n;
        Bytes expected(768, 0);
        for (std::size_t i = 0; i < 768; ++i) {
            const std::int64_t at = static_cast<std::int64_t>(viewer.entry_offset) + i;
            if (at >= 0 && at < static_cast<std::int64_t>(n)) {
                expected[i] = prefix[static_cast<std::size_t>(at)];
            }
        }
        ASSERT_EQ(r.screens.back().dac, expected) << "cut at " << n;
    }
    for (const std::size_t n : spread_cuts(intro, 200)) {
        dir.write("palettes.flx", main);
        ASSERT_EQ(::truncate("intropal.dat", static_cast<off_t>(n)), 0);
        const RunResult r = run_session({}, keys);
        ASSERT_EQ(r.status, 0) << "cut at " << n;
    }
}

} // namespace
