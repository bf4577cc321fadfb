// A whole run of the viewer in-process over a fuzzed archive, driven by a short key script
// that reaches every key command, with typed lines for the shape prompt, "G" and "L", and
// files changed by another program between keys. The run must end (an exhausted script ends
// input), leave through the normal shutdown with status 0 and the banner (or, for the runs
// that end at start-up, with their status and message), close every file it opened and leave
// the display in text mode; after each change the viewer shows what the files now hold.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/flx_archive.h"
#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/harnesses.h"
#include "screen/file_watch.h"
#include "screen/memory/memory_backend.h"
#include "screen/scan_codes.h"
#include "viewer/state.h"
#include "viewer/viewer.h"
#include "writer/demo_data.h"
#include "writer/flx_writer.h"

namespace {

using namespace fuzz_input;

// Lines typed at the shape prompt and after "G".
const char* const SESSION_LINES[] = {
    "0",     "1",   "2", "-1",    "-3", "32767", "-32768", "65536",
    "99999", "abc", "",  "  +7x", "7",  "12",    "100",    "-100",
};

// The lines of SessionLine (from L_ABOVE_2_31 on); L_INPUT_ENDS types nothing.
const char* const SPECIAL_LINES[] = {"4294967296", "3\x01"
                                                   "\x1F"
                                                   "5"};

// Types the line the choice names; false when input ends at the prompt instead.
bool push_session_line(std::uint8_t choice);

const std::string EXACT_79 = std::string(75, 'n') + ".vga";
const std::string LONGER_79 = EXACT_79 + "more typed";
// "my shapes/é ü.vga" as the file system names it (UTF-8) and as the keys type it (CP437).
const std::string UNICODE_NAME = "my shapes/\xC3\xA9 \xC3\xBC.vga";
const std::string UNICODE_TYPED = "my shapes/\x82 \x81.vga";

std::string_view path_line(std::uint8_t choice) {
    switch (choice % P_PATH_COUNT) {
    case P_SHAPES:
        return "shapes.vga";
    case P_HALF:
        return "half.vga";
    case P_DOT:
        return ".";
    case P_SUBDIR:
        return "adir";
    case P_MISSING:
        return "missing.vga";
    case P_EXACT_79:
        return EXACT_79;
    case P_LONGER_79:
        return LONGER_79;
    case P_UNICODE:
        return UNICODE_TYPED;
    default:
        return "";
    }
}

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

// Keys go into the queue one code at a time: the backend's key helpers build a vector for
// each key, and under the address sanitizer an allocation costs about as much as a key
// command.
void push_extended(int scan) {
    memory_push_key(0);
    memory_push_key(scan);
}

void push_line(std::string_view text) {
    for (const char c : text) {
        memory_push_key(static_cast<unsigned char>(c));
    }
    memory_push_key(keys::ENTER);
}

void push_file_change(std::uint8_t what);

// Turns the script bytes into keys.
void push_script(InputReader& script) {
    while (script.at < script.size) {
        const std::uint8_t byte = script.u8();
        switch (static_cast<SessionKey>(byte % S_KEY_COUNT)) {
        case S_RIGHT:
            push_extended(SCAN_RIGHT);
            break;
        case S_LEFT:
            push_extended(SCAN_LEFT);
            break;
        case S_UP:
            push_extended(SCAN_UP);
            break;
        case S_DOWN:
            push_extended(SCAN_DOWN);
            break;
        case S_PGUP:
            push_extended(SCAN_PGUP);
            break;
        case S_PGDN:
            push_extended(SCAN_PGDN);
            break;
        case S_HOME:
            push_extended(SCAN_HOME);
            break;
        case S_END:
            push_extended(SCAN_END);
            break;
        case S_F1:
            push_extended(SCAN_F1);
            memory_push_key('k');
            break;
        case S_F2:
            push_extended(scan_of_function_key(2));
            break;
        case S_PLUS:
            memory_push_key('+');
            break;
        case S_MINUS:
            memory_push_key('-');
            break;
        case S_STAR:
            memory_push_key('*');
            break;
        case S_SLASH:
            memory_push_key('/');
            break;
        case S_QUESTION:
            memory_push_key('?');
            memory_push_key('k');
            break;
        case S_SPACE:
            memory_push_key(' ');
            break;
        case S_BACKDROP_UPPER:
            memory_push_key('C');
            break;
        case S_BACKDROP_LOWER:
            memory_push_key('c');
            break;
        case S_ROTATE_UPPER:
            memory_push_key('R');
            break;
        case S_ROTATE_LOWER:
            memory_push_key('r');
            break;
        case S_GOTO:
            memory_push_key((byte & 0x80U) != 0 ? 'g' : 'G');
            if (!push_session_line(script.u8())) {
                return;
            }
            break;
        case S_LOAD: {
            memory_push_key((byte & 0x80U) != 0 ? 'l' : 'L');
            const std::uint8_t choice = script.u8();
            if (choice % P_PATH_COUNT == P_TYPED) {
                // Characters as they come, Backspace and extended keys included, up to a
                // byte below 32 other than those.
                bool ended_by_byte = false;
                while (script.at < script.size) {
                    const std::uint8_t c = script.u8();
                    if (c == 0 && script.at == script.size) {
                        memory_push_key(0); // input ends between the 0 and its scan code
                        return;
                    }
                    if (c == 0) {
                        push_extended(script.u8());
                    } else if (c == keys::BACKSPACE || c >= 32) {
                        memory_push_key(c);
                    } else {
                        ended_by_byte = true;
                        break;
                    }
                }
                // A script that ends within the line ends the input there, without Enter.
                if (!ended_by_byte) {
                    return;
                }
                memory_push_key(keys::ENTER);
            } else {
                push_line(path_line(choice));
            }
            // The shape prompt that follows a load that succeeds.
            if (!push_session_line(script.u8())) {
                return;
            }
            break;
        }
        case S_PALETTE_UPPER:
            memory_push_key('P');
            memory_push_key('k');
            break;
        case S_PALETTE_LOWER:
            memory_push_key('p');
            memory_push_key('k');
            break;
        case S_UNBOUND:
            memory_push_key('z');
            break;
        case S_ENTER:
            memory_push_key(keys::ENTER);
            break;
        case S_BACKSPACE:
            memory_push_key(keys::BACKSPACE);
            break;
        case S_EXTENDED_RAW:
            push_extended(script.u8());
            break;
        case S_ESC:
            memory_push_key(keys::ESC);
            break;
        case S_CHANGE:
            push_file_change(script.u8());
            break;
        case S_RAW:
        default: {
            // A key code of 1-255: 0 would start an extended key, which S_EXTENDED_RAW does.
            const std::uint8_t code = script.u8();
            memory_push_key(code == 0 ? 1 : code);
            break;
        }
        }
    }
}

// Another good archive of 40 tile shapes: a different count from most fuzzed ones.
std::vector<std::uint8_t> other_archive() {
    std::vector<std::vector<std::uint8_t>> entries;
    for (int k = 0; k < 40; ++k) {
        std::vector<std::uint8_t> tile(64);
        for (std::size_t i = 0; i < tile.size(); ++i) {
            tile[i] = static_cast<std::uint8_t>(k + i);
        }
        entries.push_back(tile);
    }
    return flx_build(entries);
}

struct Files {
    MemoryFile archive = memory_file_create("shapes.vga");
    MemoryFile half = memory_file_create("half.vga");
    MemoryFile other = memory_file_create("other.vga");
    MemoryFile good_main = memory_file_create("palettes.flx");
    MemoryFile good_intro = memory_file_create("intropal.dat");
    std::vector<std::uint8_t> main = demo_palettes_flx();
    std::vector<std::uint8_t> intro = demo_intropal_dat();
    std::vector<std::uint8_t> other_bytes = other_archive();
    std::uint8_t main_state = 0xFF;
    std::uint8_t intro_state = 0xFF;
    bool archive_linked = false;
    bool changed = false; // a change of the last run left links to put back

