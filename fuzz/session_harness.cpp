// A whole run of the viewer in-process over a fuzzed archive, driven by a short key script
// that reaches every key command, with typed lines for the shape prompt, "G" and "L", and
// files changed by another program between keys. The run must end (an exhausted script ends
// input), leave through the normal shutdown with status 0 and the banner (or, for the runs
// that end at start-up, with their status and message), close every file it opened and leave
// the display in text mode; after each change the viewer shows what the files now hold.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "displays/memory/memory_display.h"
#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/harnesses.h"
#include "fuzz/session_files.h"
#include "fuzz/session_script.h"
#include "screen/file_watch.h"
#include "viewer/state.h"
#include "viewer/viewer.h"

namespace {

using namespace fuzz_input;
using namespace session_fuzz;

// The command lines: the archive named in several ways, and names that can't be opened.
std::vector<std::string> command_line(std::uint8_t choice) {
    switch (choice & 7U) {
    case 0:
        return {};
    case 1:
        return {"-svga"};
    case 2:
        return {"-f", "half.vga"};
    case 3:
        return {"-f", "adir"};
    case 4:
        return {"-f", "missing.vga", "-svga"};
    case 5:
        return {"-f"};
    case 6:
        return {"-svga", "-f", UNICODE_NAME};
    default:
        return {"-f", EXACT_79};
    }
}

// The runs of SessionOtherRun: the command line, whether "shapes.vga" is there and a display
// is found, and what the run must end with.
struct OtherRun {
    std::vector<std::string> args;
    bool has_archive = true;
    bool has_display = true;
};

OtherRun other_run(std::uint8_t choice) {
    switch (static_cast<SessionOtherRun>(choice & 7U)) {
    case R_HELP_DASH:
        return {{"-?"}};
    case R_HELP_SLASH:
        return {{"/?"}};
    case R_HELP_AFTER_F:
        return {{"-f", "half.vga", "-?"}};
    case R_HELP_AFTER_SVGA:
        return {{"-svga", "/?"}};
    case R_NO_ARCHIVE:
        return {{}, false};
    case R_NO_ARCHIVE_NAMED:
        return {{"-f", "missing.vga"}, false};
    case R_NO_DISPLAY:
        return {{}, true, false};
    default:
        return {{"-f", "half.vga"}, false};
    }
}

const std::string BANNER_START = "Varkand 7.x Shapes Viewer ver 1.00 ";
const std::string BANNER_END = ", Subject: morvel\n";
const std::string USAGE = "Usage: morvel [-svga] [-f filename.vga]\n\n"
                          "-svga             display bitmaps in 640x480 256 colors.\n"
                          "-f filename.vga   load bitmaps from filename.vga\n";
const std::string NO_ARCHIVE = "Couldn't open shapes.vga file.\n";
const std::string NO_NAMED = "Couldn't open specified file.\nTrying shapes.vga...";
const std::string NO_DISPLAY = "Couldn't detect a VGA card. This program requires a VGA card.\n";

// The status and the terminal output the run must end with.
void check_ending(bool other, std::uint8_t choice, int status) {
    const std::string& terminal = memory_terminal_output();
    const auto kind = static_cast<SessionOtherRun>(choice & 7U);
    if (other && kind == R_NO_DISPLAY) {
        FUZZ_CHECK(status == 1);
        FUZZ_CHECK(terminal == NO_DISPLAY);
        return;
    }
    FUZZ_CHECK(terminal.find(BANNER_START) != std::string::npos);
    if (other && kind <= R_HELP_AFTER_SVGA) {
        FUZZ_CHECK(status == 0);
        FUZZ_CHECK(terminal.ends_with(BANNER_END + "\n" + USAGE + "\n"));
        FUZZ_CHECK(memory_display_opens() == 0);
        return;
    }
    FUZZ_CHECK(terminal.ends_with(BANNER_END));
    if (other && kind == R_NO_ARCHIVE) {
        FUZZ_CHECK(status == 1);
        FUZZ_CHECK(terminal.find(NO_ARCHIVE + BANNER_START) != std::string::npos);
        FUZZ_CHECK(terminal.find(NO_NAMED) == std::string::npos);
        return;
    }
    if (other && kind == R_NO_ARCHIVE_NAMED) {
        FUZZ_CHECK(status == 1);
        FUZZ_CHECK(terminal.find(NO_NAMED + NO_ARCHIVE + BANNER_START) != std::string::npos);
        return;
    }
    // Every other run opens an archive, so it browses and leaves through the shutdown.
    FUZZ_CHECK(status == 0);
}

} // namespace

