// pack: the optimal span encoding against a brute-force search; export, pack, export again
// giving the same frames for the fixtures and the demo data set; --base keeping every entry
// the edit didn't touch byte for byte; colours matched to the palette; the bad-input table.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "bench/export_bench_archive.h"
#include "formats/flx_archive.h"
#include "formats/span_decoder.h"
#include "screen/framebuffer.h"
#include "tools/morvel_tool/manifest_read.h"
#include "tools/morvel_tool/png_encode.h"
#include "tools/morvel_tool/png_read.h"
#include "tools/morvel_tool/tests/tool_test_support.h"
#include "writer/demo_data.h"
#include "writer/flx_writer.h"
#include "writer/span_optimizer.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The fewest bytes any sequence of whole runs takes for pixels[from..], by trying them all.
std::size_t brute_force_runs(const std::vector<std::uint8_t>& pixels, std::size_t from) {
    if (from == pixels.size()) {
        return 0;
    }
    std::size_t best = SIZE_MAX;
    for (std::size_t r = 1; from + r <= pixels.size() && r <= 127; ++r) {
        const std::size_t rest = brute_force_runs(pixels, from + r);
        best = std::min(best, 1 + r + rest); // literal
        if (std::all_of(pixels.begin() + static_cast<std::ptrdiff_t>(from),
                        pixels.begin() + static_cast<std::ptrdiff_t>(from + r),
                        [&](std::uint8_t c) { return c == pixels[from]; })) {
            best = std::min(best, 2 + rest); // repeat
        }
    }
    return best;
}

// A span's pixels stored as one run-coded span of a frame (its data from
// encode_runs_optimal), drawn back by the viewer's own decoder.
bool always_optimal_runs(const Span& span, std::vector<std::uint8_t>& out) {
    const std::vector<std::uint8_t> runs = encode_runs_optimal(span.pixels);
    out.insert(out.end(), runs.begin(), runs.end());
    return true;
}

// The spans of an encoded frame drawn by the viewer's decoder into one row of width pixels
// that start as fill; closed tells whether the list ended with its 0 header.
std::vector<std::uint8_t> drawn_row(const std::vector<std::uint8_t>& frame, int width,
                                    std::uint8_t fill, bool* closed = nullptr) {
    std::vector<std::uint8_t> screen(static_cast<std::size_t>(width), fill);
    std::vector<std::uint8_t> text(static_cast<std::size_t>(width));
    Canvas canvas;
    canvas.pixels = screen.data();
    canvas.text_mask = text.data();
    canvas.pitch = width;
    canvas.width = width;
    canvas.height = 1;
    const SpanListResult drawn =
        decode_spans(frame.data() + 8, frame.size() - 8, 0, 0, 0, 0, false, canvas);
    if (closed != nullptr) {
        *closed = drawn.closed;
    }
    return screen;
}

std::vector<std::uint8_t> drawn_back(const std::vector<std::uint8_t>& pixels) {
    Frame frame;
    frame.spans.push_back(Span{0, 0, pixels, true});
    // One pixel more than the span, to see a run that overshoots.
    return drawn_row(encode_frame(frame, always_optimal_runs), static_cast<int>(pixels.size()) + 1,
                     0xEE);
}

TEST(OptimalRuns, MatchesBruteForceOnEveryShortSpan) {
    // Every span of up to 7 pixels over three colours, then random longer ones.
    std::vector<std::vector<std::uint8_t>> spans;
    for (int n = 1; n <= 7; ++n) {
        int total = 1;
        for (int i = 0; i < n; ++i) {
            total *= 3;
        }
        for (int code = 0; code < total; ++code) {
            std::vector<std::uint8_t> span;
            for (int i = 0, c = code; i < n; ++i, c /= 3) {
                span.push_back(static_cast<std::uint8_t>(c % 3));
            }
            spans.push_back(span);
        }
    }
    std::mt19937 random(11);
    for (int i = 0; i < 200; ++i) {
        std::vector<std::uint8_t> span(8 + random() % 6);
        for (auto& c : span) {
            c = static_cast<std::uint8_t>(random() % 2 == 0 ? 5 : random() % 4);
        }
        spans.push_back(span);
    }
    for (const auto& span : spans) {
        const std::vector<std::uint8_t> runs = encode_runs_optimal(span);
        ASSERT_EQ(runs.size(), brute_force_runs(span, 0)) << ::testing::PrintToString(span);
        ASSERT_EQ(runs.size(), optimal_runs_size(span));
        std::vector<std::uint8_t> expected = span;
        expected.push_back(0xEE); // nothing drawn past the span
        ASSERT_EQ(drawn_back(span), expected);
    }
}

