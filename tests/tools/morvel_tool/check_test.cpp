// check: one line per problem with entry and frame, a summary per archive, exit status 1 on
// any problem, over several archives at once.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/tools/morvel_tool/tool_test_support.h"
#include "writer/flx_writer.h"

namespace {

// Runs the check command through run_tool_args on archives that each test builds and writes to a
// temporary directory, then compares exit status and output. Damage is made either by patching
// bytes of a well-formed shape or by writing raw table records that don't fit the file. Text
// output is split into lines and compared as a whole list, so an extra, missing or reordered line
// fails. The large archive at the end is read back from the JSON summary instead, where the number
// of findings is the point.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The undamaged start for the cases below. With two frames the entry opens with its length at byte
// 0, frame 0's offset at 4 and frame 1's at 8, which is the layout the patches rely on.
Bytes good_shape() {
    return encode_span_shape({frame_of(pattern_image(3, 2, 1, 1, 4, false), false),
                              frame_of(pattern_image(2, 2, 0, 0, 5, false), true)});
}

TEST(Check, OneLinePerProblem) {
    struct Case {
        const char* name;
        std::function<Bytes()> archive;
        std::vector<std::string> lines; // after "PATH: "
        int status;
    };
    const std::vector<Case> cases = {
        {"the standard fixture", [] { return standard_fixture().archive; }, {"ok, 4 entries"}, 0},
        {"a frame offset and a span list",
         [] {
             Bytes shape = good_shape();
             set_u32(shape, 8, 7777); // frame 1 outside
             Bytes open = encode_span_shape({frame_of(pattern_image(2, 1, 0, 0, 1, false), false)});
             // Dropping the last two bytes takes off the 0 header that closes the span list. The
             // length at byte 0 has to shrink with it, or the entry would no longer be read as
             // span-coded.
             open.resize(open.size() - 2);
             set_u32(open, 0, static_cast<std::uint32_t>(open.size()));
             return flx_build({good_shape(), shape, {}, open});
         },
         {"entry 1 frame 1: frame offset 7777 lies outside the entry (" +
              std::to_string(good_shape().size()) + " bytes)",
          "entry 3 frame 0: span list runs past the end of the entry without its closing 0 header",
          "2 problems in 2 of 4 entries"},
         1},
        {"tiles and records",
         [] {
             // The 128-byte header and three 8-byte records end at 152, where the data starts, so
             // the file is 252 bytes. Entry 0 holds one tile and 36 bytes over (100 - 64), entry 1
             // starts far past the end, and the empty record is no problem but still counts among
             // the 3 entries.
             return flx_build_raw(3, {{152, 100}, {100000, 8}, {0, 0}}, Bytes(100, 3));
         },
         {"entry 0: tile entry length 100 is not a multiple of 64: 36 bytes after the last tile",
          "entry 1: entry (offset 100000, length 8) lies outside the file (252 bytes)",
          "2 problems in 2 of 3 entries"},
         1},
        {"a table cut short",
         [] {
             // Five records are claimed and one is written, so the file ends at 128 + 8 = 136. The
             // damage belongs to the table and not to an entry, hence 1 problem in 0 of 1 entries.
             return flx_build_raw(5, {{0, 0}}, {});
         },
         {"entry table of 5 records runs past the end of the file (136 bytes): only 1 records lie "
          "inside it",
          "1 problem in 0 of 1 entries"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.write("a.vga", c.archive());
        const ToolRun run = run_tool_args({"check", path});
        EXPECT_EQ(run.status, c.status);
        std::vector<std::string> want;
        want.reserve(c.lines.size());
        for (const std::string& line : c.lines) {
            want.push_back(std::string(path).append(": ").append(line));
        }
        EXPECT_EQ(lines_of(run.out), want);
        EXPECT_EQ(run.err, "");
    }
}

TEST(Check, SeveralArchivesAndOneMissing) {
    TempDir dir;
    const std::string good = dir.write("good.vga", standard_fixture().archive);
    const std::string bad = dir.write("bad.vga", flx_build({Bytes(10, 1)}));
    const std::string missing = dir.file("missing.vga");
    struct Case {
        std::vector<std::string> archives;
        int status;
        std::vector<std::string> lines;
        bool err_names_missing;
    };
    // A file that can't be read costs exit status 1 but doesn't stop the run: the good archive
    // after it is still reported, and the missing one is named on standard error instead of in the
    // output lines.
    const std::vector<Case> cases = {
        {{good, good}, 0, {good + ": ok, 4 entries", good + ": ok, 4 entries"}, false},
        {{good, bad},
         1,
         {good + ": ok, 4 entries",
          bad + ": entry 0: tile entry of 10 bytes is shorter than one 64-byte tile",
          bad + ": 1 problem in 1 of 1 entries"},
         false},
        {{missing, good}, 1, {good + ": ok, 4 entries"}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"check"};
        args.insert(args.end(), c.archives.begin(), c.archives.end());
        const ToolRun run = run_tool_args(args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(lines_of(run.out), c.lines);
        EXPECT_EQ(run.err.find("missing.vga") != std::string::npos, c.err_names_missing) << run.err;
    }
}

TEST(Check, ARepeatedRecordIsOneFinding) {
    TempDir dir;
    const std::string small = dir.write("small.vga", repeated_record_archive(3, 5));
    const ToolRun run = run_tool_args({"check", small});
    EXPECT_EQ(run.status, 1);
    const std::string unclosed =
        "span list runs past the end of the entry without its closing 0 header";
    // The five frames share one finding. Entries 1 and 2 refer back to entry 0, yet each still
    // adds one to the total, which gives 3 problems in 3 entries.
    EXPECT_EQ(lines_of(run.out), (std::vector<std::string>{
                                     small + ": entry 0 frames 0-4: " + unclosed + " (5 frames)",
                                     small + ": entry 1: the same bytes as entry 0: its 1 problem",
                                     small + ": entry 2: the same bytes as entry 0: its 1 problem",
                                     small + ": 3 problems in 3 of 3 entries"}));

    // 200 records of 32,767 frames: a finding for each record, not for each frame it claims.
    const std::string large = dir.write("large.vga", repeated_record_archive(200, 32767));
    const ToolRun json = run_tool_args({"check", large, "--json"});
    EXPECT_EQ(json.status, 1);
    const nlohmann::json summary = nlohmann::json::parse(json.out);
    const nlohmann::json& archive = summary["archives"][0];
    EXPECT_EQ(archive["damaged_entries"], 200);
    ASSERT_EQ(archive["problems"].size(), 200U);
    EXPECT_EQ(archive["problems"][0], "entry 0 frames 0-32766: " + unclosed + " (32767 frames)");
    EXPECT_FALSE(archive.contains("problem_count"));
}

} // namespace
