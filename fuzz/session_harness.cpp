// A whole run of the viewer in-process over a fuzzed archive, driven by a short key script
// that reaches every key command, with typed lines for the shape prompt, "G" and "L". The
// run must end (an exhausted script ends input), leave through the normal shutdown with
// status 0 and the banner, close every file it opened and leave the display in text mode.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/harnesses.h"
#include "screen/memory/memory_backend.h"
#include "screen/scan_codes.h"
#include "viewer/state.h"
#include "viewer/viewer.h"
#include "writer/demo_data.h"

namespace {

using namespace fuzz_input;

// Lines typed at the shape prompt and after "G".
const char* const SESSION_LINES[] = {
    "0",     "1",   "2", "-1",    "-3", "32767", "-32768", "65536",
    "99999", "abc", "",  "  +7x", "7",  "12",    "100",    "-100",
};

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
            push_line(SESSION_LINES[script.u8() % std::size(SESSION_LINES)]);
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
            push_line(SESSION_LINES[script.u8() % std::size(SESSION_LINES)]);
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

struct Files {
    MemoryFile archive = memory_file_create("shapes.vga");
    MemoryFile half = memory_file_create("half.vga");
    MemoryFile good_main = memory_file_create("palettes.flx");
    MemoryFile good_intro = memory_file_create("intropal.dat");
    std::uint8_t main_state = 0xFF;
    std::uint8_t intro_state = 0xFF;

    Files() {
        const std::vector<std::uint8_t> main = demo_palettes_flx();
        const std::vector<std::uint8_t> intro = demo_intropal_dat();
        memory_file_set(good_main, main.data(), main.size());
        memory_file_set(good_intro, intro.data(), intro.size());
        private_link("shapes.vga", archive);
        private_link("half.vga", half);
        private_link(EXACT_79, archive);
        private_link(UNICODE_NAME, archive);
        private_mkdir("adir");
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

const std::string BANNER_START = "Varkand 7.x Shapes Viewer ver 1.00 ";

} // namespace

int fuzz_session(const std::uint8_t* data, std::size_t size) {
    static Files files;
    InputReader fields{data, size};
    const std::uint8_t flags = fields.u8();
    const std::uint8_t start = fields.u8();
    const std::uint8_t script_size = fields.u8();
    const std::size_t script_bytes = std::min<std::size_t>(script_size, fields.rest_size());
    InputReader script{fields.rest(), script_bytes};
    const std::uint8_t* archive = fields.rest() + script_bytes;
    const std::size_t archive_size = fields.rest_size() - script_bytes;
    memory_file_set(files.archive, archive, archive_size);
    memory_file_set(files.half, archive, archive_size / 2);
    files.set_palette("palettes.flx", flags & 3U, files.main_state, files.good_main);
    files.set_palette("intropal.dat", (flags >> 2U) & 3U, files.intro_state, files.good_intro);

    const InPrivateDir in_dir;
    const int free_fd = lowest_free_fd();
    memory_reset();
    if ((flags & SESSION_SMALL_DISPLAY) != 0) {
        memory_set_video_memory(SESSION_SMALL_DISPLAY_KB);
    }
    // Nothing here reads the backend's screen snapshots; taking one at every key read cost
    // most of the time of a run.
    memory_take_snapshots(false);
    push_line(SESSION_LINES[start % std::size(SESSION_LINES)]);
    push_script(script);

    std::vector<std::string> words{"morvel"};
    const std::vector<std::string> args = command_line(flags >> 4U);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const int status = run_viewer(static_cast<int>(words.size()), argv.data());

    // "shapes.vga" always opens, so every run browses and leaves through the shutdown.
    FUZZ_CHECK(status == 0);
    const std::string& terminal = memory_terminal_output();
    FUZZ_CHECK(terminal.find(BANNER_START) != std::string::npos);
    FUZZ_CHECK(terminal.ends_with(", Subject: morvel\n"));
    FUZZ_CHECK(!memory_display_open());
    FUZZ_CHECK(viewer.shape_file == nullptr);
    FUZZ_CHECK(viewer.candidate_file == nullptr);
    FUZZ_CHECK(lowest_free_fd() == free_fd);
    // The shape prompt and the wrap never leave a shape above the last one, except 0, which
    // the wrap gives when the last shape is negative.
    FUZZ_CHECK(viewer.shape <= std::max<std::int32_t>(viewer.last_shape, 0));
    // What the backend kept of this run is let go now, so that each run frees what it
    // allocated and libFuzzer's leak check has nothing to look into twice.
    memory_reset();
    return 0;
}