TEST(OptimalRuns, LongSpansSplitAndNeverLargerThanGreedyOrRaw) {
    // 20,000 pixels in one row: more than one span header counts, in long stretches and noise.
    constexpr int width = 20000;
    std::vector<std::uint8_t> row(width);
    std::mt19937 random(3);
    for (int x = 0; x < width; ++x) {
        row[static_cast<std::size_t>(x)] =
            (x / 300) % 2 == 0 ? static_cast<std::uint8_t>(x / 1000) : random() % 256;
    }
    Frame frame = frame_from_image(width, 1, row.data(), 0, 0, -1, false);
    ASSERT_EQ(frame.spans.size(), 2U); // 16383 + 3617
    const std::vector<std::uint8_t> optimal = encode_frame_optimal(frame);
    ASSERT_FALSE(optimal.empty());
    const std::vector<std::uint8_t> raw = encode_frame(frame);
    for (Span& span : frame.spans) {
        span.run_coded = true;
    }
    const std::vector<std::uint8_t> greedy = encode_frame(frame);
    EXPECT_LE(optimal.size(), raw.size());
    EXPECT_LE(optimal.size(), greedy.size());
    // The viewer's decoder draws exactly the row back.
    bool closed = false;
    const std::vector<std::uint8_t> screen = drawn_row(optimal, width, 0, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(screen, row);
}

// Every frame file and the frame list of two export folders are the same.
void expect_same_export(const std::string& a, const std::string& b) {
    const json ma = json::parse(read_file_text(a + "/manifest.json"));
    const json mb = json::parse(read_file_text(b + "/manifest.json"));
    ASSERT_EQ(ma["frames"], mb["frames"]);
    ASSERT_EQ(ma["entries"], mb["entries"]);
    for (const json& frame : ma["frames"]) {
        for (const char* field : {"file", "mask"}) {
            if (frame.contains(field) && frame[field].is_string()) {
                std::string name(1, '/');
                name += frame[field].get<std::string>();
                EXPECT_EQ(read_file_bytes(a + name), read_file_bytes(b + name)) << name;
            }
        }
    }
}

struct RoundTripCase {
    const char* name;
    std::function<Bytes()> archive;
    std::function<Bytes()> palettes;
    std::vector<std::string> export_args;
};

// A frame that uses all 256 colours and leaves pixels uncovered.
Bytes all_colours_archive() {
    std::vector<std::uint8_t> pixels(32 * 9);
    std::vector<std::uint8_t> covered(pixels.size(), 1);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<std::uint8_t>(i);
        covered[i] = i >= 256 && i % 3 == 0 ? 0 : 1;
    }
    const Frame frame = frame_from_image(32, 9, pixels.data(), 4, 4, -1, true, covered.data());
    return flx_build({encode_span_shape({frame})});
}

// Palettes in which colours repeat: 16 distinct colours over 256 indices.
Bytes repeated_colours_palettes() {
    Palette palette{};
    for (int i = 0; i < 256; ++i) {
        const auto c = static_cast<std::uint8_t>((i % 16) * 4);
        palette[static_cast<std::size_t>(i)] = Rgb6{c, c, c};
    }
    return palettes_flx({palette});
}

