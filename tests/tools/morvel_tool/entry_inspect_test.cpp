// The entry inspector: kinds, frames, boxes and hot spots; every kind of damage it must tell;
// frames drawn into images of their box, pixel for pixel as the viewer draws them.
#include <gtest/gtest.h>

#include <functional>

#include "displays/memory/memory_display.h"
#include "formats/flx.h"
#include "framebuffer/framebuffer.h"
#include "screen/platform.h"
#include "tests/tools/morvel_tool/tool_test_support.h"
#include "tools/morvel_tool/entry_inspect.h"
#include "viewer/shape_draw.h"
#include "viewer/state.h"
#include "writer/demo/demo_data.h"
#include "writer/flx_writer.h"

namespace {

// Builds archives in memory, damages chosen bytes and checks how the inspector classifies entries
// and frames and how render_frame turns a frame into an image. Inspecting an entry yields its
// kind, problems and frames; render_frame needs that result together with the bytes of the same
// entry, so inspection comes first. Damage is reported either for the whole entry or for a single
// frame, and the tests hold the two apart. Images are compared with the source pixels and, for the
// demo archive, with what the viewer draws on a memory display.
void put16(Bytes& b, std::size_t at, std::int16_t v) {
    // Low byte first. The cast to an unsigned type makes a negative value wrap before it is split:
    // -10 becomes 0xFFF6 and is stored as F6 FF.
    b[at] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xFFU);
    b[at + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8U);
}

// A one-frame span-coded shape: frame 0's header at byte 8.
Bytes one_frame_shape() {
    return encode_span_shape({frame_of(pattern_image(3, 2, 1, 1, 4, false), false)});
}

// Here the offset table takes bytes 4 to 11, with frame 0's offset at 4 and frame 1's at 8.
// Damaging the second leaves frame 0 readable.
Bytes two_frame_shape() {
    return encode_span_shape({frame_of(pattern_image(3, 2, 1, 1, 4, false), false),
                              frame_of(pattern_image(2, 2, 0, 0, 5, false), true)});
}