    Files() {
        memory_file_set(good_main, main.data(), main.size());
        memory_file_set(good_intro, intro.data(), intro.size());
        memory_file_set(other, other_bytes.data(), other_bytes.size());
        link_archives();
        private_mkdir("adir");
        // The scripted changes are complete when the viewer looks: nothing to wait for.
        screen_watch_set_debounce_ms(0);
    }

    void link_archives() {
        private_link("shapes.vga", archive);
        private_link("half.vga", half);
        private_link(EXACT_79, archive);
        private_link(UNICODE_NAME, archive);
        archive_linked = true;
    }

    // Puts back what the last run's changes moved, and "shapes.vga" unless has_archive.
    void prepare(bool has_archive) {
        if (changed) {
            link_archives();
            main_state = 0xFF;
            intro_state = 0xFF;
            changed = false;
        }
        if (has_archive != archive_linked) {
            if (has_archive) {
                private_link("shapes.vga", archive);
            } else {
                private_unlink("shapes.vga");
            }
            archive_linked = has_archive;
        }
    }

    // Points a palette file at the good file, at the archive's bytes, or at nothing; the link
    // is only changed when the choice differs from the previous input's.
    void set_palette(const char* name, std::uint8_t choice, std::uint8_t& state,
                     const MemoryFile& good) {
        choice = choice % 3U;
        if (choice == state) {
            return;
        }
        state = choice;
        if (choice == PALETTE_GOOD) {
            private_link(name, good);
        } else if (choice == PALETTE_FUZZED) {
            private_link(name, archive);
        } else {
            private_unlink(name);
        }
    }
};

Files& files() {
    static Files instance;
    return instance;
}

// --- files changed between keys ------------------------------------------------------------------
// What the harness knows of the files the viewer watches in this run, and what the viewer must
// show after the watch has reported a change.
struct LiveModel {
    ByteView archive;                                     // this input's archive
    std::map<std::string, std::optional<ByteView>> names; // archive names changed in this run
    std::optional<ByteView> main;                         // what "palettes.flx" holds
    std::optional<ByteView> intro;                        // what "intropal.dat" holds
    // Changes whose events wait in the watch's queue (made in a wait that doesn't watch).
    std::string archive_pending; // the archive name changed, empty when none
    bool main_pending = false;
    bool intro_pending = false;
    // The viewer after the last change, as the next key wait finds it.
    std::int16_t shape = 0;
    std::int16_t last_shape = 0;
    std::int32_t palette_count = 0;
    const ArchiveFile* file = nullptr;
    bool reported = false;
};

LiveModel live;

std::optional<ByteView> palette_bytes(std::uint8_t state, const std::vector<std::uint8_t>& good) {
    if (state == PALETTE_MISSING) {
        return std::nullopt;
    }
    if (state == PALETTE_FUZZED) {
        return live.archive;
    }
    return ByteView{good.data(), good.size()};
}

std::int32_t count_of(const ByteView& bytes) {
    return static_cast<std::int32_t>(bytes.u32(FLX_COUNT_POSITION));
}

// What an archive name of the harness holds now; nullopt for a name that isn't the harness's.
std::optional<std::optional<ByteView>> archive_name_bytes(const std::string& name) {
    if (const auto it = live.names.find(name); it != live.names.end()) {
        return it->second;
    }
    const ByteView half{live.archive.data, live.archive.size / 2};
    if (name == "half.vga") {
        return std::optional<ByteView>(half);
    }
    if (name == "shapes.vga") {
        return files().archive_linked ? std::optional<ByteView>(live.archive) : std::nullopt;
    }
    if (name == EXACT_79 || name == UNICODE_NAME) {
        return std::optional<ByteView>(live.archive);
    }
    return std::nullopt;
}

// Makes the change, then works out what the viewer must show before its next key: when the
// change runs in the browsing loop's wait, the watch reports every change queued so far whose
// file the viewer watches, and the viewer reloads the archive if it can be opened and the
// palette in use if its file is there, then wraps the shape.
void change_files(std::uint8_t what) {
    Files& f = files();
    f.changed = true;
    const char* watched = screen_watch_path(WATCH_ARCHIVE);
    const std::string archive_name = watched != nullptr ? watched : "";
    const auto kind = static_cast<SessionChange>(what % C_CHANGE_COUNT);
    if (kind <= C_ARCHIVE_BACK) {
        // Only a name of the harness's own is changed: a typed path may name any file.
        if (archive_name_bytes(archive_name).has_value()) {
            const ByteView half{live.archive.data, live.archive.size / 2};
            if (kind == C_ARCHIVE_HALF) {
                private_link(archive_name, f.half);
                live.names[archive_name] = half;
            } else if (kind == C_ARCHIVE_OTHER) {
                private_link(archive_name, f.other);
                live.names[archive_name] = ByteView{f.other_bytes.data(), f.other_bytes.size()};
            } else if (kind == C_ARCHIVE_REMOVED) {
                if ((*archive_name_bytes(archive_name)).has_value()) {
                    private_unlink(archive_name);
                    live.names[archive_name] = std::nullopt;
                    live.archive_pending = archive_name;
                }
            } else {
                private_link(archive_name, f.archive);
                live.names[archive_name] = live.archive;
            }
            if (kind != C_ARCHIVE_REMOVED) {
                live.archive_pending = archive_name;
            }
        }
    } else {
        const bool main = kind <= C_MAIN_REMOVED;
        const auto state = static_cast<std::uint8_t>(kind - (main ? C_MAIN_GOOD : C_INTRO_GOOD));
        const char* name = main ? "palettes.flx" : "intropal.dat";
        std::uint8_t& now = main ? f.main_state : f.intro_state;
        const bool was_there = now != PALETTE_MISSING;
        // A file removed when it isn't there makes no event.
        if (state != PALETTE_MISSING || was_there) {
            now = 0xFF; // forces the link to be made again even when it is the same
            f.set_palette(name, state, now, main ? f.good_main : f.good_intro);
            (main ? live.main : live.intro) = palette_bytes(state, main ? f.main : f.intro);
            (main ? live.main_pending : live.intro_pending) = true;
        }
    }

    live.shape = viewer.shape;
    live.last_shape = viewer.last_shape;
    live.palette_count = viewer.palette_count;
    live.file = viewer.shape_file;
    live.reported = false;
    if (!memory_change_is_watched()) {
        return; // a prompt's wait: the events stay queued for a later report
    }
    const bool archive_due = !live.archive_pending.empty() && live.archive_pending == archive_name;
    const bool palette_main = viewer.palette_source == PALETTE_MAIN;
    const bool palette_due = palette_main ? live.main_pending : live.intro_pending;
    live.reported =
        screen_watch_fd() >= 0 && (archive_due || live.main_pending || live.intro_pending);
    if (live.reported) {
        if (archive_due) {
            if (const std::optional<ByteView> now = *archive_name_bytes(archive_name)) {
                live.last_shape = flx_last_entry_of(count_of(*now));
                live.file = nullptr; // a file opened anew
                live.shape = std::min(live.shape, live.last_shape);
            }
        }
        if (live.shape < 0) {
            live.shape = live.last_shape;
        }
        if (live.shape > live.last_shape) {
            live.shape = 0;
        }
        const std::optional<ByteView>& in_use = palette_main ? live.main : live.intro;
        if (palette_due && in_use.has_value()) {
            live.palette_count = count_of(*in_use);
        }
    }
    // The drain that made the report, or found none, read every queued event.
    live.archive_pending.clear();
    live.main_pending = false;
    live.intro_pending = false;
}

// At the key wait after the change (the report, if any, has been acted on by then).
void check_after_change() {
    FUZZ_CHECK(viewer.shape == live.shape);
    FUZZ_CHECK(viewer.last_shape == live.last_shape);
    FUZZ_CHECK(viewer.palette_count == live.palette_count);
    if (live.file != nullptr || !live.reported) {
        FUZZ_CHECK(viewer.shape_file == live.file);
    } else {
        FUZZ_CHECK(viewer.shape_file != nullptr);
    }
}

// Whether the script being queued changes a file between keys.
bool script_changes_files = false;

void push_file_change(std::uint8_t what) {
    script_changes_files = true;
    memory_push_file_change([what] { change_files(what); });
    memory_push_file_change(check_after_change);
}

bool push_session_line(std::uint8_t choice) {
    const unsigned c = choice % 32U;
    if (c == L_INPUT_ENDS) {
        return false;
    }
    if (c >= L_ABOVE_2_31 && c < L_LINE_COUNT) {
        push_line(SPECIAL_LINES[c - L_ABOVE_2_31]);
    } else {
        push_line(SESSION_LINES[c % std::size(SESSION_LINES)]);
    }
    return true;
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
    live = LiveModel{};
    live.archive = ByteView{archive, archive_size};
    live.main = palette_bytes(f.main_state, f.main);
    live.intro = palette_bytes(f.intro_state, f.intro);

    const InPrivateDir in_dir;
    const int free_fd = lowest_free_fd();
    memory_reset();
    if ((flags & SESSION_SMALL_DISPLAY) != 0) {
        memory_set_video_memory(SESSION_SMALL_DISPLAY_KB);
    }
    memory_fail_detection(!run.has_display);
    // Nothing here reads the backend's screen snapshots; taking one at every key read cost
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
    // What the backend kept of this run is let go now, so that each run frees what it
    // allocated and libFuzzer's leak check has nothing to look into twice.
    memory_reset();
    return 0;
}
