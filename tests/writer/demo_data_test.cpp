// Tests of the demo data set: the shape archive's invariants, its catalogue, its palettes, and
// that it is written the same every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "writer/demo/demo_data.h"
#include "writer/flx_writer.h"
#include "writer/shape_encoder.h"

#include "tests/writer/writer_test_support.h"

namespace {

using namespace writer_test;

// ---------------------------------------------------------------------------------------------
// The demo data set

struct DemoFiles {
    // The three archives are built together. DeterministicAndWritten uses them as the reference
    // for a second build and for the files on disk.
    Bytes shapes = demo_shapes_vga();
    Bytes palettes = demo_palettes_flx();
    Bytes intro = demo_intropal_dat();
};

// Built on the first call and then shared by the tests, so the reference stays valid until the
// program ends and nothing may change the bytes.
const DemoFiles& demo() {
    static const DemoFiles files;
    return files;
}

TEST(DemoData, ShapeArchiveInvariants) {
    const Bytes& a = demo().shapes;
    // The count is at byte 84. Record k is at 128 + 8k, its offset first and its length four bytes
    // later.
    const std::uint32_t count = le32(a, 84);
    ASSERT_GE(count, 120u);
    EXPECT_LT(a.size(), 1024u * 1024u);
    // These tallies gather over the whole archive and are checked after the loop, so one entry of
    // a kind anywhere is enough to show that the demo covers it.
    int empty = 0;
    int tiles = 0;
    int multi_tile = 0;
    int spans = 0;
    int animations = 0;
    int raw = 0;
    int run = 0;
    int negative_extent[4] = {0, 0, 0, 0}; // right, left, up, down
    int empty_frames = 0;
    bool large = false;
    bool small = false;
    for (std::uint32_t k = 0; k < count; ++k) {
        SCOPED_TRACE("entry " + std::to_string(k));
        const std::uint32_t offset = le32(a, 128 + 8 * k);
        const std::uint32_t length = le32(a, 132 + 8 * k);
        if (offset == 0) {
            EXPECT_EQ(length, 0u);
            ++empty;
            continue;
        }
        // Data may not overlap the table: with 120 entries it can start at 128 + 960 = 1088 at the
        // earliest.
        ASSERT_GE(offset, 128 + 8 * count);
        // Widened before adding, so a huge offset and length can't wrap round in 32 bits and pass.
        ASSERT_LE(static_cast<std::size_t>(offset) + length, a.size());
        const Bytes entry = slice(a, offset, length);
        // A span-coded entry begins with its own total length, which is what tells it from a tile
        // entry.
        if (le32(entry, 0) != length) {
            // A tile shape: whole tiles only.
            ++tiles;
            EXPECT_EQ(length % 64, 0u);
            EXPECT_GT(length, 0u);
            // A tile is 64 bytes, so 128 means at least two of them.
            if (length >= 128) {
                ++multi_tile;
            }
            continue;
        }
        ++spans;
        const std::vector<std::size_t> offsets = frame_offsets(entry);
        // The length field and one 4-byte offset per frame come before the first frame: one frame
        // starts at 8, three start at 16.
        EXPECT_EQ(offsets[0], 4 + 4 * offsets.size());
        if (offsets.size() > 1) {
            ++animations;
        }
        std::size_t expected_next = offsets[0];
        for (const std::size_t fo : offsets) {
            EXPECT_EQ(fo, expected_next); // frames back to back, in order
            const WalkedFrame f = walk_frame(entry, fo);
            // Stops here on an unclosed frame, since its end could not be relied on to place the
            // next one.
            ASSERT_TRUE(f.closed) << "frame at " << fo;
            expected_next = f.end;
            raw += f.raw_spans;
            run += f.run_spans;
            // Each comparison adds 1 or 0, so a frame can count for several sides.
            negative_extent[0] += f.right < 0;
            negative_extent[1] += f.left < 0;
            negative_extent[2] += f.up < 0;
            negative_extent[3] += f.down < 0;
            empty_frames += f.plots.empty();
            // A negative right or down extent counts as 0 instead of shrinking the box: left 5 and
            // right -3 give a width of 5, not 2.
            const int box_w = f.left + std::max<int>(f.right, 0);
            const int box_h = f.up + std::max<int>(f.down, 0);
            large = large || (box_w >= 280 && box_h >= 180);
            small = small || (box_w <= 16 && box_h <= 16);
            for (const auto& [x, y, colour] : f.plots) {
                ASSERT_TRUE(x >= 0 && y >= 0 && x < box_w && y < box_h)
                    << "pixel " << x << "," << y << " outside the " << box_w << "x" << box_h
                    << " box of the frame at " << fo;
                // A pixel in this colour could not be told from the background.
                EXPECT_NE(colour, DEMO_BACKDROP_COLOUR);
            }
        }
        EXPECT_EQ(expected_next, entry.size()); // nothing after the last frame
    }
    EXPECT_EQ(le32(a, 128 + 8 * DEMO_EMPTY_ENTRY), 0u);
    EXPECT_GE(empty, 1);
    EXPECT_GE(tiles, 6);
    EXPECT_GE(multi_tile, 6);
    EXPECT_GE(animations, 10);
    EXPECT_GT(raw, 0);
    EXPECT_GT(run, 0);
    for (int side = 0; side < 4; ++side) {
        EXPECT_GT(negative_extent[side], 0) << "no negative extent on side " << side;
    }
    EXPECT_GE(empty_frames, 1);
    EXPECT_TRUE(large);
    EXPECT_TRUE(small);
    // A failed ASSERT in the loop leaves the test at once, so the totals are compared only after a
    // full walk.
    EXPECT_EQ(spans + tiles + empty, static_cast<int>(count));
}

TEST(DemoData, CatalogueMatchesArchive) {
    // The catalogue is in entry order, so index k names the same shape in both.
    const std::vector<DemoShape> shapes = demo_shapes();
    const Bytes& a = demo().shapes;
    ASSERT_EQ(le32(a, 84), shapes.size());
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        SCOPED_TRACE(shapes[k].name);
        EXPECT_FALSE(shapes[k].name.empty());
        const std::uint32_t offset = le32(a, 128 + 8 * k);
        EXPECT_EQ(le32(a, 132 + 8 * k), shapes[k].entry.size());
        // An empty entry has no bytes to compare; the length check above has already required 0
        // for it.
        if (!shapes[k].entry.empty()) {
            EXPECT_EQ(slice(a, offset, shapes[k].entry.size()), shapes[k].entry);
            // A tile entry must never read as span coded, and a span-coded one always must.
            EXPECT_EQ(reads_as_span_coded(shapes[k].entry), !shapes[k].tiles);
        }
    }
}