TEST(EntryInspect, StandardFixtureKindsFramesAndBoxes) {
    const Fixture fixture = standard_fixture();
    OpenArchive open(fixture.archive);
    ASSERT_TRUE(open.archive.problems.empty());
    ASSERT_EQ(open.archive.listed, 4);
    struct FrameBox {
        int width, height, hot_x, hot_y;
    };
    struct Case {
        int entry;
        EntryKind kind;
        std::vector<FrameBox> frames;
    };
    const std::vector<Case> cases = {
        {0, EntryKind::span_coded, {{6, 4, 2, 3}, {5, 3, 0, 0}}},
        {1, EntryKind::empty, {}},
        {2, EntryKind::tile, {{8, 8, 0, 0}, {8, 8, 0, 0}, {8, 8, 0, 0}}},
        // hot spot below and left of the image: the box reaches down to it
        {3, EntryKind::span_coded, {{4, 7, -2, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const EntryInfo entry = open.entry(c.entry);
        EXPECT_EQ(entry.kind, c.kind);
        EXPECT_TRUE(entry.problems.empty());
        ASSERT_EQ(entry.frames.size(), c.frames.size());
        for (std::size_t f = 0; f < c.frames.size(); ++f) {
            EXPECT_FALSE(entry.frames[f].damaged) << entry.frames[f].problem;
            EXPECT_EQ(entry.frames[f].width, c.frames[f].width);
            EXPECT_EQ(entry.frames[f].height, c.frames[f].height);
            EXPECT_EQ(entry.frames[f].hot_x, c.frames[f].hot_x);
            EXPECT_EQ(entry.frames[f].hot_y, c.frames[f].hot_y);
        }
    }
    // The extents lie on either side of the hot spot and add up to the box width: 2 + 4 = 6.
    EXPECT_EQ(open.entry(0).frames[0].extent_left, 2);
    EXPECT_EQ(open.entry(0).frames[0].extent_right, 4);
}

// A single-entry archive with one thing wrong, and where the finding must turn up. A problem of
// the entry can leave frames usable, so frames gives how many are still listed.
struct DamageCase {
    const char* name;
    std::function<Bytes()> archive;
    EntryKind kind;
    int damaged_frame; // -1: the problem is the entry's
    const char* problem;
    std::size_t frames;
};

TEST(EntryInspect, TellsEveryKindOfDamage) {
    const std::vector<DamageCase> cases = {
        {"record past the end of the file",
         [] {
             return flx_build_raw(1, {{5000, 10}}, {});
         },
         EntryKind::damaged, -1, "lies outside the file", 0},
        {"negative length",
         [] {
             // Offset 136 is the first byte after the 128-byte header and one 8-byte record, so
             // the start is good and the negative length alone makes the record fail.
             return flx_build_raw(1, {{136, -4}}, Bytes(16, 1));
         },
         EntryKind::damaged, -1, "lies outside the file", 0},
        {"span-coded entry without a frame table",
         [] {
             // The first four bytes give 6, the entry's own length, which marks it as span-coded;
             // the two bytes left can't hold a 4-byte frame offset.
             return flx_build({{6, 0, 0, 0, 9, 9}});
         },
         EntryKind::damaged, -1, "no room for its frame table", 0},
        {"frame 0 offset inside the length fields",
         [] {
             Bytes shape = one_frame_shape();
             // The frame table starts at byte 4 and ends where frame 0 begins, so the count is
             // (offset - 4) / 4. Offset 4 leaves no frames.
             set_u32(shape, 4, 4);
             return flx_build({shape});
         },
         EntryKind::damaged, -1, "no frames", 0},
        {"frame table past the entry",
         [] {
             Bytes shape = one_frame_shape();
             // The offset is 408, and (408 - 4) / 4 = 101 frames, whose table would end well past
             // this small entry.
             set_u32(shape, 4, 8 + 4 * 100);
             return flx_build({shape});
         },
         EntryKind::damaged, -1, "frame table of 101 frames runs past the end of the entry", 0},
        {"more frames than a 16-bit index reaches",
         [] {
             Bytes shape = one_frame_shape();
             // This comes to MAX_FRAMES + 1 frames, one above the limit. The table would also run
             // past the entry, but the limit is the finding expected.
             set_u32(shape, 4, 8 + 4 * MAX_FRAMES);
             return flx_build({shape});
         },
         EntryKind::damaged, -1, "16-bit frame index", 0},
        {"frame offset outside the entry",
         [] {
             Bytes shape = two_frame_shape();
             // Byte 8 is frame 1's offset. The entry stays span-coded with two frames listed, and
             // frame 0 must come through undamaged.
             set_u32(shape, 8, 100000);
             return flx_build({shape});
         },
         EntryKind::span_coded, 1, "frame offset 100000 lies outside the entry", 2},
        {"box wider than 4096",
         [] {
             Bytes shape = one_frame_shape();
             // The hot spot has 1 pixel to its left, so the width becomes 1 + 5000 = 5001.
             put16(shape, 8, 5000); // extent_right
             return flx_build({shape});
         },
         EntryKind::span_coded, 0, "box 5001x2 is larger than 4096x4096", 1},
        {"box higher than 4096",
         [] {
             Bytes shape = one_frame_shape();
             put16(shape, 14, 4097); // extent_down
             return flx_build({shape});
         },
         EntryKind::span_coded, 0, "box 3x4098 is larger", 1},
        {"negative box",
         [] {
             Bytes shape = one_frame_shape();
             // The untouched extent_right is 2, so the width is -10 + 2 = -8.
             put16(shape, 10, -10); // extent_left
             return flx_build({shape});
         },
         EntryKind::span_coded, 0, "negative box -8x2", 1},
        {"span list without its closing header",
         [] {
             Bytes shape = one_frame_shape();
             // The two bytes are the closing 0 header. The length is then rewritten to the new
             // size so that the entry still counts as span-coded and the damage shows in the
             // frame.
             shape.resize(shape.size() - 2);
             set_u32(shape, 0, static_cast<std::uint32_t>(shape.size()));
             return flx_build({shape});
         },
         EntryKind::span_coded, 0, "without its closing 0 header", 1},
        {"tile length not a multiple of 64", [] { return flx_build({Bytes(100, 7)}); },
         EntryKind::tile, -1, "length 100 is not a multiple of 64", 1},
        {"tile entry shorter than a tile", [] { return flx_build({Bytes(10, 7)}); },
         EntryKind::tile, -1, "shorter than one 64-byte tile", 0},
        {"frame 0 offset that doesn't end the table",
         [] {
             Bytes shape = one_frame_shape();
             // (10 - 4) / 4 gives 1 frame with 2 bytes over. A table of one offset ends at 8,
             // where the header really is, so the frame can still be read and the mismatch is the
             // entry's problem.
             set_u32(shape, 4, 10);
             return flx_build({shape});
         },
         EntryKind::span_coded, -1, "frame 0 is read at 8", 1},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        OpenArchive open(c.archive());
        ASSERT_EQ(open.archive.listed, 1);
        const EntryInfo entry = open.entry(0);
        EXPECT_EQ(entry.kind, c.kind);
        ASSERT_EQ(entry.frames.size(), c.frames);
        if (c.damaged_frame < 0) {
            ASSERT_EQ(entry.problems.size(), 1U);
            EXPECT_NE(entry.problems[0].find(c.problem), std::string::npos) << entry.problems[0];
            for (const FrameInfo& frame : entry.frames) {
                EXPECT_FALSE(frame.damaged) << frame.problem;
            }
        } else {
            EXPECT_TRUE(entry.problems.empty());
            for (const FrameInfo& frame : entry.frames) {
                EXPECT_EQ(frame.damaged, frame.index == c.damaged_frame);
            }
            const FrameInfo& frame = entry.frames[static_cast<std::size_t>(c.damaged_frame)];
            EXPECT_NE(frame.problem.find(c.problem), std::string::npos) << frame.problem;
            FrameImage image;
            EXPECT_EQ(render_frame(open.bytes, entry, frame, false, image), RenderResult::damaged);
        }
    }
}

TEST(EntryInspect, HeaderAndTableDamage) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::int64_t listed;
        const char* problem;
    };
    const Bytes one = one_frame_shape();
    // 0xFFFFFFFF read as a signed 32-bit count is -1. In the second case the file is 128 + 8 + 8 =
    // 144 bytes, so (144 - 128) / 8 = 2 of the 1000 records lie inside it, though the bytes of the
    // second are really data.
    const std::vector<Case> cases = {
        {"negative count", flx_build_raw(0xFFFFFFFFU, {}, {}), 0, "entry count -1 is negative"},
        {"table past the end", flx_build_raw(1000, {{136, 4}}, Bytes(8, 0)), 2,
         "entry table of 1000 records runs past the end of the file"},
        {"file shorter than the header", Bytes(50, 0), 0, "too few for the 128-byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenArchive open(c.bytes);
        EXPECT_EQ(open.archive.listed, c.listed);
        ASSERT_FALSE(open.archive.problems.empty());
        EXPECT_NE(open.archive.problems[0].find(c.problem), std::string::npos)
            << open.archive.problems[0];
    }
}

// What the box should hold: the image at its top-left corner, holes and the rest uncovered.
void expect_render(const TestImage& source, const FrameImage& image, bool transposed) {
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Transposing swaps the axes, so box pixel x,y comes from column y, row x of the
            // source.
            const int sx = transposed ? y : x;
            const int sy = transposed ? x : y;
            const bool inside = sx < source.width && sy < source.height;
            const std::size_t s = static_cast<std::size_t>(sy) * source.width + sx;
            const bool covered = inside && !source.hole[s];
            const std::size_t i = static_cast<std::size_t>(y) * image.width + x;
            ASSERT_EQ(image.uncovered_mask[i] == 0, covered) << "at " << x << "," << y;
            // An uncovered pixel must be 0 as well as masked, whatever the source held under the
            // hole.
            ASSERT_EQ(image.pixels[i], covered ? source.pixels[s] : 0) << "at " << x << "," << y;
        }
    }
}

