// Damaged and hostile files, each opened by a whole in-process run of the viewer, with what
// the screen and the state must show afterwards. The sanitizer build of the same tests shows
// that nothing outside the file or a buffer is read on the way.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/test_support.h"
#include "viewer/state.h"
#include "writer/flx_writer.h"
#include "writer/shape_encoder.h"

namespace {

const std::string BANNER_END = ", Subject: morvel\n";
const std::string NO_BUFFER = "Couldn't allocate memory for compressed";

// --- building blocks ---------------------------------------------------------------------------

Frame solid_frame(int w, int h, std::uint8_t colour) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(w * h), colour);
    return frame_from_image(w, h, image.data(), 0, 0, -1, false);
}

Bytes solid_tile_bytes(std::uint8_t colour) {
    return Bytes(64, colour);
}

// Two frames: 6 x 4 of colour 40 and 3 x 3 of colour 41, hot spots at the top-left. Frame 0
// starts at byte 12, after the total length, offset0 and the offset of frame 1.
Bytes two_frame_shape() {
    return encode_span_shape({solid_frame(6, 4, 40), solid_frame(3, 3, 41)});
}

Bytes patched(Bytes bytes, std::size_t pos, std::uint32_t value) {
    set_u32(bytes, pos, value);
    return bytes;
}

// Bytes 112-127 of the header, where the records of shapes -2 and -1 would lie, made to point
// at a real entry: a draw that reads a record before byte 128 shows it.
Bytes with_header_records(Bytes archive, std::uint32_t offset, std::uint32_t length) {
    for (const std::size_t pos : {112U, 120U}) {
        set_u32(archive, pos, offset);
        set_u32(archive, pos + 4, length);
    }
    return archive;
}

// A span-coded entry of one frame from its bytes (extents, spans, and a closing header or
// not): the total length, offset0 = 8, the frame.
Bytes span_entry(const Bytes& frame) {
    Bytes entry;
    put_u32(entry, static_cast<std::uint32_t>(8 + frame.size()));
    put_u32(entry, 8);
    entry.insert(entry.end(), frame.begin(), frame.end());
    return entry;
}

struct SpanBytes {
    Bytes bytes;
    SpanBytes& extents(int right, int left, int up, int down) {
        for (const int v : {right, left, up, down}) {
            put_u16(bytes, static_cast<std::uint16_t>(v));
        }
        return *this;
    }
    SpanBytes& span(std::uint16_t header, int dx, int dy, const Bytes& data) {
        put_u16(bytes, header);
        put_u16(bytes, static_cast<std::uint16_t>(dx));
        put_u16(bytes, static_cast<std::uint16_t>(dy));
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }
    SpanBytes& close() {
        put_u16(bytes, 0);
        return *this;
    }
};

Bytes ramp(int first, int count) {
    Bytes out;
    for (int i = 0; i < count; ++i) {
        out.push_back(static_cast<std::uint8_t>(first + i));
    }
    return out;
}

// A header whose first 84 bytes are 33, 34, 35, ...: an entry pointing into it shows them.
std::string numbered_title() {
    std::string title;
    for (int i = 0; i < 84; ++i) {
        title.push_back(static_cast<char>(33 + i));
    }
    return title;
}

std::int16_t i16_at(const Bytes& bytes, std::size_t pos) {
    return static_cast<std::int16_t>(bytes[pos] | (bytes[pos + 1] << 8));
}
// The box of a frame header at pos of entry: extent_left + max(extent_right, 0) wide,
// extent_up + max(extent_down, 0) high.
std::int16_t width_at(const Bytes& entry, std::size_t pos) {
    return to_i16(i16_at(entry, pos + 2) + std::max<int>(i16_at(entry, pos), 0));
}
std::int16_t height_at(const Bytes& entry, std::size_t pos) {
    return to_i16(i16_at(entry, pos + 4) + std::max<int>(i16_at(entry, pos + 6), 0));
}

struct Pixel {
    int x;
    int y;
    int colour;
};