int fuzz_session(const std::uint8_t* data, std::size_t size) {
    Files& f = files();
    InputReader fields{data, size};
    const std::uint8_t flags = fields.u8();
    const std::uint8_t start = fields.u8();
    const std::uint8_t script_size = fields.u8();
    const std::size_t script_bytes = std::min<std::size_t>(script_size, fields.rest_size());
    InputReader script{fields.rest(), script_bytes};
    const std::uint8_t* archive = fields.rest() + script_bytes;
    const std::size_t archive_size = fields.rest_size() - script_bytes;
    const bool other = (flags & 3U) == PALETTE_OTHER_RUN;
    const OtherRun run = other ? other_run(flags >> 4U) : OtherRun{command_line(flags >> 4U)};
    memory_file_set(f.archive, archive, archive_size);
    memory_file_set(f.half, archive, archive_size / 2);
    f.prepare(run.has_archive);
    f.set_palette("palettes.flx", flags & 3U, f.main_state, f.good_main);
    f.set_palette("intropal.dat", (flags >> 2U) & 3U, f.intro_state, f.good_intro);
    start_live_model(ByteView{archive, archive_size});

    const InPrivateDir in_dir;
    const int free_fd = lowest_free_fd();
    memory_reset();
    if ((flags & SESSION_SMALL_DISPLAY) != 0) {
        memory_set_video_memory(SESSION_SMALL_DISPLAY_KB);
    }
    memory_fail_detection(!run.has_display);
    // Nothing here reads the memory display's screen snapshots; taking one at every key read cost
    // most of the time of a run.
    memory_take_snapshots(false);
    script_changes_files = false;
    if (push_session_line(start)) {
        push_script(script);
    }
    // The file watch is on only for a run whose script changes files. Closing an inotify
    // descriptor waits for the kernel's grace period, a few milliseconds and more on a busy
    // machine: with the watch in every run, the runs slept in close() for most of their time.
    // The runs with changes keep it on from the start, before and after each change.
    if (script_changes_files) {
        ::unsetenv("MORVEL_WATCH");
    } else {
        ::setenv("MORVEL_WATCH", "0", 1);
    }

    std::vector<std::string> words{"morvel"};
    words.insert(words.end(), run.args.begin(), run.args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const int status = run_viewer(static_cast<int>(words.size()), argv.data());
    ::unsetenv("MORVEL_WATCH");

    check_ending(other, flags >> 4U, status);
    FUZZ_CHECK(!memory_display_open());
    FUZZ_CHECK(viewer.shape_file == nullptr);
    FUZZ_CHECK(viewer.candidate_file == nullptr);
    FUZZ_CHECK(lowest_free_fd() == free_fd);
    // The watch's descriptor too, which the check above misses when it was not the lowest.
    FUZZ_CHECK(screen_watch_fd() < 0);
    // The shape prompt and the wrap never leave a shape above the last one, except 0, which
    // the wrap gives when the last shape is negative.
    FUZZ_CHECK(viewer.shape <= std::max<std::int32_t>(viewer.last_shape, 0));
    // What the memory display kept of this run is let go now, so that each run frees what it
    // allocated and libFuzzer's leak check has nothing to look into twice.
    memory_reset();
    return 0;
}
