// The command line of a Linux program beside the viewer's own: --help, -h and --version
// answered without a display, and an archive named without -f.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "displays/memory/memory_display.h"
#include "tests/support/test_support.h"
#include "viewer/state.h"
#include "viewer/viewer.h"
#include "writer/flx_writer.h"

namespace {

// A run on a memory machine that finds no display: what the terminal got, and the status.
struct Ended {
    int status;
    std::string terminal;
};
Ended run_without_display(std::vector<std::string> args) {
    memory_reset();
    memory_fail_detection(true);
    std::vector<char*> argv;
    std::string name = "morvel";
    argv.push_back(name.data());
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const int status = run_viewer(static_cast<int>(argv.size()) - 1, argv.data());
    return {status, memory_terminal_output()};
}

TEST(CommandLine, HelpAndVersionNeedNoDisplay) {
    struct Case {
        std::vector<std::string> args;
        std::string starts;
    };
    const Case cases[] = {
        {{"--help"}, "Usage: morvel [-svga] [-f FILE | FILE] [-?]\n"},
        {{"-h"}, "Usage: morvel [-svga] [-f FILE | FILE] [-?]\n"},
        {{"-svga", "x.vga", "--version"}, "morvel 1.0.0\n"},
        {{"--version", "--help"}, "morvel 1.0.0\n"},
        {{"-f", "--version", "-h"}, "Usage: morvel"},
    };
    for (const Case& c : cases) {
        const Ended r = run_without_display(c.args);
        EXPECT_EQ(r.status, 0) << c.args.front();
        EXPECT_TRUE(r.terminal.starts_with(c.starts)) << c.args.front() << ": " << r.terminal;
        EXPECT_EQ(memory_display_opens(), 0);
    }
    const Ended help = run_without_display({"--help"});
    for (const char* key : {"A ", "[, ]", "comma, period", "mouse wheel", "-, +, ="}) {
        EXPECT_NE(help.terminal.find(key), std::string::npos) << key << " is not in --help";
    }
}

TEST(CommandLine, OtherArgumentsStillNeedTheDisplay) {
    // "-f" consumes "--help" as its path; "-?" and unknown words are read after detection.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-f", "--help"}, {"-?"}, {"--helpme"}, {"-H"}}) {
        const Ended r = run_without_display(args);
        EXPECT_EQ(r.status, 1) << args.back();
        EXPECT_EQ(r.terminal, "Couldn't detect a VGA card. This program requires a VGA card.\n");
    }
}

TEST(CommandLine, FileNamedAloneOpensAsWithF) {
    ScratchDir dir;
    dir.write("shapes.vga", flx_build({Bytes{}, Bytes{}, Bytes{}, Bytes{}, Bytes{}}));
    dir.write("two.vga", flx_build({Bytes{}, Bytes{}}));
    dir.write("three.vga", flx_build({Bytes{}, Bytes{}, Bytes{}}));
    std::filesystem::create_directory("folder.vga");
    const std::string absolute = dir.path() + "/three.vga";
    struct Case {
        std::vector<std::string> args;
        std::int32_t last_shape;
    };
    const Case cases[] = {
        {{"two.vga"}, 1},
        {{absolute}, 2},
        {{"two.vga", "-f", "three.vga"}, 2},
        {{"-f", "three.vga", "two.vga"}, 1},
        {{"-svga", "two.vga", "-q"}, 1},
        {{"missing.vga"}, 4}, // no such file: ignored, as any other word
        {{"folder.vga"}, 4},  // a folder is no archive
        {{"-two.vga"}, 4},    // an option-like word stays an unknown option
    };
    for (const Case& c : cases) {
        const RunResult r = run_session(c.args, key_script({keys::line("0"), {KEY_ESC}}));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(viewer.last_shape, c.last_shape) << c.args.front();
        EXPECT_FALSE(r.terminal.starts_with("Couldn't")) << c.args.front();
    }
}

} // namespace