TEST(EntryInspect, RendersFramesIntoTheirBox) {
    struct Case {
        int width, height, hot_x, hot_y;
        bool run_coded, holes, transposed;
        int box_width, box_height;
    };
    // A hot spot past the image enlarges the box: with hot_y 7 a height of 5 becomes 7, and with
    // hot_x 6 a width of 4 becomes 6. A negative hot spot adds nothing, so the width at hot_x -2
    // stays 4. Transposed cases swap the two sides, 6x4 to 4x6.
    const std::vector<Case> cases = {
        {6, 4, 2, 3, false, true, false, 6, 4},       {6, 4, 2, 3, false, true, true, 4, 6},
        {9, 5, 0, 0, true, true, false, 9, 5},        {9, 5, 0, 0, true, true, true, 5, 9},
        {4, 5, -2, 7, true, true, false, 4, 7},       {4, 5, 6, -1, false, true, false, 6, 5},
        {200, 3, 100, 1, true, false, false, 200, 3}, {1, 1, 0, 0, false, false, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << "x" << c.height << " hot " << c.hot_x << "," << c.hot_y
                     << (c.run_coded ? " runs" : " raw") << (c.transposed ? " transposed" : ""));
        const TestImage source = pattern_image(c.width, c.height, c.hot_x, c.hot_y, 11, c.holes);
        OpenArchive open(flx_build({encode_span_shape({frame_of(source, c.run_coded)})}));
        const EntryInfo entry = open.entry(0);
        ASSERT_EQ(entry.frames.size(), 1U);
        FrameImage image;
        ASSERT_EQ(render_frame(open.bytes, entry, entry.frames[0], c.transposed, image),
                  RenderResult::drawn);
        EXPECT_EQ(image.width, c.box_width);
        EXPECT_EQ(image.height, c.box_height);
        EXPECT_EQ(image.hot_x, c.transposed ? c.hot_y : c.hot_x);
        EXPECT_EQ(image.hot_y, c.transposed ? c.hot_x : c.hot_y);
        expect_render(source, image, c.transposed);
    }
}

