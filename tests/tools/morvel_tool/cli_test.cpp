// The command line: usage errors exit 2 with the reason on standard error, --help on every
// subcommand exits 0, and demo writes a data set that the other subcommands accept.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "tests/tools/morvel_tool/tool_test_support.h"

namespace {

// Exercises the command line from argument parsing to real runs and judges it by exit status and
// output. Bad arguments must give status 2, a reason on standard error and nothing on standard
// output; help must give status 0 and name the listed options. The last test is a chain: demo
// writes a data set, and check, info, export and palette then read it, so it stops at once if demo
// fails.
TEST(Cli, UsageErrorsExitTwo) {
    TempDir dir;
    const std::string archive = dir.write("shapes.vga", standard_fixture().archive);
    const std::string out = dir.file("out");
    // They fall into missing or surplus arguments, unknown names, options that exclude each other,
    // and values out of form: 5-2 runs backwards, :3 has no file before the palette number, and 0
    // is too small for --jobs and --columns.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"info"},
        {"info", archive, "--jsn"},
        {"check"},
        {"export", archive},
        {"export", archive, "--out", out, "--shapes", "5-2"},
        {"export", archive, "--out", out, "--shapes", "x"},
        {"export", archive, "--out", out, "--frames", "-3"},
        {"export", archive, "--out", out, "--frames", "1-2-3"},
        {"export", archive, "--out", out, "--palette", "a.flx", "--intro", "b.dat"},
        {"export", archive, "--out", out, "--palette", ":3"},
        {"export", archive, "--out", out, "--jobs", "0"},
        {"sheet", archive, "--out", dir.file("s.png"), "--columns", "0"},
        {"palette"},
        {"demo"},
        {"demo", dir.file("a"), dir.file("b")},
    };
    for (const std::vector<std::string>& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const ToolRun run = run_tool_args(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_FALSE(run.err.empty());
        EXPECT_EQ(run.out, "");
    }
    // None of the refused exports got as far as making its directory.
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(Cli, HelpOnEverySubcommand) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> mentions;
    };
    // Each word is looked for anywhere in the help text, so wording and layout may change as long
    // as the names stay.
    const std::vector<Case> cases = {
        {{"--help"}, {"info", "check", "export", "sheet", "palette", "demo", "Exit status"}},
        {{"info", "--help"}, {"--json", "archive"}},
        {{"check", "--help"}, {"archives"}},
        {{"export", "--help"},
         {"--out", "--shapes", "--frames", "--palette", "--intro", "--rotated", "--opaque",
          "--force", "--jobs"}},
        {{"sheet", "--help"},
         {"--out", "--frames", "--columns", "--palette", "--intro", "--shapes"}},
        {{"palette", "--help"}, {"--intro", "--index", "--out", "--cell"}},
        {{"demo", "--help"}, {"dir", "--force"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ToolRun run = run_tool_args(c.args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        for (const std::string& word : c.mentions) {
            EXPECT_NE(run.out.find(word), std::string::npos) << word;
        }
    }
    const ToolRun version = run_tool_args({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find('.'), std::string::npos);
}

TEST(Cli, DemoDataSetPassesEveryOtherSubcommand) {
    TempDir dir;
    const std::string demo = dir.file("demo");
    const ToolRun made = run_tool_args({"demo", demo});
    ASSERT_EQ(made.status, 0) << made.err;
    for (const char* name : {"shapes.vga", "palettes.flx", "intropal.dat"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(demo + "/" + name)) << name;
    }
    const std::string shapes = demo + "/shapes.vga";
    const ToolRun check = run_tool_args({"check", shapes});
    EXPECT_EQ(check.status, 0) << check.out;
    const ToolRun info = run_tool_args({"info", shapes, "--json"});
    ASSERT_EQ(info.status, 0);
    const nlohmann::json doc = nlohmann::json::parse(info.out);
    // A lower bound, so shapes can be added to the demo data without touching this test.
    EXPECT_GE(doc["entries"].size(), 120U);
    // The :1 after the file name picks a palette within palettes.flx.
    const ToolRun exported = run_tool_args(
        {"export", shapes, "--out", dir.file("png"), "--palette", demo + "/palettes.flx:1"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    const ToolRun swatch = run_tool_args(
        {"palette", demo + "/intropal.dat", "--intro", "--out", dir.file("intro.png")});
    EXPECT_EQ(swatch.status, 0) << swatch.err;

    // The files of the first run are still there: demo refuses to replace them and exits 1, while
    // with --force it accepts the same directory.
    const ToolRun again = run_tool_args({"demo", demo});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("exists"), std::string::npos);
    EXPECT_EQ(run_tool_args({"demo", demo, "--force"}).status, 0);
}

} // namespace