// What the state shows when the last key is asked for.
struct Shown {
    std::int32_t last_shape;
    std::int16_t shape;
    std::int16_t frame;
    std::int16_t last_frame;
    std::int16_t box_width;
    std::int16_t box_height;
    bool no_buffer_message; // shown at some point of the run
};

struct ArchiveCase {
    std::string name;
    Bytes archive;
    std::string start; // typed at the first shape prompt
    std::vector<int> keys;
    Shown shown;
    std::vector<Pixel> pixels; // on the screen at the last key
};

// Every pixel of the 8 x 8 box at the top-left: colour(i, r).
template <typename F> std::vector<Pixel> tile_pixels(F colour) {
    std::vector<Pixel> out;
    for (int r = 0; r < 8; ++r) {
        for (int i = 0; i < 8; ++i) {
            out.push_back({i, r, colour(i, r)});
        }
    }
    return out;
}

// The table: name, archive, start line, keys; then what is shown when the last key is asked
// for (last_shape, shape, frame, last_frame, box_width, box_height, the message of frame bytes
// that can't be had) and pixels that must have a colour.
// clang-format off
// A table of data, one line a case: long by nature.
// NOLINTNEXTLINE(readability-function-size)
std::vector<ArchiveCase> archive_cases() {
    const Bytes tile = solid_tile_bytes(50);
    const Bytes shape = two_frame_shape();
    // 86 bytes: the count's two low bytes are there (5), the rest of the file is not.
    Bytes cut = flx_build_raw(5, {}, {});
    cut.resize(86);
    // Below 8, offset0 makes the last frame negative and frame 0 is read at entry + 8, where
    // the table of frame offsets is: its box comes from those bytes.
    const Bytes e0 = patched(shape, 4, 0);
    const Bytes e4 = patched(shape, 4, 4);
    const Bytes e8 = patched(shape, 4, 8);
    // The closing header cut off with the end of the file.
    Bytes open_shape = encode_span_shape({solid_frame(6, 4, 40)});
    open_shape.resize(open_shape.size() - 2);
    set_u32(open_shape, 0, static_cast<std::uint32_t>(open_shape.size()));
    const auto one_frame = [](const SpanBytes& f) { return flx_build({span_entry(f.bytes)}); };
    const auto tile_of = [](int c) { return tile_pixels([c](int, int) { return c; }); };

    return {
        // --- the header and the count ---------------------------------------------------------
        {"empty_file", {}, "0", {}, {-1, -1, 0, 0, 0, 0, false}, {{1, 1, 0}}},
        {"shorter_than_88_bytes", cut, "0", keys::right(), {4, 1, 0, 0, 0, 0, false}, {}},
        {"shorter_than_the_count", Bytes(60, 0x11), "3", {}, {-1, -1, 0, 0, 0, 0, false}, {}},
        // Right from -1 gives 0, which lies above the last shape: the draw refuses it.
        {"count_0_with_a_record", flx_build_raw(0, {{136, 64}}, tile), "0", keys::right(),
         {-1, 0, 0, 0, 0, 0, false}, {{1, 1, 0}}},
        // The last shape is -2, and so is every shape: no record before byte 128 is read.
        {"count_minus_1",
         with_header_records(flx_build_raw(0xFFFFFFFFU, {{136, 64}}, tile), 136, 64), "0",
         key_script({keys::right(), keys::end()}), {-2, -2, 0, 0, 0, 0, false}, {{1, 1, 0}}},
        // -1 at the start-up prompt reaches the first draw before any wrap: drawn as an empty
        // entry. The key after it wraps the shape to the last one without a repaint.
        {"negative_start_shape", with_header_records(flx_build({tile, tile, tile}), 152, 64), "-1",
         {}, {2, 2, 0, 0, 0, 0, false}, {{1, 1, 0}}},
        {"count_2_to_the_31_minus_1", flx_build_raw(0x7FFFFFFFU, {{136, 64}}, tile), "0",
         keys::left(), {-2, -2, 0, 0, 0, 0, false}, {{1, 1, 0}}},
        // 70000 counts as 4463 (its low 16 bits); the records past the one present are empty.
        {"count_70000", flx_build_raw(70000, {{136, 64}}, tile), "9999",
         key_script({keys::home(), keys::end()}), {4463, 4463, 0, 0, 0, 0, false}, {{1, 1, 0}}},
        // --- entry records --------------------------------------------------------------------
        // Past the end of the file every byte is 0: a tile of colour 0 (its first value, 0, is
        // not the length 64).
        {"offset_beyond_the_file", flx_build_raw(2, {{144, 64}, {100000, 64}}, tile), "0",
         keys::right(), {1, 1, 0, 0, 8, 8, false}, tile_of(0)},
        // With a length of 0 the first value (0) equals the length: span-coded, no frame bytes.
        {"offset_beyond_the_file_length_0", flx_build_raw(1, {{100000, 0}}, {}), "0", {},
         {0, 0, 0, 0, 0, 0, true}, {}},
        {"offset_into_the_header", flx_build_raw(1, {{16, 64}}, {}, numbered_title()), "0", {},
         {0, 0, 0, 0, 8, 8, false}, tile_pixels([](int i, int r) { return 33 + 16 + 8 * r + i; })},
        // Length 0: a tile entry with last frame -1; "-" then shows the 64 bytes before it, from
        // 72: the title's 0x1A padding, the count 1 at 84, zeros, the record (136, 0).
        {"length_0", flx_build_raw(1, {{136, 0}}, tile), "0", {'-'}, {0, 0, -1, -1, 8, 8, false},
         {{0, 0, 0x1A}, {4, 1, 1}, {5, 1, 0}, {0, 7, 136}, {4, 7, 0}}},
        {"length_minus_1", flx_build_raw(1, {{136, -1}}, tile), "0", {'+'},
         {0, 0, 0, -2, 8, 8, false}, tile_of(50)},
        {"length_2_to_the_31_minus_1_tile", flx_build_raw(1, {{136, 0x7FFFFFFF}}, tile), "0", {},
         {0, 0, 0, -2, 8, 8, false}, tile_of(50)},
        // Span-coded with both length fields 2^31 - 1: the frame bytes are what the file holds.
        {"length_2_to_the_31_minus_1_span",
         flx_build_raw(1, {{136, 0x7FFFFFFF}}, patched(shape, 0, 0x7FFFFFFF)), "0", {},
         {0, 0, 0, 1, 6, 4, false}, {{5, 3, 40}, {6, 3, 0}}},
        // --- offset0 -------------------------------------------------------------------------
        {"offset0_0", flx_build({e0}), "0", {'+'},
         {0, 0, 0, -2, width_at(e0, 8), height_at(e0, 8), false}, {}},
        {"offset0_4_then_frame_minus_1", flx_build({e4}), "0", {'-'},
         {0, 0, -1, -1, width_at(e4, 8), height_at(e4, 8), false}, {}},
        {"offset0_8_one_frame", flx_build({e8}), "0", {'+'},
         {0, 0, 0, 0, width_at(e8, 8), height_at(e8, 8), false}, {}},
        // 13 gives last frame 1 and frame 0 at entry + 12: the shape is drawn as written.
        {"offset0_odd", flx_build({patched(shape, 4, 13)}), "0", {'+'},
         {0, 0, 1, 1, 3, 3, false}, {{2, 2, 41}, {3, 2, 0}, {5, 3, 0}}},
        // Past the entry: frame 0's header lies past the end of the file, and there are no frame
        // bytes to draw.
        {"offset0_beyond_the_entry", flx_build({patched(shape, 4, 5000)}), "0", {},
         {0, 0, 0, 0, 0, 0, true}, {}},
        {"offset0_lowest_int32", flx_build({patched(shape, 4, 0x80000000U)}), "0", {},
         {0, 0, 0, 0, 0, 0, true}, {}},
        {"frame_offset_beyond_the_file", flx_build({patched(shape, 8, 0x7FFFFFF0U)}), "0", {'+'},
         {0, 0, 0, 0, 0, 0, true}, {}},
        // --- spans ---------------------------------------------------------------------------
        {"span_list_without_closing_header", flx_build({open_shape}), "0", {},
         {0, 0, 0, 0, 6, 4, false}, {{0, 3, 40}, {5, 3, 40}, {6, 3, 0}, {0, 4, 0}}},
        // A header with bit 15 set: a negative count draws nothing and takes no pixel bytes, so
        // the next header follows its position directly.
        {"negative_span_length",
         one_frame(SpanBytes{}.extents(6, 0, 0, 2).span(0xFFFE, 0, 0, {})
                       .span(6, 1, 1, {70, 71, 72}).close()),
         "0", {}, {0, 0, 0, 0, 6, 2, false}, {{1, 1, 70}, {3, 1, 72}, {1, 0, 0}, {4, 1, 0}}},
        // 16383 pixels announced, five in the file: the five are drawn.
        {"huge_span_length_at_the_end_of_the_file",
         one_frame(SpanBytes{}.extents(8, 0, 0, 1).span(0x7FFE, 0, 0, ramp(80, 5))),
         "0", {}, {0, 0, 0, 0, 8, 1, false}, {{0, 0, 80}, {4, 0, 84}, {5, 0, 0}}},
        // Hot spot x 32767 and dx 32760 make 65527, as a 16-bit value -9: pixels 9 to 19 of the
        // span land on x = 0 to 10.
        {"position_overflowing_16_bits",
         one_frame(SpanBytes{}.extents(0, 32767, 0, 1).span(40, 32760, 0, ramp(100, 20)).close()),
         "0", {}, {0, 0, 0, 0, 32767, 1, false}, {{0, 0, 109}, {10, 0, 119}, {11, 0, 0}}},
        // A run-coded span of 10 pixels whose one run repeats 127 times: the run is drawn whole.
        {"run_past_the_span_and_the_buffer",
         one_frame(SpanBytes{}.extents(10, 0, 0, 1).span(21, 0, 0, {0xFF, 90})),
         "0", {}, {0, 0, 0, 0, 10, 1, false}, {{0, 0, 90}, {126, 0, 90}, {127, 0, 0}}},
        // A literal run of 50 with three colour bytes left in the file: the three are drawn.
        {"literal_run_past_the_buffer",
         one_frame(SpanBytes{}.extents(10, 0, 0, 2).span(21, 0, 1, {100, 91, 92, 93})),
         "0", {}, {0, 0, 0, 0, 10, 2, false}, {{0, 1, 91}, {2, 1, 93}, {3, 1, 0}}},
        // --- tiles ---------------------------------------------------------------------------
        {"tile_shorter_than_64_bytes_at_the_end", flx_build_raw(1, {{136, 8}}, ramp(0x60, 8)), "0",
         {}, {0, 0, 0, -1, 8, 8, false}, {{0, 0, 0x60}, {7, 0, 0x67}, {0, 1, 0}, {7, 7, 0}}},
    };
}
// clang-format on

