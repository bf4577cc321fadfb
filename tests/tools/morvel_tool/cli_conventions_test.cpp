// The shell's conventions: option errors in the tool's own voice with the command's usage
// line, help COMMAND, short options, --quiet, the same selections everywhere, and --json
// summaries with one shape of error object.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "tests/tools/morvel_tool/tool_test_support.h"
#include "writer/demo/demo_data.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Runs the tool through run_tool_args and checks what its commands have in common: the wording of
// errors, help, quiet mode, selections and JSON summaries. A fixture writes a shape archive and a
// palettes.flx side by side for each test, and the tests pass those paths to the commands. Where
// one command reads what another wrote, as pack reads an export, the runs depend on their order.
// The two line helpers pick the error line and the usage line out of standard error.
std::string first_line(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// With a single line, find gives npos, the + 1 wraps to 0 and that line itself comes back. If the
// second line has no newline after it, substr clamps the oversized count to the end of the text.
std::string second_line(const std::string& text) {
    const std::size_t start = text.find('\n') + 1;
    return text.substr(start, text.find('\n', start) - start);
}

// GoogleTest builds a new fixture for each test, so a test can't rely on files that another one
// wrote. The archive and palettes.flx share a directory, which is where commands run without
// --palette find it: the note about palette 0 depends on that.
class Conventions : public ::testing::Test {
  protected:
    void SetUp() override {
        archive_ = dir_.write("shapes.vga", standard_fixture().archive);
        palettes_ = dir_.write("palettes.flx", main_palettes({0, 5}));
    }
    TempDir dir_;
    std::string archive_;
    std::string palettes_;
};

TEST_F(Conventions, ParserErrorsInTheToolsOwnVoice) {
    struct Case {
        std::vector<std::string> args;
        std::string first; // the error line
        std::string usage; // how the usage line starts
    };
    const std::string out = dir_.file("out");
    // A suggestion appears for a near miss such as exprot and not for frobnicate. Once the command
    // is known, its name follows the tool's in the error line, and the usage line is that
    // command's own.
    const std::vector<Case> cases = {
        {{"exprot", archive_},
         "morvel-tool: unknown command 'exprot' (did you mean 'export'?)",
         "usage: morvel-tool COMMAND"},
        {{"frobnicate"}, "morvel-tool: unknown command 'frobnicate'", "usage: morvel-tool COMMAND"},
        {{}, "morvel-tool: a command is required", "usage: morvel-tool COMMAND"},
        {{"--frob"}, "morvel-tool: unknown option '--frob'", "usage: morvel-tool COMMAND"},
        {{"export", archive_, "-x"},
         "morvel-tool: export: unknown option '-x'",
         "usage: morvel-tool export ARCHIVE -o DIR"},
        {{"export", archive_, "--shape", "3"},
         "morvel-tool: export: unknown option '--shape' (did you mean '--shapes'?)",
         "usage: morvel-tool export ARCHIVE -o DIR"},
        {{"info", archive_, "--jsn"},
         "morvel-tool: info: unknown option '--jsn' (did you mean '--json'?)",
         "usage: morvel-tool info ARCHIVE..."},
        {{"export", archive_},
         "morvel-tool: export: --out is required",
         "usage: morvel-tool export"},
        {{"sheet", archive_, "-o", out, "--frames", "3-1"},
         "morvel-tool: sheet: --frames: range '3-1' ends before it starts",
         "usage: morvel-tool sheet"},
        {{"pack", out, "-o", out, "--base", archive_, "--empty-others"},
         "morvel-tool: pack: --base excludes --empty-others",
         "usage: morvel-tool pack"},
        {{"help", "exprt"},
         "morvel-tool: help: unknown command 'exprt' (did you mean 'export'?)",
         "usage: morvel-tool help [COMMAND]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ToolRun run = run_tool_args(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(first_line(run.err), c.first);
        // rfind with position 0 can match only at the very start, so this is a starts-with test
        // that leaves the rest of the usage line free.
        EXPECT_EQ(second_line(run.err).rfind(c.usage, 0), 0U) << run.err;
    }
    // The cases that name this directory fail on their arguments, before anything is created.
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(Conventions, HelpCommandIsTheCommandsHelp) {
    for (const char* command : {"info", "check", "export", "pack", "sheet", "palette", "demo"}) {
        SCOPED_TRACE(command);
        const ToolRun help = run_tool_args({"help", command});
        const ToolRun option = run_tool_args({command, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out, option.out);
        EXPECT_NE(help.out.find(std::string("Usage: morvel-tool ") + command), std::string::npos);
        for (const char* common : {"-q,--quiet", "-v,--verbose"}) {
            EXPECT_NE(help.out.find(common), std::string::npos) << common;
        }
    }
    EXPECT_EQ(run_tool_args({"help"}).out, run_tool_args({"--help"}).out);
}

TEST_F(Conventions, ShortOptionsAndQuiet) {
    const std::string out = dir_.file("out");
    const ToolRun loud = run_tool_args({"export", archive_, "-o", out});
    ASSERT_EQ(loud.status, 0) << loud.err;
    EXPECT_NE(loud.err.find("note: using palette 0"), std::string::npos);
    // -f replaces, -q leaves only errors: nothing at all on success.
    const ToolRun quiet = run_tool_args({"export", archive_, "-o", out, "-f", "-q"});
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, "");
    // pack reads the directory that the exports above filled, so this loop must come after them.
    // The first list spells out its type because the bare braces that follow give the compiler
    // nothing to deduce one from.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"pack", out, "-o", dir_.file("p.vga"), "-q"},
          {"sheet", archive_, "-o", dir_.file("s.png"), "-q"},
          {"palette", palettes_, "-o", dir_.file("w.png"), "-q"},
          {"demo", dir_.file("demo"), "-q"},
          {"check", archive_, "-q"}}) {
        SCOPED_TRACE(args.front());
        const ToolRun run = run_tool_args(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "");
    }
    // Warnings stay: a palette that falls back to the grey ramp is one.
    TempDir bare;
    // The copy goes to a directory without a palettes.flx; beside the original, one would be found
    // and there would be no warning.
    const std::string alone = bare.write("alone.vga", read_file_bytes(archive_));
    const ToolRun grey = run_tool_args({"sheet", alone, "-o", bare.file("s.png"), "-q"});
    EXPECT_EQ(grey.status, 0) << grey.err;
    EXPECT_NE(grey.err.find("morvel-tool: warning: no palette given and no usable palettes.flx "
                            "found: using a grey ramp"),
              std::string::npos)
        << grey.err;
    // Errors stay.
    const ToolRun failed = run_tool_args({"sheet", dir_.file("none.vga"), "-o", out, "-q"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("can't read"), std::string::npos);
}

TEST_F(Conventions, TheSameSelectionsEverywhere) {
    const std::string out = dir_.file("out");
    // Entry 0 has two frames, entry 2 three and entry 3 one, so frames 0,2 give one, two and one
    // images. A selected frame that an entry doesn't have is passed over without an error.
    const ToolRun run = run_tool_args(
        {"export", archive_, "-o", out, "--shapes", "0,2-3", "--frames", "0,2", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> files;
    for (const auto& item : fs::directory_iterator(out)) {
        files.push_back(item.path().filename().string());
    }
    // directory_iterator gives the names in no fixed order.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"manifest.json", "shape00000_frame000.png",
                                               "shape00002_frame000.png", "shape00002_frame002.png",
                                               "shape00003_frame000.png"}));
    // info: the same selection, and several archives in one array.
    const ToolRun info =
        run_tool_args({"info", archive_, archive_, "--shapes", "0,2", "--frames", "1", "--json"});
    ASSERT_EQ(info.status, 0) << info.err;
    const json doc = json::parse(info.out);
    ASSERT_EQ(doc.size(), 2U);
    ASSERT_EQ(doc[1]["entries"].size(), 2U);
    // The selection drops entries and frames but doesn't renumber them: the second listed entry
    // keeps index 2, and its frame_count still tells of 3 frames though one is listed.
    EXPECT_EQ(doc[1]["entries"][1]["index"], 2);
    EXPECT_EQ(doc[1]["entries"][1]["frame_count"], 3);
    ASSERT_EQ(doc[1]["entries"][1]["frames"].size(), 1U);
    EXPECT_EQ(doc[1]["entries"][1]["frames"][0]["index"], 1);
    // The range 1- is open at the end: of entry 2's frames 0 to 2 it takes 1 and 2.
    const ToolRun text = run_tool_args({"info", archive_, "--shapes", "2", "--frames", "1-"});
    EXPECT_NE(text.out.find("entry 2: offset"), std::string::npos);
    EXPECT_EQ(text.out.find("entry 0:"), std::string::npos);
    EXPECT_EQ(text.out.find("frame 0:"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("frame 2:"), std::string::npos) << text.out;
    // sheet: a list of frames gives a labelled cell to each.
    const ToolRun sheet = run_tool_args(
        {"sheet", archive_, "-o", dir_.file("s.png"), "--shapes", "2", "--frames", "0,2"});
    ASSERT_EQ(sheet.status, 0) << sheet.err;
    EXPECT_NE(sheet.out.find(": 2 cells"), std::string::npos) << sheet.out;
}

TEST_F(Conventions, JsonSummariesAndOneShapeOfError) {
    const std::string out = dir_.file("out");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> fields; // present on success
    };
    // The rows run in order and build on each other: export fills out, the first pack reads it and
    // writes p.vga, and the same pack later exits 1 now that p.vga is there.
    const std::vector<Case> cases = {
        {{"export", archive_, "-o", out, "--palette", palettes_, "--json"},
         0,
         {"files", "manifest", "out", "archive"}},
        {{"pack", out, "-o", dir_.file("p.vga"), "--json"},
         0,
         {"packed", "unchanged", "copied", "empty", "bytes"}},
        {{"check", archive_, "--json"}, 0, {"archives"}},
        {{"pack", out, "-o", dir_.file("p.vga"), "--json"}, 1, {}},
        {{"check", archive_, palettes_, "--json"}, 1, {"archives"}},
        {{"info", dir_.file("none.vga"), "--json"}, 1, {}},
        {{"export", archive_, "--json"}, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const ToolRun run = run_tool_args(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // Exceptions are turned off, so text that isn't JSON gives a discarded value, which the
        // is_object check reports along with the output instead of ending the test in a throw.
        const json doc = json::parse(run.out, nullptr, false);
        ASSERT_TRUE(doc.is_object()) << run.out;
        EXPECT_EQ(doc["command"], c.args.front());
        EXPECT_EQ(doc["ok"], c.status == 0);
        for (const std::string& field : c.fields) {
            EXPECT_TRUE(doc.contains(field)) << field;
        }
        if (c.status != 0) {
            // The first error as standard error gives it.
            EXPECT_EQ(doc["status"], c.status);
            // The JSON error leaves out the tool's name, so it is put back before comparing with
            // standard error.
            EXPECT_EQ("morvel-tool: " + doc["error"].get<std::string>(), first_line(run.err));
            EXPECT_EQ(doc["errors"].front(), doc["error"]);
        }
    }
}

} // namespace