// The size of an archive of the same entries with every span raw.
std::size_t raw_spans_size(const std::string& path) {
    OpenArchive packed(read_file_bytes(path));
    std::size_t total = flx_data_start(static_cast<std::size_t>(packed.archive.listed));
    FrameImage image;
    for (std::int64_t k = 0; k < packed.archive.listed; ++k) {
        const EntryInfo entry = packed.entry(k);
        if (entry.kind != EntryKind::span_coded) {
            total += static_cast<std::size_t>(entry.kind == EntryKind::empty ? 0 : entry.length);
            continue;
        }
        std::vector<Frame> frames;
        for (const FrameInfo& info : entry.frames) {
            render_frame(packed.bytes, entry, info, false, image);
            std::vector<std::uint8_t> covered(image.uncovered_mask.size());
            for (std::size_t i = 0; i < covered.size(); ++i) {
                covered[i] = image.uncovered_mask[i] != 0 ? 0 : 1;
            }
            frames.push_back(frame_from_image(image.width, image.height, image.pixels.data(),
                                              image.hot_x, image.hot_y, -1, false, covered.data()));
        }
        total += encode_span_shape(frames).size();
    }
    return total;
}

class PackRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(PackRoundTrip, ExportPackExportGivesTheSameFrames) {
    const RoundTripCase& c = GetParam();
    TempDir dir;
    const std::string archive = dir.write("shapes.vga", c.archive());
    const std::string palettes = dir.write("palettes.flx", c.palettes());
    std::vector<std::string> args = {"export",        archive,     "--out",
                                     dir.file("one"), "--palette", palettes};
    args.insert(args.end(), c.export_args.begin(), c.export_args.end());
    ASSERT_EQ(run_tool_args(args).status, 0);
    const ToolRun pack = run_tool_args({"pack", dir.file("one"), "--out", dir.file("packed.vga")});
    ASSERT_EQ(pack.status, 0) << pack.err;
    const ToolRun check = run_tool_args({"check", dir.file("packed.vga")});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    args[1] = dir.file("packed.vga");
    args[3] = dir.file("two");
    ASSERT_EQ(run_tool_args(args).status, 0);
    expect_same_export(dir.file("one"), dir.file("two"));
    // Never larger than the archive it came from, nor than the same frames in raw spans.
    EXPECT_LE(fs::file_size(dir.file("packed.vga")), fs::file_size(archive));
    EXPECT_LE(fs::file_size(dir.file("packed.vga")), raw_spans_size(dir.file("packed.vga")));
}

