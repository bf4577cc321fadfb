// Tests of the shape writers: span-coded frames checked byte by byte and read back with the
// walker of tests/writer/writer_test_support.h, frames made from images, and tile shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "writer/shape_encoder.h"

#include "tests/writer/writer_test_support.h"

namespace {

using namespace writer_test;

// ---------------------------------------------------------------------------------------------
// Span-coded shapes

TEST(SpanEncoder, OneFrameRawAndRunSpansByteForByte) {
    Frame frame;
    frame.extent_right = 3;
    frame.extent_left = 2;
    frame.extent_up = 1;
    frame.extent_down = 2;
    // A span is given as dx, dy, its pixels and whether to run code them. The offsets are relative
    // to the hot spot, so they may be negative and are stored in two's complement: -2 becomes
    // 0xFE, 0xFF.
    frame.spans.push_back({-2, -1, {5, 6, 7}, false});
    frame.spans.push_back({0, 1, {9, 9, 9, 9, 1, 2}, true});
    const Bytes expected = {
        0x26, 0x00, 0x00, 0x00, // total length 38
        0x08, 0x00, 0x00, 0x00, // offset of frame 0: 4 + 4 * 1 frame
        0x03, 0x00,             // extent_right 3
        0x02, 0x00,             // extent_left 2
        0x01, 0x00,             // extent_up 1
        0x02, 0x00,             // extent_down 2
        0x06, 0x00,             // span header: 3 pixels << 1, raw
        0xFE, 0xFF,             // dx -2
        0xFF, 0xFF,             // dy -1
        0x05, 0x06, 0x07,       // raw pixels
        0x0D, 0x00,             // span header: 6 pixels << 1 | 1, run coded
        0x00, 0x00,             // dx 0
        0x01, 0x00,             // dy 1
        0x09, 0x09,             // repeat run: 4 << 1 | 1, colour 9
        0x04, 0x01, 0x02,       // literal run: 2 << 1, colours 1 and 2
        0x00, 0x00,             // header 0 closes the frame
    };
    const Bytes entry = encode_span_shape({frame});
    EXPECT_EQ(entry, expected);
    // The entry counts as span coded because its first four bytes give its own size, 38.
    EXPECT_TRUE(reads_as_span_coded(entry));
}

TEST(SpanEncoder, FrameOffsetTable) {
    Frame a;
    a.spans.push_back({0, 0, {1}, false});
    Frame b;
    b.spans.push_back({0, 0, {2, 3}, false});
    Frame empty; // a frame without spans: extents and the closing header only
    const Bytes entry = encode_span_shape({a, b, empty});
    // Frame a: 8 extents + 6 header + 1 pixel + 2 end = 17; frame b: 18; empty frame: 10.
    ASSERT_EQ(entry.size(), 16u + 17u + 18u + 10u);
    const Bytes expected_head = {
        0x3D, 0x00, 0x00, 0x00, // total length 61
        0x10, 0x00, 0x00, 0x00, // frame 0 at 16 = 4 + 4 * 3 frames
        0x21, 0x00, 0x00, 0x00, // frame 1 at 33 = 16 + 17
        0x33, 0x00, 0x00, 0x00, // frame 2 at 51 = 33 + 18
    };
    EXPECT_EQ(slice(entry, 0, 16), expected_head);
    EXPECT_EQ(slice(entry, 51, 10), (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The table has no count of its own: frame_offsets takes the first offset, 16, as the table's
    // end and so finds (16 - 4) / 4 = 3 frames. Walking each one shows that its offset lands on a
    // frame which closes properly.
    for (const std::size_t offset : frame_offsets(entry)) {
        const WalkedFrame f = walk_frame(entry, offset);
        EXPECT_TRUE(f.closed) << "frame at " << offset;
    }
}

TEST(SpanEncoder, RunCodingTable) {
    // The parentheses matter: Bytes{n, v} would be a list of two bytes instead of n copies of v.
    auto repeat = [](std::size_t n, std::uint8_t v) { return Bytes(n, v); };
    auto distinct = [](std::size_t n) {
        Bytes b;
        for (std::size_t i = 0; i < n; ++i) {
            // Even positions stay within 10 to 58 and odd ones within 151 to 199, so neighbours
            // always differ and no repeat run can form. The sequence starts 10, 199, 12, 197.
            b.push_back(static_cast<std::uint8_t>(i % 2 == 0 ? 10 + i % 50 : 200 - i % 50));
        }
        return b;
    };
    auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) {
            out.insert(out.end(), p.begin(), p.end());
        }
        return out;
    };
    // Kept under a name because the expected bytes of the last case are cut from the same pixels.
    const Bytes d130 = distinct(130);
    struct Case {
        const char* name;
        Bytes pixels;
        Bytes runs;
    };
    // A run's first byte is its length << 1, with bit 0 set for a repeat. That leaves seven bits
    // for the length, so 127 is the longest run: 0xFF as a repeat, 0xFE as a literal. What is left
    // after a split is coded by the same rule as any other stretch, so a remainder of 1 or 2 equal
    // pixels turns literal and a remainder of 3 is a repeat.
    const std::vector<Case> cases = {
        {"nothing", {}, {}},
        {"one colour", {7}, {0x02, 7}},                   // literal 1
        {"two equal stay literal", {7, 7}, {0x04, 7, 7}}, // literal 2
        {"three equal repeat", {7, 7, 7}, {0x07, 7}},     // repeat 3
        {"literal repeat literal", {1, 2, 2, 2, 3}, {0x02, 1, 0x07, 2, 0x02, 3}},
        {"pair then repeat", {4, 4, 5, 5, 5, 5}, {0x04, 4, 4, 0x09, 5}},
        {"127 equal in one run", repeat(127, 9), {0xFF, 9}},
        {"128 equal split 127 + 1", repeat(128, 9), {0xFF, 9, 0x02, 9}},
        {"129 equal split 127 + 2", repeat(129, 9), {0xFF, 9, 0x04, 9, 9}},
        {"130 equal split 127 + 3", repeat(130, 9), {0xFF, 9, 0x07, 9}},
        {"130 different split 127 + 3", d130,
         cat({{0xFE}, slice(d130, 0, 127), {0x06}, slice(d130, 127, 3)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encode_runs(c.pixels), c.runs);
    }
}

TEST(SpanEncoder, BadInput) {
    // An empty result is how the encoders report input they can't write; no frames at all counts
    // as such.
    EXPECT_TRUE(encode_span_shape({}).empty());
    Frame too_long;
    // One pixel over the limit makes 16384 << 1 = 32768, which no longer fits a signed 16-bit
    // header.
    too_long.spans.push_back({0, 0, Bytes(MAX_SPAN_PIXELS + 1, 3), false});
    EXPECT_TRUE(encode_frame(too_long).empty());
    // One frame that can't be written empties the whole entry, even though the frame before it is
    // valid.
    EXPECT_TRUE(encode_span_shape({Frame{}, too_long}).empty());
    Frame longest;
    longest.spans.push_back({0, 0, Bytes(MAX_SPAN_PIXELS, 3), false});
    const Bytes ok = encode_frame(longest);
    // The longest span still encodes in full: 8 bytes of extents, 6 of span header, one byte per
    // raw pixel and 2 to close.
    ASSERT_EQ(ok.size(), 8u + 6u + MAX_SPAN_PIXELS + 2u);
    EXPECT_EQ(le16s(ok, 8), 0x7FFE); // 16383 << 1 stays positive
    // A span without pixels is left out rather than written as a header that ends the frame.
    Frame with_empty;
    // With no pixels and no run coding the header would be 0 << 1 = 0, the same value that closes
    // a frame, and a reader would never reach the pixel in the next span.
    with_empty.spans.push_back({0, 0, {}, false});
    with_empty.spans.push_back({1, 0, {4}, false});
    const Bytes bytes = encode_frame(with_empty);
    EXPECT_EQ(bytes, (Bytes{0, 0, 0, 0, 0, 0, 0, 0,                   // extents
                            0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, // one pixel at dx 1
                            0x00, 0x00}));
}

// ---------------------------------------------------------------------------------------------
// frame_from_image

// The maximal runs of opaque pixels in each row, counted directly.
int count_runs(int w, int h, const Bytes& px, int transparent) {
    int runs = 0;
    // A run is counted at its leftmost pixel, where an opaque pixel has no opaque one before it in
    // the same row. The row 1, T, 2, 2, T gives 2.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool opaque = px[idx(y * w + x)] != transparent;
            // The x > 0 test comes first so that a row's first pixel isn't compared with the last
            // pixel of the row above. Runs never continue across rows, and pixel 0 has nothing
            // before it to read.
            const bool prev = x > 0 && px[idx(y * w + x - 1)] != transparent;
            if (opaque && !prev) {
                ++runs;
            }
        }
    }
    return runs;
}

TEST(FrameFromImage, RoundTripTable) {
    constexpr int T = 255; // the transparent colour of most cases
    // At width 300 this gives 140 pixels of colour 40, then 60 changing ones from 140 to 199, then
    // 100 of colour 77. Run coding must therefore split a repeat (140 = 127 + 13) and switch to
    // literals and back within one span.
    auto gradient_row = [](int w) {
        Bytes b;
        for (int x = 0; x < w; ++x) {
            // Long stretches of equal colours and long stretches of changing ones.
            b.push_back(static_cast<std::uint8_t>(x < 140 ? 40 : (x < 200 ? x % 200 : 77)));
        }
        return b;
    };
    struct Case {
        const char* name;
        int w;
        int h;
        Bytes px;
        int hot_x;
        int hot_y;
        int transparent;
    };
    // The hot spot may lie outside the image, which makes some extents negative. A transparent
    // value of -1 matches no byte, so every pixel is then opaque, 255 included.
    const std::vector<Case> cases = {
        {"solid, hot spot top-left", 4, 3, Bytes(12, 6), 0, 0, T},
        {"holes make several spans a row",
         5,
         3,
         {1, T, 2, 2, T, //
          T, T, T, T, T, //
          3, 3, T, T, 4},
         2,
         1,
         T},
        {"hot spot left of and above the image", 4, 2, {1, 2, 3, 4, 5, 6, 7, 8}, -5, -3, T},
        {"hot spot right of and below the image", 3, 2, {9, 9, 9, T, 8, T}, 10, 7, T},
        {"hot spot on the far corner", 2, 2, {1, 2, 3, 4}, 2, 2, T},
        {"row longer than 127", 300, 1, gradient_row(300), 150, 0, T},
        {"rows longer than 127 with a hole", 260, 2,
         [] {
             // Two rows of 260 pixels, with a hole at x 100 to 109 of the second row only. That
             // makes three runs: one in the first row and two in the second.
             Bytes b(520, 12);
             for (int x = 100; x < 110; ++x) {
                 b[idx(260 + x)] = T;
             }
             return b;
         }(),
         0, 1, T},
        {"all transparent", 3, 3, Bytes(9, T), 1, 1, T},
        {"transparent 0 keeps 255", 3, 1, {0, 255, 0}, 0, 0, 0},
        {"no transparent colour", 3, 1, {255, 0, 255}, 1, 0, -1},
    };
    for (const Case& c : cases) {
        // Each image goes through both codings and must give the same pixels back; only the kind
        // of span differs.
        for (const bool run_coded : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (run_coded ? ", run coded" : ", raw"));
            const Frame frame =
                frame_from_image(c.w, c.h, c.px.data(), c.hot_x, c.hot_y, c.transparent, run_coded);
            // The extents measure from the hot spot to the image's edges. A width of 4 with hot_x
            // -5 gives left -5 and right 4 + 5 = 9, which still add up to the width.
            EXPECT_EQ(frame.extent_left, c.hot_x);
            EXPECT_EQ(frame.extent_right, c.w - c.hot_x);
            EXPECT_EQ(frame.extent_up, c.hot_y);
            EXPECT_EQ(frame.extent_down, c.h - c.hot_y);
            const Bytes entry = encode_span_shape({frame});
            ASSERT_FALSE(entry.empty());
            // With a single frame, the offset at byte 4 is the whole table. The walk must end on a
            // closing header before the counts and plots below mean anything.
            const WalkedFrame f = walk_frame(entry, le32(entry, 4));
            ASSERT_TRUE(f.closed);
            // The closing header is the last thing in the entry, so no bytes are left over behind
            // it.
            EXPECT_EQ(f.end, entry.size());
            // One span is expected for each run of opaque pixels. This holds because every row
            // here is far shorter than MAX_SPAN_PIXELS; a longer run would be split into several
            // spans.
            EXPECT_EQ(run_coded ? f.run_spans : f.raw_spans,
                      count_runs(c.w, c.h, c.px, c.transparent));
            EXPECT_EQ(run_coded ? f.raw_spans : f.run_spans, 0);
            // The box the reader works out covers the image, which starts at its corner.
            const int box_w = f.left + std::max<int>(f.right, 0);
            const int box_h = f.up + std::max<int>(f.down, 0);
            // A negative right or down extent counts as 0 here, so the box can be larger than the
            // image. With width 3 and hot_x 10, left is 10 and right is -7, which gives a box 10
            // wide.
            EXPECT_GE(box_w, c.w);
            EXPECT_GE(box_h, c.h);
            // Colours run from 0 to 255, so -1 can mark a pixel that nothing has plotted yet.
            std::vector<int> seen(static_cast<std::size_t>(c.w * c.h), -1);
            for (const auto& [x, y, colour] : f.plots) {
                // The bounds check must come before the index below is formed, and it has to end
                // the test, or a stray plot would write outside seen.
                ASSERT_TRUE(x >= 0 && y >= 0 && x < c.w && y < c.h) << x << "," << y;
                auto& slot = seen[idx(y * c.w + x)];
                EXPECT_EQ(slot, -1) << "pixel plotted twice at " << x << "," << y;
                slot = colour;
            }
            for (int i = 0; i < c.w * c.h; ++i) {
                // Transparent pixels must have stayed unplotted, so they are expected to be -1 and
                // not the transparent colour itself.
                const int want = c.px[static_cast<std::size_t>(i)] == c.transparent
                                     ? -1
                                     : c.px[static_cast<std::size_t>(i)];
                EXPECT_EQ(seen[static_cast<std::size_t>(i)], want) << "pixel " << i;
            }
        }
    }
}

