// info: the listing as text and as JSON (parsed back), on fixture archives good and damaged.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/tools/morvel_tool/tool_test_support.h"
#include "writer/flx_writer.h"

namespace {

using nlohmann::json;

// Runs the tool's info command on archives written to a temporary folder and checks its exit
// status, standard output and error output. Good fixtures are compared with the listing in full,
// as text and as parsed JSON; damaged ones must still be listed, with status 1 and a problem
// count. Expected offsets and lengths are read from the archive's own table by record_field, so
// the tests don't depend on where the writer places an entry. That table starts at byte 128 with 8
// bytes a record, field 0 being the offset and field 1 the length: entry 3's length is at 128 + 24
// + 4 = 156.
std::uint32_t record_field(const Bytes& archive, int entry, int field) {
    return get_u32(archive,
                   128 + 8 * static_cast<std::size_t>(entry) + 4 * static_cast<std::size_t>(field));
}

// Cuts the last two bytes off a span-coded shape and writes the new size into its first four
// bytes. The stored size therefore agrees with the entry's real length, which leaves the span list
// running past the end as the damage to be reported.
Bytes unclosed_archive() {
    Bytes shape = encode_span_shape({frame_of(pattern_image(3, 2, 1, 1, 4, false), false)});
    shape.resize(shape.size() - 2);
    set_u32(shape, 0, static_cast<std::uint32_t>(shape.size()));
    return flx_build({shape});
}

TEST(Info, TextListsEveryEntryFrameBoxAndHotSpot) {
    TempDir dir;
    const Fixture fixture = standard_fixture();
    const std::string path = dir.write("shapes.vga", fixture.archive);
    const ToolRun run = run_tool_args({"info", path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto off = [&](int k) { return record_field(fixture.archive, k, 0); };
    const auto len = [&](int k) { return record_field(fixture.archive, k, 1); };
    // The whole output is compared, so a change to spacing, wording or line ends fails here, as
    // does "1 frames" for a single frame. The tile entry's length can be written out: 3 frames of
    // 8 x 8 bytes are 192.
    const std::string expected = path + ": 4 entries, " + std::to_string(fixture.archive.size()) +
                                 " bytes\n" + "entry 0: offset " + std::to_string(off(0)) +
                                 ", length " + std::to_string(len(0)) +
                                 ", span-coded, 2 frames\n"
                                 "  frame 0: box 6x4, hot spot (2, 3)\n"
                                 "  frame 1: box 5x3, hot spot (0, 0)\n"
                                 "entry 1: empty\n"
                                 "entry 2: offset " +
                                 std::to_string(off(2)) +
                                 ", length 192, tile, 3 frames\n"
                                 "  frame 0: box 8x8, hot spot (0, 0)\n"
                                 "  frame 1: box 8x8, hot spot (0, 0)\n"
                                 "  frame 2: box 8x8, hot spot (0, 0)\n"
                                 "entry 3: offset " +
                                 std::to_string(off(3)) + ", length " + std::to_string(len(3)) +
                                 ", span-coded, 1 frame\n"
                                 "  frame 0: box 4x7, hot spot (-2, 7)\n";
    EXPECT_EQ(run.out, expected);
}

// An entry whose record repeats an earlier one's is listed once: the later ones refer to it, so
// that 300 records of 4,096 frames each list 4,096 frames, not 1.2 million.
TEST(Info, ARepeatedRecordIsListedOnce) {
    TempDir dir;
    const Bytes archive = repeated_record_archive(300, 4096);
    const std::string path = dir.write("a.vga", archive);
    const ToolRun run = run_tool_args({"info", path, "--json"});
    // Problems set the exit status to 1 but don't suppress the listing: standard output must still
    // hold a complete JSON document.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(": 300 problems"), std::string::npos) << run.err;
    const json doc = json::parse(run.out);
    // Has to stop the test on failure, because doc is const and indexing a const json array past
    // its end is undefined.
    ASSERT_EQ(doc["entries"].size(), 300U);
    EXPECT_EQ(doc["entries"][0]["frames"].size(), 4096U);
    // The last record must point to entry 0, the first with these bytes, and not to its neighbour
    // 298.
    const json& repeat = doc["entries"][299];
    EXPECT_EQ(repeat["same_as"], 0);
    EXPECT_EQ(repeat["offset"], record_field(archive, 299, 0));
    // The key is left out altogether, not given as an empty array.
    EXPECT_FALSE(repeat.contains("frames"));

    const ToolRun text = run_tool_args({"info", path, "--shapes", "0-1"});
    // The line breaks at both ends pin the whole line, so nothing such as a frame count may follow
    // the reference to entry 0.
    EXPECT_NE(text.out.find("\nentry 1: offset " + std::to_string(record_field(archive, 1, 0)) +
                            ", length " + std::to_string(record_field(archive, 1, 1)) +
                            ", the same bytes as entry 0\n"),
              std::string::npos)
        << text.out;
}

TEST(Info, JsonDocumentParsesAndHoldsTheSame) {
    TempDir dir;
    const Fixture fixture = standard_fixture();
    const std::string path = dir.write("shapes.vga", fixture.archive);
    const ToolRun run = run_tool_args({"info", path, "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const json doc = json::parse(run.out);
    EXPECT_EQ(doc["archive"], path);
    EXPECT_EQ(doc["size"], fixture.archive.size());
    EXPECT_EQ(doc["entry_count"], 4);
    EXPECT_TRUE(doc["problems"].empty());
    ASSERT_EQ(doc["entries"].size(), 4U);
    struct Want {
        const char* kind;
        std::vector<std::array<int, 4>> frames; // width, height, hot_x, hot_y
    };
    const std::vector<Want> want = {
        {"span-coded", {{6, 4, 2, 3}, {5, 3, 0, 0}}},
        {"empty", {}},
        {"tile", {{8, 8, 0, 0}, {8, 8, 0, 0}, {8, 8, 0, 0}}},
        {"span-coded", {{4, 7, -2, 7}}},
    };
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const json& entry = doc["entries"][static_cast<std::size_t>(k)];
        EXPECT_EQ(entry["index"], k);
        EXPECT_EQ(entry["offset"], record_field(fixture.archive, k, 0));
        EXPECT_EQ(entry["length"], record_field(fixture.archive, k, 1));
        EXPECT_EQ(entry["kind"], want[static_cast<std::size_t>(k)].kind);
        // These two checks end the test on a mismatch, since the loop below uses the document's
        // frame count to index the wanted frames.
        ASSERT_EQ(entry["frame_count"], want[static_cast<std::size_t>(k)].frames.size());
        ASSERT_EQ(entry["frames"].size(), want[static_cast<std::size_t>(k)].frames.size());
        for (std::size_t f = 0; f < entry["frames"].size(); ++f) {
            const json& frame = entry["frames"][f];
            const auto& box = want[static_cast<std::size_t>(k)].frames[f];
            EXPECT_EQ(frame["index"], f);
            EXPECT_EQ(frame["width"], box[0]);
            EXPECT_EQ(frame["height"], box[1]);
            EXPECT_EQ(frame["hot_x"], box[2]);
            EXPECT_EQ(frame["hot_y"], box[3]);
            EXPECT_EQ(frame["damaged"], false);
        }
    }
    const json& extents = doc["entries"][3]["frames"][0]["extents"];
    EXPECT_EQ(extents["left"], -2);
    EXPECT_EQ(extents["right"], 6);
    EXPECT_EQ(extents["up"], 7);
    EXPECT_EQ(extents["down"], -2);
}

TEST(Info, DamagedAndUnreadableInputs) {
    struct Case {
        const char* name;
        Bytes archive; // empty: no file written, the path names nothing
        bool json;
        int status;
        // A part of the output to look for, not the whole of it; err_has works the same way on the
        // error output.
        std::string out_has;
        std::string err_has;
    };
    // The JSON case expects no space after the colon, so it also fixes the compact form of the
    // output. In the raw archive the 0, 0 record counts as an empty entry and not as damage, which
    // is why two records give one problem.
    const std::vector<Case> cases = {
        {"unclosed span list, text", unclosed_archive(), false, 1,
         "  frame 0: damaged: span list runs past the end of the entry", "1 problem"},
        {"unclosed span list, json", unclosed_archive(), true, 1,
         "\"problem\":\"span list runs past the end of the entry", "1 problem"},
        {"record outside the file", flx_build_raw(2, {{0, 0}, {9999, 5}}, {}), false, 1,
         "entry 1: offset 9999, length 5, damaged\n  problem: entry (offset 9999, length 5) lies "
         "outside the file",
         "1 problem"},
        {"an empty archive", flx_build({}), false, 0, ": 0 entries, 128 bytes\n", ""},
        {"a missing file", {}, false, 1, "", "can't read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that missing.vga can't be there from an earlier one.
        TempDir dir;
        // The empty archive still has its 128 bytes from flx_build and is written to disk; the
        // missing file is the case with no bytes at all.
        const std::string path =
            c.archive.empty() ? dir.file("missing.vga") : dir.write("a.vga", c.archive);
        std::vector<std::string> args{"info", path};
        if (c.json) {
            args.emplace_back("--json");
        }
        const ToolRun run = run_tool_args(args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.out.find(c.out_has), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.err_has), std::string::npos) << run.err;
        // A damaged entry must not break the document. json::accept returns false on bad text
        // where json::parse would throw.
        if (c.json && !run.out.empty()) {
            EXPECT_TRUE(json::accept(run.out)) << run.out;
        }
    }
}

TEST(Info, DirectoryIsNotAnArchive) {
    TempDir dir;
    // The path exists, so this failure is reported differently from the missing file's "can't
    // read".
    const ToolRun run = run_tool_args({"info", dir.path()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(Info, JsonStaysValidForAPathThatIsNotUtf8) {
    TempDir dir;
    // The bytes FF and FE occur nowhere in valid UTF-8. The second escape ends before the n, which
    // is no hexadecimal digit.
    const std::string path = dir.write("bad\xff\xfename.vga", standard_fixture().archive);
    // The option comes before the path here and after it in the other tests, so both orders are
    // covered.
    const ToolRun run = run_tool_args({"info", "--json", path});
    ASSERT_EQ(run.status, 0) << run.err;
    // json::parse throws on invalid UTF-8 inside a string, so copying the path's bytes unchanged
    // would fail here.
    const json doc = json::parse(run.out);
    EXPECT_EQ(doc["entries"].size(), 4U);
    // Checks the plain end of the name and leaves open what stands in place of the two bad bytes.
    EXPECT_NE(doc["archive"].get<std::string>().find("name.vga"), std::string::npos);
}

} // namespace