// Cases print as their names (not as the bytes of the record, padding included).
void PrintTo(const ArchiveCase& c, std::ostream* out) {
    *out << c.name;
}

class BadArchive : public ::testing::TestWithParam<ArchiveCase> {
  protected:
    ScratchDir dir;
};

TEST_P(BadArchive, ShowsWhatTheFileHoldsAndNothingElse) {
    const ArchiveCase& c = GetParam();
    dir.write("shapes.vga", c.archive);
    dir.write("palettes.flx", test_palette_file(3, false));
    // The key before Esc is for the wait after a message (and does nothing otherwise).
    const RunResult r = run_session({}, key_script({keys::line(c.start), c.keys, {'k', KEY_ESC}}));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.terminal.ends_with(BANNER_END));
    EXPECT_EQ(viewer.last_shape, c.shown.last_shape);
    EXPECT_EQ(viewer.shape, c.shown.shape);
    EXPECT_EQ(viewer.frame, c.shown.frame);
    EXPECT_EQ(viewer.last_frame, c.shown.last_frame);
    EXPECT_EQ(viewer.box_width, c.shown.box_width);
    EXPECT_EQ(viewer.box_height, c.shown.box_height);
    bool message = false;
    for (const KeySnapshot& shot : r.screens) {
        message = message || shot.rows[0] == NO_BUFFER;
    }
    EXPECT_EQ(message, c.shown.no_buffer_message);
    ASSERT_FALSE(r.screens.empty());
    const KeySnapshot& last = r.screens.back();
    EXPECT_EQ(last.rows[0], "") << "nothing is left on the top row";
    for (const Pixel& p : c.pixels) {
        EXPECT_EQ(pixel_at(last, p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
    }
    // The status lines show the same numbers.
    char status[64];
    std::snprintf(status, sizeof status, "f:%d/%d w:%d h:%d p:0/3", c.shown.frame,
                  c.shown.last_frame, c.shown.box_width, c.shown.box_height);
    EXPECT_EQ(last.rows[24], status);
}

INSTANTIATE_TEST_SUITE_P(Files, BadArchive, ::testing::ValuesIn(archive_cases()),
                         [](const auto& info) { return info.param.name; });

// --- palette files
// ---------------------------------------------------------------------------------

struct PaletteCase {
    std::string name;
    Bytes main;  // "palettes.flx"
    Bytes intro; // "intropal.dat"
    std::vector<int> keys;
    PaletteSource source; // in use at the end
    std::int32_t count;
    Bytes dac; // the 768 components on the display
};

Bytes wide(const Bytes& narrow) {
    Bytes out;
    for (const std::uint8_t c : narrow) {
        out.push_back(c);
        out.push_back(0xA5);
    }
    return out;
}

// The first n bytes of a palette, zeros after.
Bytes cut_palette(const Bytes& palette, std::size_t n) {
    Bytes out(palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(n));
    out.resize(768, 0);
    return out;
}

// clang-format off
std::vector<PaletteCase> palette_cases() {
    const Bytes p0 = test_palette(0);
    const Bytes good_intro = test_palette_file(2, true);
    const Bytes good_main = test_palette_file(3, false);
    const Bytes zeros(768, 0);
    const Bytes header_only = flx_build_raw(0, {}, {});
    const Bytes part_main(p0.begin(), p0.begin() + 100);
    const Bytes p0_wide = wide(p0);
    const Bytes part_intro(p0_wide.begin(), p0_wide.begin() + 200);
    return {
        // name, "palettes.flx", "intropal.dat", keys, file in use and its count, the palette
        {"main_shorter_than_one_palette", flx_build_raw(1, {{136, 768}}, part_main), good_intro,
         {}, PaletteSource::main, 1, cut_palette(p0, 100)},
        {"main_entry_offset_beyond_the_end", flx_build_raw(2, {{99999, 768}, {144, 768}}, p0),
         good_intro, {}, PaletteSource::main, 2, zeros},
        // No record at 128: it reads as offset 0, so the palette is the file's header.
        {"main_without_entries", header_only, good_intro, {'*'}, PaletteSource::main, 0,
         cut_palette(header_only, header_only.size())},
        {"intro_shorter_than_one_palette", good_main, flx_build_raw(1, {{136, 1536}}, part_intro),
         {'P'}, PaletteSource::intro, 1, cut_palette(p0, 100)},
        {"intro_entry_offset_beyond_the_end", good_main, flx_build_raw(1, {{70000, 1536}}, {}),
         {'p'}, PaletteSource::intro, 1, zeros},
        // Index 3 (the count itself) reads the record after the table: here the bytes of
        // palette 0, which make an offset and a length far outside the file.
        {"main_index_equal_to_the_count", good_main, good_intro, {'*', '*', '*'}, PaletteSource::main, 3,
         zeros},
    };
}
// clang-format on

void PrintTo(const PaletteCase& c, std::ostream* out) {
    *out << c.name;
}

class BadPalette : public ::testing::TestWithParam<PaletteCase> {
  protected:
    ScratchDir dir;
};

TEST_P(BadPalette, LoadsWhatTheFileHoldsAsZerosBeyondIt) {
    const PaletteCase& c = GetParam();
    dir.write("shapes.vga", flx_build({encode_tile_shape({Tile{}})}));
    dir.write("palettes.flx", c.main);
    dir.write("intropal.dat", c.intro);
    const RunResult r = run_session({}, key_script({keys::line("0"), c.keys, {'k', KEY_ESC}}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(viewer.palette_source, c.source);
    EXPECT_EQ(viewer.palette_count, c.count);
    const KeySnapshot& last = r.screens.back();
    EXPECT_EQ(last.dac, c.dac);
    for (const KeySnapshot& shot : r.screens) {
        EXPECT_NE(shot.rows[0].find("Couldn't"), 0U) << "no palette message: " << shot.rows[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BadPalette, ::testing::ValuesIn(palette_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(BadPaletteFile, ADirectoryIsAFileThatCantBeOpened) {
    ScratchDir dir;
    dir.write("shapes.vga", flx_build({encode_tile_shape({Tile{}})}));
    dir.write("palettes.flx", test_palette_file(3, false));
    ASSERT_EQ(::mkdir("intropal.dat", 0700), 0);
    const RunResult r = run_session({}, key_script({keys::line("0"), {'P', 'k', KEY_ESC}}));
    EXPECT_EQ(r.screens[r.screens.size() - 2].rows[0], "Couldn't open intropal.dat palette.");
    EXPECT_EQ(viewer.palette_source, PaletteSource::main);
    EXPECT_EQ(viewer.palette_count, 3);
    const Bytes p0 = test_palette(0);
    EXPECT_EQ(r.screens.back().dac, p0) << "the palette stays";
}

// --- paths given to "-f" and typed at "L"
// ----------------------------------------------------------

// The run's own archive has 6 entries; every other archive here has 3.
constexpr std::int32_t OWN_LAST = 5;
constexpr std::int32_t OTHER_LAST = 2;
const std::string FALLBACK = "Couldn't open specified file.\nTrying shapes.vga...";
const std::string PATH_79 = std::string(70, 'p') + "/shapes.v"; // 79 characters
const std::string UNICODE_PATH = "my shapes/\xC3\xA9t\xC3\xA9 \xC3\xBC.vga";
const std::string UNICODE_TYPED = "my shapes/\x82t\x82 \x81.vga"; // code page 437

struct PathCase {
    std::string name;
    std::string path;  // given to "-f"
    std::string typed; // typed at "L"
    bool opens;
};

const PathCase PATH_CASES[] = {
    {"directory", "adir", "adir", false},
    {"missing", "missing.vga", "missing.vga", false},
    {"empty", "", "", false},
    {"79_characters", PATH_79, PATH_79, true},
    {"spaces_and_non_ascii", UNICODE_PATH, UNICODE_TYPED, true},
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.name;
}

class BadPath : public ::testing::TestWithParam<PathCase> {
  protected:
    ScratchDir dir;
    void SetUp() override {
        dir.write("shapes.vga", flx_build(std::vector<Bytes>(6)));
        dir.write("palettes.flx", test_palette_file(3, false));
        ASSERT_EQ(::mkdir("adir", 0700), 0);
        ASSERT_EQ(::mkdir(PATH_79.substr(0, 70).c_str(), 0700), 0);
        dir.write(PATH_79, flx_build(std::vector<Bytes>(3)));
        ASSERT_EQ(::mkdir("my shapes", 0700), 0);
        dir.write(UNICODE_PATH, flx_build(std::vector<Bytes>(3)));
    }
};

TEST_P(BadPath, OnTheCommandLine) {
    const PathCase& c = GetParam();
    const RunResult r = run_session({"-f", c.path}, key_script({keys::line("0"), {KEY_ESC}}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(viewer.last_shape, c.opens ? OTHER_LAST : OWN_LAST);
    EXPECT_EQ(r.terminal.starts_with(FALLBACK), !c.opens) << r.terminal;
}

TEST_P(BadPath, AtTheLoadPrompt) {
    const PathCase& c = GetParam();
    const RunResult r = run_session(
        {}, key_script({keys::line("0"), {'L'}, keys::line(c.typed), keys::line("9"), {KEY_ESC}}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(viewer.last_shape, c.opens ? OTHER_LAST : OWN_LAST);
    bool refused = false;
    for (const KeySnapshot& shot : r.screens) {
        refused = refused || shot.rows[24].starts_with("Couldn't load");
    }
    EXPECT_EQ(refused, !c.opens);
    if (c.opens) {
        EXPECT_EQ(viewer.shape, OTHER_LAST) << "9 at the new archive's prompt is lowered";
    } else {
        // The row as the grid reads it: trailing blanks (the padding to 25) dropped.
        std::string shown = "Couldn't load " + c.typed;
        while (shown.back() == ' ') {
            shown.pop_back();
        }
        for (const KeySnapshot& shot : r.screens) {
            if (shot.rows[24].starts_with("Couldn't load")) {
                EXPECT_EQ(shot.rows[24], shown);
                break;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, BadPath, ::testing::ValuesIn(PATH_CASES),
                         [](const auto& info) { return info.param.name; });

// A file the user may not read is refused like a missing one. Root reads every file, so as
// root the test runs itself again as the unprivileged user "nobody" (setpriv), for which the
// file's mode counts.
TEST(UnreadableFile, IsRefusedByDashFAndByTheLoadPrompt) {
    if (::geteuid() == 0) {
        if (std::getenv("MORVEL_UNPRIVILEGED_RUN") != nullptr) {
            FAIL() << "still root after dropping privileges";
        }
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        ASSERT_GT(n, 0);
        self[n] = '\0';
        if (std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true "
                        ">/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "running as root and setpriv can't drop privileges here: a file "
                            "can't be made unreadable";
        }
        const std::string command = std::string("MORVEL_UNPRIVILEGED_RUN=1 setpriv --reuid=65534 "
                                                "--regid=65534 --clear-groups '") +
                                    self + "' --gtest_filter=UnreadableFile.* 2>&1";
        std::FILE* child = ::popen(command.c_str(), "r");
        ASSERT_NE(child, nullptr);
        std::string output;
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, child) != nullptr) {
            output += chunk;
        }
        const int status = ::pclose(child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
        return;
    }
    ScratchDir dir;
    dir.write("shapes.vga", flx_build(std::vector<Bytes>(6)));
    dir.write("palettes.flx", test_palette_file(3, false));
    dir.write("locked.vga", flx_build(std::vector<Bytes>(3)));
    ASSERT_EQ(::chmod("locked.vga", 0), 0);

    const RunResult named =
        run_session({"-f", "locked.vga"}, key_script({keys::line("0"), {KEY_ESC}}));
    EXPECT_EQ(named.status, 0);
    EXPECT_TRUE(named.terminal.starts_with(FALLBACK));
    EXPECT_EQ(viewer.last_shape, OWN_LAST);

    const RunResult typed = run_session(
        {}, key_script({keys::line("0"), {'L'}, keys::line("locked.vga"), {'k', KEY_ESC}}));
    EXPECT_EQ(typed.screens[typed.screens.size() - 2].rows[24], "Couldn't load locked.vga");
    EXPECT_EQ(viewer.last_shape, OWN_LAST);
}

// --- typed lines
// -------------------------------------------------------------------------------------

TEST(EmptyLine, GivesShapeZeroAtBothShapePrompts) {
    ScratchDir dir;
    dir.write("shapes.vga", flx_build(std::vector<Bytes>(6)));
    dir.write("palettes.flx", test_palette_file(3, false));
    const RunResult start = run_session({}, key_script({keys::line(""), {KEY_ESC}}));
    EXPECT_EQ(viewer.shape, 0);
    EXPECT_EQ(start.screens.back().rows[23], "0x0/0x5 0/5");
    const RunResult go =
        run_session({}, key_script({keys::line("4"), {'G'}, keys::line(""), {KEY_ESC}}));
    EXPECT_EQ(viewer.shape, 0) << "an empty line after G goes to shape 0";
    EXPECT_EQ(go.screens.back().rows[23], "0x0/0x5 0/5");
}

} // namespace