TEST(FrameFromImage, SplitsSpansAtTheHeaderLimit) {
    // The row is 16383 + 10 = 16393 pixels of one opaque colour: a single run that is too long for
    // one span header.
    const int w = MAX_SPAN_PIXELS + 10;
    const Bytes row(static_cast<std::size_t>(w), 5);
    const Frame frame = frame_from_image(w, 1, row.data(), 0, 0, 255, false);
    // The size has to be right before spans[0] and spans[1] are read.
    ASSERT_EQ(frame.spans.size(), 2u);
    EXPECT_EQ(frame.spans[0].pixels.size(), static_cast<std::size_t>(MAX_SPAN_PIXELS));
    // The second span goes on where the first stops. The hot spot is at 0, so its dx equals the
    // number of pixels already covered, 16383.
    EXPECT_EQ(frame.spans[1].dx, MAX_SPAN_PIXELS);
    EXPECT_EQ(frame.spans[1].pixels.size(), 10u);
}

TEST(FrameFromImage, BadInputGivesAnEmptyFrame) {
    // Sixteen bytes are enough for the 4 by 4 cases, so those fail for the reason in their name
    // and not for want of pixels.
    const Bytes px(16, 1);
    struct Case {
        const char* name;
        int w;
        int h;
        const std::uint8_t* pixels;
        int hot_x;
        int hot_y;
    };
    // Both the hot spot and the extents worked out from it must fit a signed 16-bit value. A hot_y
    // of -32767 fits, but extent_down would be 4 + 32767 = 32771. A hot_x of -32768 fits too, yet
    // extent_right would be 32772.
    const std::vector<Case> cases = {
        {"negative width", -1, 4, px.data(), 0, 0},
        {"negative height", 4, -1, px.data(), 0, 0},
        {"no pixels", 4, 4, nullptr, 0, 0},
        {"hot spot beyond int16", 4, 4, px.data(), 40000, 0},
        {"extent beyond int16", 4, 4, px.data(), 0, -32767},
        {"hot spot at -32768", 4, 4, px.data(), -32768, 0},
    };
    // A refused image leaves no partly filled frame behind: the spans are empty and all four
    // extents are 0, even where some of them could have been stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Frame f = frame_from_image(c.w, c.h, c.pixels, c.hot_x, c.hot_y, 255, true);
        EXPECT_TRUE(f.spans.empty());
        EXPECT_EQ(f.extent_left, 0);
        EXPECT_EQ(f.extent_right, 0);
        EXPECT_EQ(f.extent_up, 0);
        EXPECT_EQ(f.extent_down, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Tile shapes

TEST(TileEncoder, TwoTilesByteForByte) {
    // The two tiles tell the pixel order apart. Index 10 is row 1, column 2, so it holds 0x11 in
    // the first tile and 0xA2 in the second; swapped rows and columns would exchange the two
    // patterns.
    Tile rows{};
    for (int i = 0; i < 64; ++i) {
        rows[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x10 + i / 8);
    }
    Tile cols{};
    for (int i = 0; i < 64; ++i) {
        cols[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0xA0 + i % 8);
    }
    const Bytes expected = {
        // tile 0 (frame 0): row r is eight times 0x10 + r
        0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, // row 0
        0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, // row 1
        0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, 0x12, // row 2
        0x13, 0x13, 0x13, 0x13, 0x13, 0x13, 0x13, 0x13, // row 3
        0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, // row 4
        0x15, 0x15, 0x15, 0x15, 0x15, 0x15, 0x15, 0x15, // row 5
        0x16, 0x16, 0x16, 0x16, 0x16, 0x16, 0x16, 0x16, // row 6
        0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, // row 7
        // tile 1 (frame 1): column i is 0xA0 + i in every row
        0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, // row 0
        0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, // row 1
        0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, // row 2
        0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, // row 3
        0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, // row 4
        0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, // row 5
        0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, // row 6
        0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, // row 7
    };
    // Tiles are stored as bare pixels, 64 bytes each in list order, with no header, size or offset
    // table.
    const Bytes entry = encode_tile_shape({rows, cols});
    EXPECT_EQ(entry, expected);
    // The first four pixels read as 0x10101010, which isn't the entry's size of 128, so it can't
    // be taken for a span-coded shape.
    EXPECT_FALSE(reads_as_span_coded(entry));
}

TEST(TileEncoder, RefusesEntriesThatReadAsSpanCoded) {
    // Tiles whose first row starts with the given four bytes.
    auto tiles = [](std::size_t count, std::array<std::uint8_t, 4> head) {
        std::vector<Tile> out(count);
        for (Tile& t : out) {
            t.fill(0x33);
        }
        // Only the first tile gets the special start, since the first four bytes of the entry
        // decide how it reads.
        std::copy(head.begin(), head.end(), out[0].begin());
        return out;
    };
    struct Case {
        const char* name;
        std::vector<Tile> tiles;
        bool refused;
    };
    // Tile entries have no marker, so one whose first four pixels happen to spell its own size
    // would read as span coded and is refused. Five tiles make 5 * 64 = 320 = 0x0140, stored as
    // 0x40, 0x01. The same start on one tile says 320 for an entry of 64 bytes and is accepted.
    const std::vector<Case> cases = {
        {"no tiles", {}, true},
        {"one tile starting with 64", tiles(1, {0x40, 0, 0, 0}), true},
        {"two tiles starting with 128", tiles(2, {0x80, 0, 0, 0}), true},
        {"five tiles starting with 320", tiles(5, {0x40, 0x01, 0, 0}), true},
        {"one tile starting with 128", tiles(1, {0x80, 0, 0, 0}), false},
        {"two tiles starting with 64", tiles(2, {0x40, 0, 0, 0}), false},
        {"one tile starting with 64 + 2^8", tiles(1, {0x40, 0x01, 0, 0}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes entry = encode_tile_shape(c.tiles);
        // Refusal shows as an empty entry, which no accepted list of tiles can produce.
        EXPECT_EQ(entry.empty(), c.refused);
        if (!c.refused) {
            EXPECT_EQ(entry.size(), 64 * c.tiles.size());
            EXPECT_FALSE(reads_as_span_coded(entry));
        }
    }
}

TEST(TileEncoder, ReadsAsSpanCodedTable) {
    struct Case {
        const char* name;
        Bytes entry;
        bool span;
    };
    // An entry reads as span coded when it has at least four bytes and they give exactly its size.
    // Three bytes can't hold that value, even if the first one says 3. All four bytes count: 6, 0,
    // 0, 1 is 16777222, not 6. Nothing after them is looked at, so the bare four-byte entry passes
    // although it has no frame table.
    const std::vector<Case> cases = {
        {"empty", {}, false},
        {"three bytes", {3, 0, 0}, false},
        {"four bytes saying 4", {4, 0, 0, 0}, true},
        {"six bytes saying 6", {6, 0, 0, 0, 9, 9}, true},
        {"six bytes saying 7", {7, 0, 0, 0, 9, 9}, false},
        {"high byte set", {6, 0, 0, 1, 9, 9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reads_as_span_coded(c.entry), c.span);
    }
}

} // namespace
