// pack: the optimal span encoding against a brute-force search; export, pack, export again
// giving the same frames for the fixtures, the demo data set and the benchmark archive, never
// larger than the archive packed nor than the same frames in raw spans.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

#include <nlohmann/json.hpp>

#include "bench/export_bench_archive.h"
#include "formats/shape_decoder.h"
#include "framebuffer/framebuffer.h"
#include "tests/tools/morvel_tool/tool_test_support.h"
#include "writer/demo/demo_data.h"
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
    canvas.marks = text.data();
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
} // namespace
