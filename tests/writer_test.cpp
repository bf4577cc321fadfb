// Tests of the archive, shape and palette writers and of the demo data set. Layouts are checked
// byte by byte against hand-written arrays; span-coded frames are read back with a small walker
// written here, independent of the writer and of the viewer's decoder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "writer/demo_data.h"
#include "writer/flx_writer.h"
#include "writer/palette_writer.h"
#include "writer/shape_encoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// An array index from an int the caller knows to be in range.
std::size_t idx(int i) {
    // A negative i would turn into a huge index, so the range must hold before the call.
    return static_cast<std::size_t>(i);
}

// Reads four bytes low byte first: 0x70, 0x11, 0x01, 0x00 gives 112 + 17 * 256 + 65536 = 70000.
// at() throws past the end, so a truncated layout fails the running test instead of reading stray
// memory, and the reading doesn't lean on the writer's own get_u32.
std::uint32_t le32(const Bytes& b, std::size_t pos) {
    // Widened before the shift: a byte promotes to int, where << 24 could reach the sign bit.
    return static_cast<std::uint32_t>(b.at(pos)) |
           (static_cast<std::uint32_t>(b.at(pos + 1)) << 8) |
           (static_cast<std::uint32_t>(b.at(pos + 2)) << 16) |
           (static_cast<std::uint32_t>(b.at(pos + 3)) << 24);
}

// The two bytes are joined unsigned and then taken as int16, so 0xFE, 0xFF gives 0xFFFE and so -2.
// Extents, dx, dy and span headers are read this way.
std::int16_t le16s(const Bytes& b, std::size_t pos) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(b.at(pos) | (b.at(pos + 1) << 8)));
}

// Copies count bytes from pos without a range check; pos + count must not exceed b.size(), which
// is why several tests assert a size first.
Bytes slice(const Bytes& b, std::size_t pos, std::size_t count) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(pos),
                 b.begin() + static_cast<std::ptrdiff_t>(pos + count));
}