TEST(EntryInspect, RendersTilesUprightAndRotated) {
    const Fixture fixture = standard_fixture();
    OpenArchive open(fixture.archive);
    const EntryInfo entry = open.entry(2);
    for (std::size_t f = 0; f < fixture.tiles.size(); ++f) {
        for (const bool transposed : {false, true}) {
            FrameImage image;
            ASSERT_EQ(render_frame(open.bytes, entry, entry.frames[f], transposed, image),
                      RenderResult::drawn);
            ASSERT_EQ(image.width, 8);
            ASSERT_EQ(image.height, 8);
            EXPECT_EQ(image.uncovered, 0);
            // For r 1 and i 2 the expected value is byte 10 upright and byte 17 transposed.
            for (int r = 0; r < 8; ++r) {
                for (int i = 0; i < 8; ++i) {
                    // Upright, row r column i is byte 8r + i; transposed, byte 8i + r.
                    const std::uint8_t want =
                        fixture
                            .tiles[f][static_cast<std::size_t>(transposed ? 8 * i + r : 8 * r + i)];
                    EXPECT_EQ(image.pixels[static_cast<std::size_t>(8 * r + i)], want);
                }
            }
        }
    }
}

// The tool's image of every demo frame is the viewer's picture of it, pixel for pixel.
TEST(EntryInspect, ImagesMatchTheViewersDrawing) {
    TempDir dir;
    const std::string path = dir.write("shapes.vga", demo_shapes_vga());
    ShapeArchive archive;
    std::string error;
    ASSERT_TRUE(open_shape_archive(path, archive, error)) << error;
    Bytes bytes;
    memory_reset();
    ASSERT_EQ(gfx_detect(), 1);
    ASSERT_EQ(gfx_set_640x480(), 1);
    int compared = 0;
    for (std::int64_t k = 0; k < archive.listed; ++k) {
        // inspect_entry fills bytes with this entry's data and render_frame below reads it, so the
        // two calls must stay paired for each entry.
        const EntryInfo entry = inspect_entry(archive, k, bytes);
        for (const FrameInfo& frame : entry.frames) {
            for (const bool transposed : {false, true}) {
                FrameImage image;
                // Frames that give no image, and boxes larger than the 640x480 screen, can't be
                // compared and are skipped.
                if (render_frame(bytes, entry, frame, transposed, image) != RenderResult::drawn ||
                    image.width > 640 || image.height > 480) {
                    continue;
                }
                // The viewer gets a fresh state and opens the file by itself for each picture, so
                // the two sides share the path and the indexes but not the inspector's findings.
                reset_viewer_state();
                viewer.shape_file.reset(archive_open(path.c_str()));
                ASSERT_NE(viewer.shape_file, nullptr);
                viewer.last_shape = flx_last_entry(viewer.shape_file.get());
                viewer.shape = static_cast<std::int16_t>(k);
                viewer.frame = static_cast<std::int16_t>(frame.index);
                viewer.rotated = transposed;
                // Uncovered pixels are 0 in the image, so the screen is set to 0 first; a pixel
                // left from the previous picture would otherwise count as a difference.
                gfx_fill_box(PIXEL_SET, 0, 0, 0, 639, 479);
                ASSERT_EQ(draw_shape(0, 0), 0);
                viewer.shape_file.reset();
                ASSERT_EQ(viewer.box_width, image.width);
                ASSERT_EQ(viewer.box_height, image.height);
                const Canvas& screen = screen_canvas();
                for (int y = 0; y < image.height; ++y) {
                    for (int x = 0; x < image.width; ++x) {
                        ASSERT_EQ(screen.pixels[y * screen.pitch + x],
                                  image.pixels[static_cast<std::size_t>(y) * image.width + x])
                            << "shape " << k << " frame " << frame.index << " at " << x << "," << y
                            << (transposed ? " transposed" : "");
                    }
                }
                ++compared;
            }
        }
    }
    bios_set_mode(MODE_TEXT);
    // Guards against a pass in which the skips above left little to compare. A frame counts up to
    // twice, upright and transposed.
    EXPECT_GT(compared, 200);
}