TEST(DemoData, Palettes) {
    struct Case {
        const char* name;
        const Bytes* archive;
        std::uint32_t min_count;
        std::size_t entry_size;
        std::size_t stride; // bytes per component
    };
    const std::vector<Case> cases = {
        {"palettes.flx", &demo().palettes, 3, MAIN_PALETTE_SIZE, 1},
        {"intropal.dat", &demo().intro, 2, INTRO_PALETTE_SIZE, 2},
    };
    // Only the two-byte file can set this. Its high bytes must not all be zero, so that a reader
    // which wrongly uses them gets visibly different values.
    bool junk_high_byte = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes& a = *c.archive;
        const std::uint32_t count = le32(a, 84);
        EXPECT_GE(count, c.min_count);
        // Declared per archive, so a palette may occur in both files but not twice in one.
        std::vector<Bytes> seen;
        for (std::uint32_t k = 0; k < count; ++k) {
            SCOPED_TRACE("palette " + std::to_string(k));
            const std::uint32_t offset = le32(a, 128 + 8 * k);
            ASSERT_NE(offset, 0u);
            ASSERT_EQ(le32(a, 132 + 8 * k), c.entry_size);
            ASSERT_LE(offset + c.entry_size, a.size());
            Bytes rgb;
            for (std::size_t i = 0; i < 768; ++i) {
                // Takes the low byte of each component: with stride 2, component 5 is byte 10 and
                // its high byte is byte 11.
                rgb.push_back(a[offset + i * c.stride]);
                if (c.stride == 2 && a[offset + i * 2 + 1] != 0) {
                    junk_high_byte = true;
                }
            }
            // 63 is the largest value of a 6-bit VGA colour component.
            EXPECT_TRUE(
                std::all_of(rgb.begin(), rgb.end(), [](std::uint8_t v) { return v <= 63; }));
            EXPECT_EQ(slice(rgb, 0, 3), (Bytes{0, 0, 0})); // colour 0 black
            // Byte 765 is 3 * 255, so the backdrop is the last colour, 255.
            const Bytes backdrop = slice(rgb, 765, 3);
            EXPECT_NE(backdrop, (Bytes{0, 0, 0}));
            // Colour 0 is left out because it is black and the backdrop was just shown not to be.
            for (std::size_t colour = 1; colour < 255; ++colour) {
                // No shape colour looks exactly like the backdrop.
                EXPECT_NE(slice(rgb, 3 * colour, 3), backdrop) << "colour " << colour;
            }
            // Looked up before it is added, or each palette would find itself.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), rgb), 0) << "palette repeated";
            seen.push_back(rgb);
        }
    }
    EXPECT_TRUE(junk_high_byte);
}

TEST(DemoData, DeterministicAndWritten) {
    // A fresh build against the stored one: output that depended on earlier calls or on unseeded
    // randomness would differ here.
    EXPECT_EQ(demo_shapes_vga(), demo().shapes);
    EXPECT_EQ(demo_palettes_flx(), demo().palettes);
    EXPECT_EQ(demo_intropal_dat(), demo().intro);
    const auto dir = scratch_dir("demo");
    // Two levels down, so write_demo_data has to make the parent directory as well as the target.
    const auto target = dir / "nested" / "demo";
    ASSERT_TRUE(write_demo_data(target.string()));
    EXPECT_EQ(read_whole((target / "shapes.vga").string()), demo().shapes);
    EXPECT_EQ(read_whole((target / "palettes.flx").string()), demo().palettes);
    EXPECT_EQ(read_whole((target / "intropal.dat").string()), demo().intro);
    // A directory that can't be made, under a regular file.
    ASSERT_TRUE(write_file((dir / "plain").string(), {1}));
    EXPECT_FALSE(write_demo_data((dir / "plain" / "demo").string()));
    std::filesystem::remove_all(dir);
}

} // namespace