Bytes read_whole(const std::string& path) {
    // Binary mode keeps line-end bytes as they are. A file that can't be opened reads as empty, so
    // a comparison with expected bytes fails in the ordinary way.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh, empty directory for one test, unique to this process so that runs side by side
// don't meet.
std::filesystem::path scratch_dir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("morvel_writer_test_" + name + "_" + std::to_string(::getpid()));
    // A process id can come round again, so anything an earlier run left under this name goes
    // first. Callers remove the directory at their end, but a failed ASSERT returns before that.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// One span-coded frame read back: its extents, every pixel it plots relative to its box's
// top-left corner (x = extent_left + dx + j, y = extent_up + dy), and where its bytes ended.
struct WalkedFrame {
    // The extents are stored in this order, each a signed 16-bit number; negative ones are valid,
    // as when the hot spot lies beside the image.
    std::int16_t right = 0;
    std::int16_t left = 0;
    std::int16_t up = 0;
    std::int16_t down = 0;
    std::vector<std::array<int, 3>> plots; // x, y, colour, in drawing order
    int raw_spans = 0;
    int run_spans = 0;
    std::size_t end = 0; // just past the closing 0 header
    bool closed = false; // a 0 header was found inside the entry
};

// Decodes one frame from pos: four extents, then spans until a header of 0. Entries cut short
// don't throw; the walk stops and returns what it has with closed false and end 0, so callers
// check closed before they use end.
WalkedFrame walk_frame(const Bytes& entry, std::size_t pos) {
    WalkedFrame f;
    if (pos + 8 > entry.size()) {
        return f;
    }
    f.right = le16s(entry, pos);
    f.left = le16s(entry, pos + 2);
    f.up = le16s(entry, pos + 4);
    f.down = le16s(entry, pos + 6);
    pos += 8;
    // Leaving this loop at the bottom means that the bytes ran out before a closing header, so
    // closed stays false.
    while (pos + 2 <= entry.size()) {
        const std::int16_t header = le16s(entry, pos);
        // A raw span of no pixels would have this same header, which is why the writer has to
        // leave empty spans out.
        if (header == 0) {
            f.closed = true;
            f.end = pos + 2;
            return f;
        }
        if (pos + 6 > entry.size()) {
            return f;
        }
        // The low bit selects run coding and the rest is the pixel count: 0x0006 is 3 raw pixels,
        // 0x000D is 6 run-coded ones.
        const int count = header >> 1;
        // dx and dy count from the frame's origin. Adding left and up moves the pixels to the
        // box's corner: left 2 and dx -2 give x 0.
        const int x = f.left + le16s(entry, pos + 2);
        const int y = f.up + le16s(entry, pos + 4);
        pos += 6;
        int j = 0;
        if ((header & 1) == 0) {
            ++f.raw_spans;
            for (; j < count && pos < entry.size(); ++j) {
                f.plots.push_back({x + j, y, entry[pos++]});
            }
        } else {
            ++f.run_spans;
            // A run-coded span stores its pixel count but not its byte count, so the next header
            // is found only by decoding runs until j reaches count.
            while (j < count && pos < entry.size()) {
                const int b = entry[pos++];
                // Same layout as the span header, in one byte: 0x09 repeats the next byte 4 times,
                // 0x04 is followed by 2 literal bytes.
                const int n = b >> 1;
                if ((b & 1) != 0) {
                    if (pos >= entry.size()) {
                        return f;
                    }
                    const int colour = entry[pos++];
                    for (int i = 0; i < n; ++i) {
                        // j runs on across the runs of the span, so each run starts in the column
                        // after the one before.
                        f.plots.push_back({x + j++, y, colour});
                    }
                } else {
                    for (int i = 0; i < n && pos < entry.size(); ++i) {
                        f.plots.push_back({x + j++, y, entry[pos++]});
                    }
                }
            }
        }
    }
    return f;
}

// The offsets of the frames of a span-coded entry, from its offset table.
std::vector<std::size_t> frame_offsets(const Bytes& entry) {
    // No frame count is stored. The first frame starts right behind the table, so its offset also
    // tells where the table ends: with 16 there, offsets are read at 4, 8 and 12, which makes
    // three frames.
    std::vector<std::size_t> out;
    const std::size_t first = le32(entry, 4);
    out.push_back(first);
    for (std::size_t p = 8; p < first; p += 4) {
        out.push_back(le32(entry, p));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Little-endian helpers

TEST(WriterBytes, PutAndPatchLittleEndian) {
    // The five puts append 1 + 2 + 2 + 4 + 4 = 13 bytes, so the u32 of 0x12345678 starts at byte
    // 5. Negative numbers go in through an unsigned cast and come out in two's complement.
    Bytes b;
    put_u8(b, 0x7F);
    put_u16(b, 0xBEEF);
    put_u16(b, static_cast<std::uint16_t>(std::int16_t{-2}));
    put_u32(b, 0x12345678u);
    put_u32(b, static_cast<std::uint32_t>(std::int32_t{-1}));
    const Bytes expected = {
        0x7F,                   // u8
        0xEF, 0xBE,             // u16 0xBEEF, low byte first
        0xFE, 0xFF,             // int16 -2
        0x78, 0x56, 0x34, 0x12, // u32 0x12345678
        0xFF, 0xFF, 0xFF, 0xFF, // int32 -1
    };
    EXPECT_EQ(b, expected);
    EXPECT_EQ(get_u32(b, 5), 0x12345678u);
    EXPECT_TRUE(set_u32(b, 1, 0xA1B2C3D4u));
    EXPECT_EQ(slice(b, 1, 4), (Bytes{0xD4, 0xC3, 0xB2, 0xA1}));
    // Patches and reads that would pass the end are refused and change nothing.
    const Bytes before = b;
    EXPECT_FALSE(set_u32(b, b.size() - 3, 1));
    // A start beyond the end is a case of its own: size() - pos would wrap round in unsigned
    // arithmetic and look like plenty of room.
    EXPECT_FALSE(set_u32(b, b.size() + 10, 1));
    EXPECT_EQ(b, before);
    EXPECT_EQ(get_u32(b, b.size() - 3), 0u);
}

// ---------------------------------------------------------------------------------------------
// FLX archives

TEST(FlxWriter, TwoEntriesOneEmptyByteForByte) {
    // 128 header bytes, two 8-byte records and 3 data bytes make 147. The empty entry keeps its
    // record, all zeros, so the numbers of entries after an empty one don't shift.
    const Bytes archive = flx_build({{0xAA, 0xBB, 0xCC}, {}}, "morvel archive");
    ASSERT_EQ(archive.size(), 147u);
    // Title, padded with 0x1A to byte 84.
    const std::string title = "morvel archive";
    EXPECT_EQ(std::string(archive.begin(), archive.begin() + 14), title);
    EXPECT_TRUE(std::all_of(archive.begin() + 14, archive.begin() + 84,
                            [](std::uint8_t v) { return v == 0x1A; }));
    EXPECT_EQ(slice(archive, 84, 4), (Bytes{0x02, 0x00, 0x00, 0x00})); // entry count 2
    EXPECT_TRUE(std::all_of(archive.begin() + 88, archive.begin() + 128,
                            [](std::uint8_t v) { return v == 0; })); // bytes 88-127 zero
    const Bytes table_and_data = {
        0x90, 0x00, 0x00, 0x00, // entry 0 offset 144 = 128 + 2 records * 8
        0x03, 0x00, 0x00, 0x00, // entry 0 length 3
        0x00, 0x00, 0x00, 0x00, // entry 1 offset 0: empty
        0x00, 0x00, 0x00, 0x00, // entry 1 length 0
        0xAA, 0xBB, 0xCC,       // entry 0's bytes
    };
    EXPECT_EQ(slice(archive, 128, 19), table_and_data);
}

// Checks the table for several entry lists. Data starts after the last record, so four entries put
// it at 128 + 4 * 8 = 160; empty entries get offset 0 and take no room, so the next data follows
// at 162.
TEST(FlxWriter, RecordsForEntryLists) {
    struct Case {
        const char* name;
        std::vector<Bytes> entries;
        std::vector<FlxRecord> records;
    };
    const std::vector<Case> cases = {
        {"no entries", {}, {}},
        {"one byte", {{0x01}}, {{136, 1}}},
        {"empty entries around data",
         {{}, {0x01, 0x02}, {}, {0x03, 0x04, 0x05}},
         {{0, 0}, {160, 2}, {0, 0}, {162, 3}}},
        {"only empty entries", {{}, {}, {}}, {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes archive = flx_build(c.entries);
        ASSERT_GE(archive.size(), 128u);
        EXPECT_EQ(le32(archive, 84), c.entries.size());
        std::size_t data_bytes = 0;
        for (std::size_t k = 0; k < c.records.size(); ++k) {
            // The fields of a record are compared as signed numbers, since a record can hold
            // negative ones, as the raw archive test does.
            EXPECT_EQ(static_cast<std::int32_t>(le32(archive, 128 + 8 * k)), c.records[k].offset);
            EXPECT_EQ(static_cast<std::int32_t>(le32(archive, 132 + 8 * k)), c.records[k].length);
            if (c.records[k].offset != 0) {
                EXPECT_EQ(slice(archive, static_cast<std::size_t>(c.records[k].offset),
                                static_cast<std::size_t>(c.records[k].length)),
                          c.entries[k]);
            }
            data_bytes += c.entries[k].size();
        }
        // The total leaves no room for padding between entries or after the last one.
        EXPECT_EQ(archive.size(), flx_data_start(c.entries.size()) + data_bytes);
    }
}

// flx_build_raw takes the count as given although the table has three records, and the tail
// follows the table wherever the offsets point. The size comes from the three records: 128 + 3 * 8
// + 2 = 154.
TEST(FlxWriter, RawArchiveKeepsWhatItIsGiven) {
    // A count that disagrees with the table, a record past the end and one into the header.
    const Bytes archive =
        flx_build_raw(70000, {{99999, 16}, {4, 768}, {-8, -1}}, {0x11, 0x22}, "damaged");
    ASSERT_EQ(archive.size(), 128u + 24u + 2u);
    EXPECT_EQ(std::string(archive.begin(), archive.begin() + 7), "damaged");
    EXPECT_EQ(archive[7], 0x1A);
    EXPECT_EQ(slice(archive, 84, 4), (Bytes{0x70, 0x11, 0x01, 0x00})); // count 70000
    const Bytes table_and_tail = {
        0x9F, 0x86, 0x01, 0x00, // record 0 offset 99999
        0x10, 0x00, 0x00, 0x00, // record 0 length 16
        0x04, 0x00, 0x00, 0x00, // record 1 offset 4
        0x00, 0x03, 0x00, 0x00, // record 1 length 768
        0xF8, 0xFF, 0xFF, 0xFF, // record 2 offset -8
        0xFF, 0xFF, 0xFF, 0xFF, // record 2 length -1
        0x11, 0x22,             // tail, straight after the table
    };
    EXPECT_EQ(slice(archive, 128, 26), table_and_tail);
}

// The bytes include 0x0A, 0x0D and 0x1A, which a file opened in text mode could change on some
// platforms, and 0x00, which would end a C string.
TEST(FlxWriter, WriteFileRoundTripAndFailure) {
    const auto dir = scratch_dir("write_file");
    const Bytes bytes = {0x00, 0x01, 0xFE, 0xFF, 0x1A, 0x0A, 0x0D};
    const std::string path = (dir / "out.bin").string();
    ASSERT_TRUE(write_file(path, bytes));
    EXPECT_EQ(read_whole(path), bytes);
    // Rewriting replaces the file, also with nothing.
    ASSERT_TRUE(write_file(path, {}));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    // write_file doesn't create missing parent directories; it reports failure instead.
    EXPECT_FALSE(write_file((dir / "missing" / "out.bin").string(), bytes));
    EXPECT_FALSE(write_file(dir.string(), bytes)); // a directory
    std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------------------------------------
// Span-coded shapes

TEST(SpanEncoder, OneFrameRawAndRunSpansByteForByte) {
    // Pins down the whole span-coded layout with one raw and one run-coded span. After 8 bytes of
    // length and offset table come 8 of extents, 9 for the raw span, 11 for the run-coded one and
    // 2 for the closing header, 38 in all.
    Frame frame;
    frame.extent_right = 3;
    frame.extent_left = 2;
    frame.extent_up = 1;
    frame.extent_down = 2;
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
    EXPECT_TRUE(reads_as_span_coded(entry));
}

// Offsets count from the start of the entry, and each is the one before plus that frame's size:
// 16, 33, 51. The last frame is 10 bytes of zeros, so the entry ends at 61.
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
    for (const std::size_t offset : frame_offsets(entry)) {
        const WalkedFrame f = walk_frame(entry, offset);
        EXPECT_TRUE(f.closed) << "frame at " << offset;
    }
}

// Three or more equal pixels become a repeat run, fewer stay literal. A run byte has seven bits
// for the length, so 127 is the most: 130 equal pixels give 127 + 3, both repeats, while 129 leave
// two, which go out as a literal.
TEST(SpanEncoder, RunCodingTable) {
    auto repeat = [](std::size_t n, std::uint8_t v) { return Bytes(n, v); };
    // Even places give 10 to 58 and odd ones 151 to 199: colours do come back, but no two
    // neighbours are equal, which is enough to keep every run literal.
    auto distinct = [](std::size_t n) {
        Bytes b;
        for (std::size_t i = 0; i < n; ++i) {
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
    const Bytes d130 = distinct(130);
    struct Case {
        const char* name;
        Bytes pixels;
        Bytes runs;
    };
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
    // A shape without frames gives an empty result, and so does a shape in which a single frame
    // fails, even with a good one before it.
    EXPECT_TRUE(encode_span_shape({}).empty());
    Frame too_long;
    too_long.spans.push_back({0, 0, Bytes(MAX_SPAN_PIXELS + 1, 3), false});
    EXPECT_TRUE(encode_frame(too_long).empty());
    EXPECT_TRUE(encode_span_shape({Frame{}, too_long}).empty());
    Frame longest;
    // The limit itself must still work: raw pixels take one byte each, so the frame is 8 + 6 +
    // 16383 + 2 bytes, and its first span header is at byte 8, after the extents.
    longest.spans.push_back({0, 0, Bytes(MAX_SPAN_PIXELS, 3), false});
    const Bytes ok = encode_frame(longest);
    ASSERT_EQ(ok.size(), 8u + 6u + MAX_SPAN_PIXELS + 2u);
    EXPECT_EQ(le16s(ok, 8), 0x7FFE); // 16383 << 1 stays positive
    // A span without pixels is left out rather than written as a header that ends the frame.
    Frame with_empty;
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
    // A run starts at an opaque pixel whose left neighbour is transparent or missing. Row ends
    // break runs, since x = 0 has no left neighbour. With transparent -1 nothing matches, so each
    // row counts as one run.
    int runs = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool opaque = px[idx(y * w + x)] != transparent;
            const bool prev = x > 0 && px[idx(y * w + x - 1)] != transparent;
            if (opaque && !prev) {
                ++runs;
            }
        }
    }
    return runs;
}

// Builds a frame from each image, encodes it, walks it and compares it with the image, both raw
// and run coded. Since dx is counted from the hot spot and the walker adds extent_left back, the
// plots come out in image coordinates for each hot spot.
TEST(FrameFromImage, RoundTripTable) {
    constexpr int T = 255; // the transparent colour of most cases
    // For 300 pixels: 140 of colour 40, then 60 that change at each step from 140 to 199, then 100
    // of colour 77. Run coding has to split the first stretch at 127 and switch kinds twice.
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
        for (const bool run_coded : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (run_coded ? ", run coded" : ", raw"));
            const Frame frame =
                frame_from_image(c.w, c.h, c.px.data(), c.hot_x, c.hot_y, c.transparent, run_coded);
            EXPECT_EQ(frame.extent_left, c.hot_x);
            EXPECT_EQ(frame.extent_right, c.w - c.hot_x);
            EXPECT_EQ(frame.extent_up, c.hot_y);
            EXPECT_EQ(frame.extent_down, c.h - c.hot_y);
            const Bytes entry = encode_span_shape({frame});
            ASSERT_FALSE(entry.empty());
            const WalkedFrame f = walk_frame(entry, le32(entry, 4));
            ASSERT_TRUE(f.closed);
            EXPECT_EQ(f.end, entry.size());
            EXPECT_EQ(run_coded ? f.run_spans : f.raw_spans,
                      count_runs(c.w, c.h, c.px, c.transparent));
            EXPECT_EQ(run_coded ? f.raw_spans : f.run_spans, 0);
            // The box the reader works out covers the image, which starts at its corner.
            const int box_w = f.left + std::max<int>(f.right, 0);
            const int box_h = f.up + std::max<int>(f.down, 0);
            EXPECT_GE(box_w, c.w);
            EXPECT_GE(box_h, c.h);
            // -1 means not plotted. Colours are 0 to 255, so it can't clash, and a second plot of
            // the same pixel is noticed.
            std::vector<int> seen(static_cast<std::size_t>(c.w * c.h), -1);
            for (const auto& [x, y, colour] : f.plots) {
                ASSERT_TRUE(x >= 0 && y >= 0 && x < c.w && y < c.h) << x << "," << y;
                auto& slot = seen[idx(y * c.w + x)];
                EXPECT_EQ(slot, -1) << "pixel plotted twice at " << x << "," << y;
                slot = colour;
            }
            for (int i = 0; i < c.w * c.h; ++i) {
                const int want = c.px[static_cast<std::size_t>(i)] == c.transparent
                                     ? -1
                                     : c.px[static_cast<std::size_t>(i)];
                EXPECT_EQ(seen[static_cast<std::size_t>(i)], want) << "pixel " << i;
            }
        }
    }
}

TEST(FrameFromImage, SplitsSpansAtTheHeaderLimit) {
    // One opaque row, 10 pixels longer than a span header can count. The split leaves no gap: with
    // hot_x 0 the second span starts at dx 16383, just after the last pixel of the first.
    const int w = MAX_SPAN_PIXELS + 10;
    const Bytes row(static_cast<std::size_t>(w), 5);
    const Frame frame = frame_from_image(w, 1, row.data(), 0, 0, 255, false);
    ASSERT_EQ(frame.spans.size(), 2u);
    EXPECT_EQ(frame.spans[0].pixels.size(), static_cast<std::size_t>(MAX_SPAN_PIXELS));
    EXPECT_EQ(frame.spans[1].dx, MAX_SPAN_PIXELS);
    EXPECT_EQ(frame.spans[1].pixels.size(), 10u);
}

// Each case is refused as a whole, with no spans and zero extents. The last two have a hot spot
// that fits an int16 while the opposite extent doesn't: 4 + 32767 = 32771 and 4 + 32768 = 32772
// both pass 32767.
TEST(FrameFromImage, BadInputGivesAnEmptyFrame) {
    const Bytes px(16, 1);
    struct Case {
        const char* name;
        int w;
        int h;
        const std::uint8_t* pixels;
        int hot_x;
        int hot_y;
    };
    const std::vector<Case> cases = {
        {"negative width", -1, 4, px.data(), 0, 0},
        {"negative height", 4, -1, px.data(), 0, 0},
        {"no pixels", 4, 4, nullptr, 0, 0},
        {"hot spot beyond int16", 4, 4, px.data(), 40000, 0},
        {"extent beyond int16", 4, 4, px.data(), 0, -32767},
        {"hot spot at -32768", 4, 4, px.data(), -32768, 0},
    };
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
    // rows changes only from row to row and cols only from column to column, so together they show
    // that the 64 pixels are written row by row, and the tiles one after the other.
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
    const Bytes entry = encode_tile_shape({rows, cols});
    EXPECT_EQ(entry, expected);
    EXPECT_FALSE(reads_as_span_coded(entry));
}

// An entry of tiles has no header, so what sets it apart is that its first four bytes don't equal
// its length. Pixels that happen to spell it must be refused: 0x80 fails for two tiles, 128 bytes,
// but is fine for one, 64 bytes.
TEST(TileEncoder, RefusesEntriesThatReadAsSpanCoded) {
    // Tiles whose first row starts with the given four bytes.
    auto tiles = [](std::size_t count, std::array<std::uint8_t, 4> head) {
        std::vector<Tile> out(count);
        for (Tile& t : out) {
            t.fill(0x33);
        }
        std::copy(head.begin(), head.end(), out[0].begin());
        return out;
    };
    struct Case {
        const char* name;
        std::vector<Tile> tiles;
        bool refused;
    };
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
        EXPECT_EQ(entry.empty(), c.refused);
        if (!c.refused) {
            EXPECT_EQ(entry.size(), 64 * c.tiles.size());
            EXPECT_FALSE(reads_as_span_coded(entry));
        }
    }
}

// An entry reads as span coded when its first four bytes, taken as a little-endian number, equal
// its size. Shorter entries don't qualify, and the fourth byte counts too: 6, 0, 0, 1 says
// 16777222, not 6.
TEST(TileEncoder, ReadsAsSpanCodedTable) {
    struct Case {
        const char* name;
        Bytes entry;
        bool span;
    };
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

// ---------------------------------------------------------------------------------------------
// Palettes

Palette sample_palette() {
    // All other colours stay black, which the zero check between bytes 6 and 762 relies on.
    Palette p{};
    p[0] = {1, 2, 3};
    p[1] = {63, 0, 32};
    p[254] = {4, 5, 6};
    p[255] = {10, 20, 30};
    return p;
}

TEST(PaletteWriter, MainPaletteByteForByte) {
    const Bytes bytes = encode_main_palette(sample_palette());
    ASSERT_EQ(bytes.size(), MAIN_PALETTE_SIZE);
    EXPECT_EQ(slice(bytes, 0, 9), (Bytes{
                                      1, 2, 3,   // colour 0: red, green, blue
                                      63, 0, 32, // colour 1
                                      0, 0, 0,   // colour 2
                                  }));
    EXPECT_EQ(slice(bytes, 762, 6), (Bytes{
                                        4, 5, 6,    // colour 254
                                        10, 20, 30, // colour 255
                                    }));
    EXPECT_TRUE(
        std::all_of(bytes.begin() + 6, bytes.begin() + 762, [](std::uint8_t v) { return v == 0; }));
}

// Two bytes a component, value first. The high bytes are used in turn across the whole palette,
// not restarted at each colour: colour 1's red is component 3 and gets 0xA5.
TEST(PaletteWriter, IntroPaletteByteForByte) {
    const Bytes bytes = encode_intro_palette(sample_palette(), {0x01, 0xA5});
    ASSERT_EQ(bytes.size(), INTRO_PALETTE_SIZE);
    EXPECT_EQ(slice(bytes, 0, 12), (Bytes{
                                       0x01, 0x01, // colour 0 red 1, high byte 0x01
                                       0x02, 0xA5, // colour 0 green 2, high byte 0xA5
                                       0x03, 0x01, // colour 0 blue 3, high byte 0x01
                                       0x3F, 0xA5, // colour 1 red 63
                                       0x00, 0x01, // colour 1 green 0
                                       0x20, 0xA5, // colour 1 blue 32
                                   }));
    EXPECT_EQ(slice(bytes, 1530, 6), (Bytes{
                                         0x0A, 0xA5, // colour 255 red 10 (component 765)
                                         0x14, 0x01, // colour 255 green 20
                                         0x1E, 0xA5, // colour 255 blue 30
                                     }));
    // Without high bytes every high byte is 0.
    const Bytes clean = encode_intro_palette(sample_palette());
    ASSERT_EQ(clean.size(), INTRO_PALETTE_SIZE);
    for (std::size_t i = 0; i < clean.size(); i += 2) {
        EXPECT_EQ(clean[i + 1], 0) << "component " << i / 2;
        EXPECT_EQ(clean[i], bytes[i]) << "component " << i / 2;
    }
}

// Main palettes are 768 bytes and intro palettes 1536, stored back to back behind the table. So
// three main palettes start at 128 + 3 * 8 = 152, 920 and 1688.
TEST(PaletteWriter, PaletteArchives) {
    const std::vector<Palette> three(3, sample_palette());
    const Bytes main = palettes_flx(three);
    EXPECT_EQ(le32(main, 84), 3u);
    const Bytes intro = intro_flx({sample_palette(), Palette{}}, {0x7E});
    EXPECT_EQ(le32(intro, 84), 2u);
    struct Case {
        const char* name;
        const Bytes* archive;
        std::size_t k;
        std::uint32_t offset;
        std::uint32_t length;
    };
    const std::vector<Case> cases = {
        {"main 0", &main, 0, 152, 768},    // 128 + 3 * 8
        {"main 1", &main, 1, 920, 768},    // 152 + 768
        {"main 2", &main, 2, 1688, 768},   // 920 + 768
        {"intro 0", &intro, 0, 144, 1536}, // 128 + 2 * 8
        {"intro 1", &intro, 1, 1680, 1536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(le32(*c.archive, 128 + 8 * c.k), c.offset);
        EXPECT_EQ(le32(*c.archive, 132 + 8 * c.k), c.length);
    }
    EXPECT_EQ(main.size(), 1688u + 768u);
    EXPECT_EQ(slice(main, 920, 6), (Bytes{1, 2, 3, 63, 0, 32}));
    EXPECT_EQ(intro.size(), 1680u + 1536u);
    EXPECT_EQ(slice(intro, 144, 4), (Bytes{0x01, 0x7E, 0x02, 0x7E}));
    EXPECT_EQ(slice(intro, 1680, 4), (Bytes{0x00, 0x7E, 0x00, 0x7E}));
    // No palettes still make an archive, with a count of 0.
    EXPECT_EQ(le32(palettes_flx({}), 84), 0u);
}

// ---------------------------------------------------------------------------------------------
// The demo data set

struct DemoFiles {
    Bytes shapes = demo_shapes_vga();
    Bytes palettes = demo_palettes_flx();
    Bytes intro = demo_intropal_dat();
};

const DemoFiles& demo() {
    // Built at the first call and then shared by the tests, which get it as const, so that none
    // can change what another sees.
    static const DemoFiles files;
    return files;
}

// Walks every record of the demo shape archive, sorts the entries into empty, tile and span coded,
// and counts the features seen. The checks after the loop set a minimum for these features, so
// taking the only example of one out of the demo data fails here.
TEST(DemoData, ShapeArchiveInvariants) {
    const Bytes& a = demo().shapes;
    const std::uint32_t count = le32(a, 84);
    ASSERT_GE(count, 120u);
    EXPECT_LT(a.size(), 1024u * 1024u);
    int empty = 0;
    int tiles = 0;
    int multi_tile = 0;
    int spans = 0;
    int animations = 0;
    int raw = 0;
    int run = 0;
    // Same order as the extents in a frame; the loop near the end wants each side negative at
    // least once.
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
        // Data may not overlap the header or the table. Asserted, like the next line, since slice
        // doesn't check its range.
        ASSERT_GE(offset, 128 + 8 * count);
        // Widened first, so that offset + length can't wrap in 32 bits.
        ASSERT_LE(static_cast<std::size_t>(offset) + length, a.size());
        const Bytes entry = slice(a, offset, length);
        // The same rule that reads_as_span_coded follows, worked out here from the raw bytes.
        if (le32(entry, 0) != length) {
            // A tile shape: whole tiles only.
            ++tiles;
            EXPECT_EQ(length % 64, 0u);
            EXPECT_GT(length, 0u);
            if (length >= 128) {
                ++multi_tile;
            }
            continue;
        }
        ++spans;
        const std::vector<std::size_t> offsets = frame_offsets(entry);
        // The first frame must start right after the table. A value that isn't a multiple of 4 is
        // caught as well: 17 would give four offsets, and 4 + 4 * 4 = 20 isn't 17.
        EXPECT_EQ(offsets[0], 4 + 4 * offsets.size());
        if (offsets.size() > 1) {
            ++animations;
        }
        std::size_t expected_next = offsets[0];
        for (const std::size_t fo : offsets) {
            EXPECT_EQ(fo, expected_next); // frames back to back, in order
            const WalkedFrame f = walk_frame(entry, fo);
            // end is 0 unless the frame closed, so this must hold before expected_next takes it.
            ASSERT_TRUE(f.closed) << "frame at " << fo;
            expected_next = f.end;
            raw += f.raw_spans;
            run += f.run_spans;
            negative_extent[0] += f.right < 0;
            negative_extent[1] += f.left < 0;
            negative_extent[2] += f.up < 0;
            negative_extent[3] += f.down < 0;
            empty_frames += f.plots.empty();
            // The reader's box: left and up as stored, right and down not below 0. Each plot below
            // must lie inside it.
            const int box_w = f.left + std::max<int>(f.right, 0);
            const int box_h = f.up + std::max<int>(f.down, 0);
            large = large || (box_w >= 280 && box_h >= 180);
            small = small || (box_w <= 16 && box_h <= 16);
            for (const auto& [x, y, colour] : f.plots) {
                ASSERT_TRUE(x >= 0 && y >= 0 && x < box_w && y < box_h)
                    << "pixel " << x << "," << y << " outside the " << box_w << "x" << box_h
                    << " box of the frame at " << fo;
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
    EXPECT_EQ(spans + tiles + empty, static_cast<int>(count));
}

// Ties the catalogue to the archive: entry k of demo_shapes() must be record k, with the same
// bytes.
TEST(DemoData, CatalogueMatchesArchive) {
    const std::vector<DemoShape> shapes = demo_shapes();
    const Bytes& a = demo().shapes;
    ASSERT_EQ(le32(a, 84), shapes.size());
    for (std::size_t k = 0; k < shapes.size(); ++k) {
        SCOPED_TRACE(shapes[k].name);
        EXPECT_FALSE(shapes[k].name.empty());
        const std::uint32_t offset = le32(a, 128 + 8 * k);
        EXPECT_EQ(le32(a, 132 + 8 * k), shapes[k].entry.size());
        // Empty entries have no bytes to compare and no first four bytes to classify.
        if (!shapes[k].entry.empty()) {
            EXPECT_EQ(slice(a, offset, shapes[k].entry.size()), shapes[k].entry);
            // A tile entry must never read as span coded, and a span-coded one always must.
            EXPECT_EQ(reads_as_span_coded(shapes[k].entry), !shapes[k].tiles);
        }
    }
}

// One loop checks both archives: stride is 1 for the main palettes and 2 for the intro ones, where
// each value is followed by a high byte. Stepping by stride gives 768 values in either case.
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
    bool junk_high_byte = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes& a = *c.archive;
        const std::uint32_t count = le32(a, 84);
        EXPECT_GE(count, c.min_count);
        std::vector<Bytes> seen;
        for (std::uint32_t k = 0; k < count; ++k) {
            SCOPED_TRACE("palette " + std::to_string(k));
            const std::uint32_t offset = le32(a, 128 + 8 * k);
            ASSERT_NE(offset, 0u);
            ASSERT_EQ(le32(a, 132 + 8 * k), c.entry_size);
            ASSERT_LE(offset + c.entry_size, a.size());
            Bytes rgb;
            for (std::size_t i = 0; i < 768; ++i) {
                rgb.push_back(a[offset + i * c.stride]);
                // Only the two-byte layout has high bytes. At least one in the intro archive must
                // be non-zero, so that the demo data exercises them.
                if (c.stride == 2 && a[offset + i * 2 + 1] != 0) {
                    junk_high_byte = true;
                }
            }
            EXPECT_TRUE(
                std::all_of(rgb.begin(), rgb.end(), [](std::uint8_t v) { return v <= 63; }));
            EXPECT_EQ(slice(rgb, 0, 3), (Bytes{0, 0, 0})); // colour 0 black
            const Bytes backdrop = slice(rgb, 765, 3);
            EXPECT_NE(backdrop, (Bytes{0, 0, 0}));
            // Starts at 1 because colour 0 is black and the backdrop was just shown not to be; 255
            // is the backdrop itself.
            for (std::size_t colour = 1; colour < 255; ++colour) {
                // No shape colour looks exactly like the backdrop.
                EXPECT_NE(slice(rgb, 3 * colour, 3), backdrop) << "colour " << colour;
            }
            // seen holds only the palettes before this one, so a match means a repeat within the
            // archive.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), rgb), 0) << "palette repeated";
            seen.push_back(rgb);
        }
    }
    EXPECT_TRUE(junk_high_byte);
}

TEST(DemoData, DeterministicAndWritten) {
    // Builds everything a second time in the same process; the bytes must equal those of the
    // shared first build.
    EXPECT_EQ(demo_shapes_vga(), demo().shapes);
    EXPECT_EQ(demo_palettes_flx(), demo().palettes);
    EXPECT_EQ(demo_intropal_dat(), demo().intro);
    const auto dir = scratch_dir("demo");
    // Neither directory exists yet, so write_demo_data has to create both.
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