// Left to the drawing, an unclosed span list is found there, and only there.
TEST(EntryInspect, SpanListsCheckedWhenDrawn) {
    Bytes open = encode_span_shape({frame_of(pattern_image(3, 2, 1, 1, 4, false), false)});
    open.resize(open.size() - 2);
    set_u32(open, 0, static_cast<std::uint32_t>(open.size()));
    const Bytes closed = encode_span_shape({frame_of(pattern_image(3, 2, 1, 1, 4, false), false)});
    // Entry 0 lacks its closing header, entry 1 is whole, and entry 2 has a frame without pixels,
    // which is a result of its own and no damage.
    OpenArchive archive(flx_build({open, closed, encode_span_shape({Frame{}})}));
    struct Case {
        int entry;
        RenderResult result;
    };
    for (const Case& c : std::vector<Case>{
             {0, RenderResult::damaged}, {1, RenderResult::drawn}, {2, RenderResult::no_pixels}}) {
        SCOPED_TRACE(c.entry);
        // walk reads the span list during inspection, when_drawn leaves it alone. Either way
        // drawing must end in the same result; the difference is whether the frame is marked
        // damaged beforehand.
        const EntryInfo walked = archive.entry(c.entry, SpanListCheck::walk);
        const EntryInfo deferred = archive.entry(c.entry, SpanListCheck::when_drawn);
        ASSERT_EQ(deferred.frames.size(), 1U);
        EXPECT_FALSE(deferred.frames[0].damaged);
        EXPECT_EQ(walked.frames[0].damaged, c.result == RenderResult::damaged);
        FrameImage image;
        EXPECT_EQ(render_frame(archive.bytes, deferred, deferred.frames[0], false, image),
                  c.result);
        EXPECT_EQ(render_frame(archive.bytes, walked, walked.frames[0], true, image), c.result);
    }
    // Without the second argument the span lists are walked, so the problem is already known here.
    EXPECT_EQ(archive.entry(0).frames[0].problem, UNCLOSED_SPAN_LIST);
    // Bytes that are not the entry's are never drawn from.
    const EntryInfo entry = archive.entry(1);
    FrameImage image;
    EXPECT_EQ(render_frame(Bytes(3, 0), entry, entry.frames[0], false, image),
              RenderResult::damaged);
}

// free_colour_index gives the highest index that no covered pixel uses, or -1 if the 256 are
// taken. Colours under uncovered pixels are still free: when 17 alone is unused but lies under a
// hole, the answer is 17.
TEST(EntryInspect, FreeColourIndex) {
    struct Case {
        std::vector<int> covered;   // colours of covered pixels
        std::vector<int> uncovered; // colours left under uncovered pixels: they don't count
        int expected;
    };
    std::vector<int> all(256);
    for (int i = 0; i < 256; ++i) {
        all[static_cast<std::size_t>(i)] = i;
    }
    std::vector<int> all_but_17 = all;
    all_but_17.erase(all_but_17.begin() + 17);
    const std::vector<Case> cases = {
        {{}, {0, 255}, 255},       {{0, 1, 2}, {}, 255},   {{255}, {254}, 254},
        {{254, 255}, {}, 253},     {all_but_17, {17}, 17}, {all, {}, -1},
        {{255, 255, 0}, {3}, 254},
    };
    for (const Case& c : cases) {
        FrameImage image;
        for (int colour : c.covered) {
            image.pixels.push_back(static_cast<std::uint8_t>(colour));
            image.uncovered_mask.push_back(0);
        }
        for (int colour : c.uncovered) {
            image.pixels.push_back(static_cast<std::uint8_t>(colour));
            image.uncovered_mask.push_back(1);
        }
        EXPECT_EQ(free_colour_index(image), c.expected);
    }
}

} // namespace