Bytes fixture_palettes() {
    return main_palettes({0, 5});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackRoundTrip,
    ::testing::Values(
        RoundTripCase{"fixture", [] { return standard_fixture().archive; }, fixture_palettes, {}},
        RoundTripCase{"fixture_rotated",
                      [] { return standard_fixture().archive; },
                      fixture_palettes,
                      {"--rotated"}},
        RoundTripCase{"fixture_opaque",
                      [] { return standard_fixture().archive; },
                      fixture_palettes,
                      {"--opaque"}},
        RoundTripCase{"demo", demo_shapes_vga, demo_palettes_flx, {}},
        RoundTripCase{"benchmark_archive",
                      export_bench_archive,
                      [] { return palettes_flx({export_bench_palette()}); },
                      {}},
        RoundTripCase{"all_256_colours_with_holes", all_colours_archive, fixture_palettes, {}},
        RoundTripCase{"repeated_colours",
                      [] { return standard_fixture().archive; },
                      repeated_colours_palettes,
                      {}}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

// The bytes of entry k of an archive, as its record gives them.
Bytes entry_bytes(const Bytes& archive, std::size_t k) {
    const EntryRecord record =
        flx_record_of(archive.data() + flx_record_position(static_cast<std::int64_t>(k)));
    if (record.offset == 0) {
        return {};
    }
    return Bytes(archive.begin() + record.offset, archive.begin() + record.offset + record.length);
}

class PackBase : public ::testing::Test {
  protected:
    void SetUp() override {
        archive = demo_shapes_vga();
        path = dir.write("shapes.vga", archive);
        palettes = dir.write("palettes.flx", demo_palettes_flx());
        ASSERT_EQ(run_tool_args({"export", path, "--out", dir.file("sub"), "--shapes", "10-20",
                                 "--palette", palettes})
                      .status,
                  0);
    }
    TempDir dir;
    Bytes archive;
    std::string path;
    std::string palettes;
};

TEST_F(PackBase, UntouchedSubsetGivesTheBaseByteForByte) {
    const ToolRun run =
        run_tool_args({"pack", dir.file("sub"), "--out", dir.file("new.vga"), "--base", path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file_bytes(dir.file("new.vga")), archive);
}

TEST_F(PackBase, OneEditedFrameChangesOnlyItsEntry) {
    // Shape 12 frame 0 gets one pixel of another colour, written by another program as RGBA.
    const json manifest = json::parse(read_file_text(dir.file("sub/manifest.json")));
    const json* frame = nullptr;
    for (const json& f : manifest["frames"]) {
        if (f["shape"] == 12 && f["frame"] == 0) {
            frame = &f;
        }
    }
    ASSERT_NE(frame, nullptr);
    const std::string file = dir.file("sub/" + (*frame)["file"].get<std::string>());
    DecodedPng png = decode_png_file(file);
    ASSERT_TRUE(png.ok);
    std::vector<std::uint8_t> rgba;
    std::size_t changed = SIZE_MAX;
    for (std::size_t i = 0; i < png.pixels.size(); ++i) {
        const std::uint8_t k = png.pixels[i];
        const std::uint8_t a = k < png.alpha.size() ? png.alpha[k] : 255;
        if (a == 255 && changed == SIZE_MAX) {
            changed = i;
        }
        rgba.insert(rgba.end(),
                    {png.palette[3 * k], png.palette[3 * k + 1], png.palette[3 * k + 2], a});
    }
    ASSERT_NE(changed, SIZE_MAX);
    const std::uint8_t new_index = png.pixels[changed] == 200 ? 201 : 200;
    for (int c = 0; c < 3; ++c) {
        rgba[4 * changed + c] = png.palette[3 * new_index + c];
    }
    Bytes encoded;
    std::string error;
    ASSERT_TRUE(encode_rgba_png(png.width, png.height, rgba.data(), encoded, error));
    dir.write("sub/" + (*frame)["file"].get<std::string>(), encoded);

    const ToolRun run =
        run_tool_args({"pack", dir.file("sub"), "--out", dir.file("new.vga"), "--base", path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("1 packed, 10 unchanged"), std::string::npos) << run.out;
    const Bytes packed = read_file_bytes(dir.file("new.vga"));
    EXPECT_TRUE(std::equal(archive.begin(), archive.begin() + 84, packed.begin()));
    for (std::size_t k = 0; k < 124; ++k) {
        if (k != 12) {
            EXPECT_EQ(entry_bytes(packed, k), entry_bytes(archive, k)) << "entry " << k;
        }
    }
    // The edited pixel reads back with its new index, and nothing else of the frame changed.
    ASSERT_EQ(run_tool_args({"export", dir.file("new.vga"), "--out", dir.file("again"), "--shapes",
                             "12", "--frames", "0", "--palette", palettes})
                  .status,
              0);
    const DecodedPng again = decode_png_file(dir.file("again/shape00012_frame000.png"));
    ASSERT_TRUE(again.ok);
    for (std::size_t i = 0; i < png.pixels.size(); ++i) {
        EXPECT_EQ(again.pixels[i], i == changed ? new_index : png.pixels[i]) << i;
    }
}

TEST_F(PackBase, ColoursOutsideThePaletteTakeTheNearestOrFailWithStrict) {
    // Shape 10 frame 0 as RGB with every pixel one step off its palette colour.
    const std::string file = dir.file("sub/shape00010_frame000.png");
    const DecodedPng png = decode_png_file(file);
    ASSERT_TRUE(png.ok);
    std::vector<std::uint8_t> rgba;
    std::int64_t opaque = 0;
    for (const std::uint8_t k : png.pixels) {
        const std::uint8_t a = k < png.alpha.size() ? png.alpha[k] : 255;
        opaque += a >= 128 ? 1 : 0;
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(png.palette[3 * k] ^ 1U),
                                 png.palette[3 * k + 1], png.palette[3 * k + 2], a});
    }
    Bytes encoded;
    std::string error;
    ASSERT_TRUE(encode_rgba_png(png.width, png.height, rgba.data(), encoded, error));
    dir.write("sub/shape00010_frame000.png", encoded);

    const ToolRun strict = run_tool_args(
        {"pack", dir.file("sub"), "--out", dir.file("s.vga"), "--base", path, "--strict"});
    EXPECT_EQ(strict.status, 1);
    EXPECT_NE(strict.err.find("shape 10 frame 0"), std::string::npos) << strict.err;
    EXPECT_FALSE(fs::exists(dir.file("s.vga")));

    const ToolRun run =
        run_tool_args({"pack", dir.file("sub"), "--out", dir.file("n.vga"), "--base", path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(fmt::format("{} pixels given the nearest palette colour", opaque)),
              std::string::npos)
        << run.err;
}

// The bad-input table: each case spoils an export folder one way; pack must fail with exit 1,
// name the file and what is wrong, and write nothing.
struct BadInput {
    const char* name;
    std::function<void(const std::string& dir, json& manifest)> spoil;
    const char* message;
};

void write_text(const std::string& path, const std::string& text) {
    write_file(path, Bytes(text.begin(), text.end()));
}

json& first_file_frame(json& manifest) {
    for (json& f : manifest["frames"]) {
        if (f["file"].is_string()) {
            return f;
        }
    }
    throw std::runtime_error("no frame with a file");
}

std::string first_file(json& manifest) {
    return first_file_frame(manifest)["file"].get<std::string>();
}

// A 1 x 1 PNG whose header then claims to be width pixels wide (its CRC made to match).
Bytes png_claiming_width(std::uint32_t width) {
    const std::uint8_t pixel = 1;
    std::uint8_t rgb[768] = {};
    Bytes out;
    std::string error;
    encode_indexed_png(1, 1, &pixel, 1, rgb, -1, out, error);
    for (int i = 0; i < 4; ++i) {
        out[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    }
    const uLong crc = crc32(0, out.data() + 12, 17); // "IHDR" and its 13 bytes
    for (int i = 0; i < 4; ++i) {
        out[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
    return out;
}

const BadInput BAD_INPUTS[] = {
    {"not_a_png",
     [](const std::string& d, json& m) { write_text(d + "/" + first_file(m), "GIF89a..."); },
     "not a PNG file"},
    {"truncated_png",
     [](const std::string& d, json& m) {
         Bytes b = read_file_bytes(d + "/" + first_file(m));
         b.resize(b.size() / 2);
         write_file(d + "/" + first_file(m), b);
     },
     "truncated or corrupt PNG"},
    {"corrupt_png",
     [](const std::string& d, json& m) {
         Bytes b = read_file_bytes(d + "/" + first_file(m));
         b[b.size() - 20] ^= 0xFFU; // inside the image data: its CRC no longer matches
         write_file(d + "/" + first_file(m), b);
     },
     "truncated or corrupt PNG"},
    {"png_too_large",
     [](const std::string& d, json& m) {
         write_file(d + "/" + first_file(m), png_claiming_width(4097));
         first_file_frame(m)["width"] = 4097;
         first_file_frame(m)["height"] = 1;
     },
     "larger than 4096x4096"},
    {"box_differs",
     [](const std::string& /*d*/, json& m) {
         first_file_frame(m)["width"] = first_file_frame(m)["width"].get<int>() + 1;
     },
     "gives shape"},
    {"frame_too_wide_for_16_bits",
     [](const std::string& /*d*/, json& m) { first_file_frame(m)["hot_x"] = -32768; },
     "too wide or high for the 16-bit"},
    {"not_json", [](const std::string& d, json& /*m*/) { write_text(d + "/manifest.json", "{"); },
     "manifest.json: not JSON"},
    {"missing_field", [](const std::string& /*d*/, json& m) { first_file_frame(m).erase("hot_y"); },
     "hot_y is missing"},
    {"wrong_type", [](const std::string& /*d*/, json& m) { first_file_frame(m)["width"] = "wide"; },
     "width is not a whole number"},
    {"duplicate_frame",
     [](const std::string& /*d*/, json& m) { m["frames"].push_back(first_file_frame(m)); },
     "is listed twice"},
    {"missing_frame",
     [](const std::string& /*d*/, json& m) { m["frames"].erase(m["frames"].begin()); },
     "is missing (not listed"},
    {"missing_file", [](const std::string& d, json& m) { fs::remove(d + "/" + first_file(m)); },
     "No such file"},
    {"index_out_of_range",
     [](const std::string& /*d*/, json& m) { first_file_frame(m)["transparent_index"] = 256; },
     "transparent_index 256 is out of range"},
    {"frame_beyond_count", [](const std::string& /*d*/, json& m) { m["entries"][0]["frames"] = 0; },
     "beyond the 0 frames"},
    {"count_out_of_range", [](const std::string& /*d*/, json& m) { m["entry_count"] = 70000; },
     "entry_count 70000 is out of range"},
    {"dot_dot_path",
     [](const std::string& /*d*/, json& m) { first_file_frame(m)["file"] = "../x.png"; },
     "not a relative path inside the folder"},
    {"absolute_path",
     [](const std::string& /*d*/, json& m) { first_file_frame(m)["file"] = "/etc/passwd"; },
     "not a relative path inside the folder"},
    {"nested_too_deep",
     [](const std::string& /*d*/, json& m) {
         json deep = json::array();
         for (int i = 1; i < MAX_MANIFEST_DEPTH; ++i) {
             deep = json::array({deep});
         }
         m["archive"] = deep; // a field pack doesn't read: only the depth is at fault
     },
     "manifest.json: nested more than 16 levels deep"},
    {"nul_then_garbage",
     [](const std::string& d, json& m) {
         write_text(d + "/manifest.json", m.dump() + std::string(1, '\0') + "garbage");
     },
     "manifest.json: not JSON: a NUL byte at byte"},
    {"symlink_out_of_dir",
     [](const std::string& d, json& m) {
         const std::string file = d + "/" + first_file(m);
         fs::copy_file(file, d + "/../outside.png");
         fs::remove(file);
         fs::create_symlink("../outside.png", file);
     },
     "leads out of"},
};

class PackBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(PackBadInput, FailsNamingTheFileAndWritesNothing) {
    TempDir dir;
    const std::string archive = dir.write("shapes.vga", standard_fixture().archive);
    const std::string palettes = dir.write("palettes.flx", fixture_palettes());
    const std::string out = dir.file("ex");
    ASSERT_EQ(run_tool_args({"export", archive, "--out", out, "--palette", palettes}).status, 0);
    json manifest = json::parse(read_file_text(out + "/manifest.json"));
    write_text(out + "/manifest.json", manifest.dump());
    GetParam().spoil(out, manifest);
    if (std::string(GetParam().name) != "not_json" &&
        std::string(GetParam().name) != "nul_then_garbage") {
        write_text(out + "/manifest.json", manifest.dump());
    }
    const ToolRun run = run_tool_args({"pack", out, "--out", dir.file("new.vga")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.file("new.vga")));
}

INSTANTIATE_TEST_SUITE_P(Table, PackBadInput, ::testing::ValuesIn(BAD_INPUTS),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                             return info.param.name;
                         });

TEST(PackManifest, OldManifestWithoutEntryFieldsStillPacks) {
    TempDir dir;
    const Fixture fixture = standard_fixture();
    const std::string archive = dir.write("shapes.vga", fixture.archive);
    const std::string palettes = dir.write("palettes.flx", fixture_palettes());
    ASSERT_EQ(
        run_tool_args({"export", archive, "--out", dir.file("ex"), "--palette", palettes}).status,
        0);
    json manifest = json::parse(read_file_text(dir.file("ex/manifest.json")));
    manifest.erase("entries");
    manifest.erase("entry_count");
    write_text(dir.file("ex/manifest.json"), manifest.dump());
    const ToolRun run = run_tool_args({"pack", dir.file("ex"), "--out", dir.file("new.vga")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("no entry count (an older export)"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("taken for tiles"), std::string::npos) << run.err;
    // The tiles come back as tiles, the span-coded frames as span-coded, the empty entry empty.
    OpenArchive packed(read_file_bytes(dir.file("new.vga")));
    EXPECT_EQ(packed.entry(0).kind, EntryKind::span_coded);
    EXPECT_EQ(packed.entry(1).kind, EntryKind::empty);
    EXPECT_EQ(packed.entry(2).kind, EntryKind::tile);
    EXPECT_EQ(packed.entry(3).kind, EntryKind::span_coded);
}

TEST(PackOutput, ReplacesOnlyWithForceAndKeepsTheBaseWholeUntilDone) {
    TempDir dir;
    const Bytes original = standard_fixture().archive;
    const std::string archive = dir.write("shapes.vga", original);
    const std::string palettes = dir.write("palettes.flx", fixture_palettes());
    ASSERT_EQ(run_tool_args({"export", archive, "--out", dir.file("ex"), "--palette", palettes,
                             "--shapes", "3"})
                  .status,
              0);
    const ToolRun refused =
        run_tool_args({"pack", dir.file("ex"), "--out", archive, "--base", archive});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("is the base archive (--force replaces it)"), std::string::npos);
    fs::permissions(archive, fs::perms::owner_read | fs::perms::owner_write);
    const ToolRun forced =
        run_tool_args({"pack", dir.file("ex"), "--out", archive, "--base", archive, "--force"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(read_file_bytes(archive), original);
    EXPECT_EQ(fs::status(archive).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // No temporary file is left beside it.
    std::size_t files = 0;
    for (const auto& item : fs::directory_iterator(dir.path())) {
        files += item.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 2U);
}

// png with a chunk of the given type put right after IHDR (8 bytes of signature, 25 of IHDR):
// its data is start, then fill up to length bytes in all, and its CRC. Built in one buffer, so
// that the largest allocation is the new file itself.
Bytes with_chunk(const Bytes& png, const char* type, const Bytes& start, std::size_t length,
                 std::uint8_t fill) {
    constexpr std::size_t AFTER_IHDR = 33;
    Bytes out(png.size() + 12 + length, fill);
    std::copy(png.begin(), png.begin() + AFTER_IHDR, out.begin());
    std::uint8_t* chunk = out.data() + AFTER_IHDR;
    const uLong crc_start = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    std::copy(start.begin(), start.end(), chunk + 8);
    const uLong crc = crc32(crc_start, chunk + 8, static_cast<uInt>(length));
    for (std::size_t i = 0; i < 4; ++i) {
        chunk[i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
        chunk[4 + i] = static_cast<std::uint8_t>(type[i]);
        chunk[8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
    std::copy(png.begin() + AFTER_IHDR, png.end(), chunk + 12 + length);
    return out;
}

// The peak resident size of this process so far, in bytes (ctest runs each test in a process
// of its own).
std::size_t peak_resident_bytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

// A 2 x 2 indexed PNG of the pixels SMALL_PIXELS, as pack's own encoder writes it.
const Bytes SMALL_PIXELS = {1, 2, 3, 4};
Bytes small_png() {
    const std::uint8_t rgb[768] = {};
    Bytes png;
    std::string error;
    EXPECT_TRUE(encode_indexed_png(2, 2, SMALL_PIXELS.data(), 2, rgb, -1, png, error)) << error;
    return png;
}

// A 2 x 2 PNG with a zTXt chunk whose text inflates to 256 MB of zeros: libpng's chunk limit
// refuses to inflate it (a warning only), and the picture itself reads as it is.
TEST(PackPng, DecompressionBombInAChunkIsNotInflated) {
    Bytes png = small_png();
    std::string error;
    Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0}; // keyword, NUL, zlib method
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 1), Z_OK);
    std::vector<std::uint8_t> zeros(1 << 20, 0);
    std::vector<std::uint8_t> out(1 << 16);
    for (int i = 0; i < 256; ++i) {
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(zeros.size());
        const int flush = i == 255 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            text.insert(text.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    png = with_chunk(png, "zTXt", text, text.size(), 0);
    PngPicture picture;
    ASSERT_TRUE(decode_png_picture(png.data(), png.size(), picture, error)) << error;
    EXPECT_EQ(picture.indices, SMALL_PIXELS);
    // Inflated, the text alone would have made the process at least 256 MB large.
    EXPECT_LT(peak_resident_bytes(), std::size_t{128} << 20U);
}

// Chunks pack has no use for are skipped unread, however long: libpng only warns about one
// over its chunk limit, then would allocate and copy the whole of it. A 2 x 2 PNG carrying a
// 96 MB sPLT chunk reads as it is, and the process grows by little more than the file itself;
// one whose sPLT claims 976 MB and ends after a few bytes is refused as cut short.
TEST(PackPng, LongChunksPackDoesNotUseAreSkippedUnread) {
    const Bytes png = small_png();
    std::string error;
    // A name, its NUL and the sample depth, then 6-byte entries.
    const Bytes long_png = with_chunk(png, "sPLT", {'p', 0, 8}, std::size_t{96} << 20U, 0x11);
    const std::size_t before = peak_resident_bytes();
    PngPicture picture;
    ASSERT_TRUE(decode_png_picture(long_png.data(), long_png.size(), picture, error)) << error;
    EXPECT_EQ(picture.indices, SMALL_PIXELS);
    // Copied whole, the chunk would have added its 96 MB again.
    EXPECT_LT(peak_resident_bytes(), before + (std::size_t{32} << 20U));

    // The length field says 976,235,554 bytes; the file ends after 4 bytes of the data.
    Bytes claiming = png;
    const Bytes head = {0x3A, 0x30, 0x00, 0x22, 's', 'P', 'L', 'T', 'p', 0, 8, 0};
    claiming.insert(claiming.begin() + 33, head.begin(), head.end());
    claiming.resize(33 + head.size());
    PngPicture cut;
    EXPECT_FALSE(decode_png_picture(claiming.data(), claiming.size(), cut, error));
    EXPECT_NE(error.find("truncated"), std::string::npos) << error;
}

TEST(PackManifest, SafeRelativePaths) {
    EXPECT_TRUE(safe_relative_path("a.png"));
    EXPECT_TRUE(safe_relative_path("sub/a.png"));
    for (const char* bad : {"", "/a.png", "../a.png", "a/../../b", "./a.png", "a//b", "a/"}) {
        EXPECT_FALSE(safe_relative_path(bad)) << bad;
    }
}

// The limits a text must keep before it is parsed, at their edges: the depth of arrays and
// objects (brackets inside strings, after escaped quotes too, don't count), a NUL byte
// anywhere, and the count of values (a text that passes the count but is no JSON from its
// first byte shows where the count stops, without a document of millions of values).
TEST(PackManifest, LimitsAreKeptBeforeTheTextIsParsed) {
    const std::string deepest =
        std::string(MAX_MANIFEST_DEPTH - 1, '[') + std::string(MAX_MANIFEST_DEPTH - 1, ']');
    const std::string values(MAX_MANIFEST_VALUES - 2, '0'); // one a digit, joined by commas
    std::string at_limit = "@[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        at_limit += "0,";
    }
    at_limit += "0]";
    const struct {
        const char* what;
        std::string text;
        const char* error; // empty: accepted
    } cases[] = {
        {"deepest allowed", R"({"frames": [], "archive": )" + deepest + "}", ""},
        {"one level deeper", R"({"frames": [], "archive": [)" + deepest + "]}",
         "m.json: nested more than 16 levels deep at byte 41, more than a manifest may be"},
        {"brackets in a string", R"({"frames": [], "archive": ")" + std::string(40, '[') + "\"}",
         ""},
        {"brackets after an escaped quote",
         R"({"frames": [], "archive": "\")" + std::string(40, '{') + "\"}", ""},
        {"bytes after a NUL", std::string(R"({"frames": []})") + '\0' + "garbage",
         "m.json: not JSON: a NUL byte at byte 14"},
        {"a NUL in a string", std::string(R"({"frames": [], "a": ")") + '\0' + "\"}",
         "m.json: not JSON: a NUL byte at byte 21"},
        {"as many values as allowed", at_limit, "m.json: not JSON"},
        {"one value more", "@[0," + at_limit.substr(2),
         "m.json: more than 4194304 values, more than a manifest may have"},
    };
    for (const auto& c : cases) {
        PackManifest manifest;
        std::string error;
        EXPECT_EQ(parse_manifest(c.text, "m.json", manifest, error), *c.error == '\0')
            << c.what << ": " << error;
        EXPECT_EQ(error, c.error) << c.what;
    }
}

} // namespace
