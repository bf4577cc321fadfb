// The session harness's key script: each script byte a key command, the bytes after some of
// them the line typed or the file changed.
#include "fuzz/session_script.h"

#include <iterator>
#include <string_view>

#include "displays/memory/memory_display.h"
#include "fuzz/fuzz_inputs.h"
#include "fuzz/session_files.h"
#include "screen/scan_codes.h"

namespace session_fuzz {

using namespace fuzz_input;

const std::string EXACT_79 = std::string(75, 'n') + ".vga";
const std::string UNICODE_NAME = "my shapes/\xC3\xA9 \xC3\xBC.vga";

namespace {

// Lines typed at the shape prompt and after "G".
const char* const SESSION_LINES[] = {
    "0",     "1",   "2", "-1",    "-3", "32767", "-32768", "65536",
    "99999", "abc", "",  "  +7x", "7",  "12",    "100",    "-100",
};

// The lines of SessionLine (from L_ABOVE_2_31 on); L_INPUT_ENDS types nothing.
const char* const SPECIAL_LINES[] = {"4294967296", "3\x01"
                                                   "\x1F"
                                                   "5"};

const std::string LONGER_79 = EXACT_79 + "more typed";
// "my shapes/é ü.vga" (UNICODE_NAME) as the keys type it (CP437).
const std::string UNICODE_TYPED = "my shapes/\x82 \x81.vga";

// The path typed at the load prompt that the choice names.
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

// An extended key: 0, then its scan code. Keys go into the queue one code at a time: the memory
// display's key helpers build a vector for each key, and under the address sanitizer an allocation
// costs about as much as a key command.
void push_extended(int scan) {
    memory_push_key(0);
    memory_push_key(scan);
}

// A line of text, then Enter.
void push_line(std::string_view text) {
    for (const char c : text) {
        memory_push_key(static_cast<unsigned char>(c));
    }
    memory_push_key(KEY_ENTER);
}

// Queues the extended key of a script key that is one (the arrows, Home, End, the pages, F1
// with a key for the help and F2); false for any other key.
bool push_extended_key(SessionKey key) {
    switch (key) {
    case S_RIGHT:
        push_extended(SCAN_RIGHT);
        return true;
    case S_LEFT:
        push_extended(SCAN_LEFT);
        return true;
    case S_UP:
        push_extended(SCAN_UP);
        return true;
    case S_DOWN:
        push_extended(SCAN_DOWN);
        return true;
    case S_PGUP:
        push_extended(SCAN_PGUP);
        return true;
    case S_PGDN:
        push_extended(SCAN_PGDN);
        return true;
    case S_HOME:
        push_extended(SCAN_HOME);
        return true;
    case S_END:
        push_extended(SCAN_END);
        return true;
    case S_F1:
        push_extended(SCAN_F1);
        memory_push_key('k');
        return true;
    case S_F2:
        push_extended(scan_of_function_key(2));
        return true;
    default:
        return false;
    }
}

// Queues the character keys of a script key that takes no bytes after it; false for any other
// key.
bool push_character_key(SessionKey key) {
    switch (key) {
    case S_PLUS:
        memory_push_key('+');
        return true;
    case S_MINUS:
        memory_push_key('-');
        return true;
    case S_STAR:
        memory_push_key('*');
        return true;
    case S_SLASH:
        memory_push_key('/');
        return true;
    case S_QUESTION:
        memory_push_key('?');
        memory_push_key('k');
        return true;
    case S_SPACE:
        memory_push_key(' ');
        return true;
    case S_BACKDROP_UPPER:
        memory_push_key('C');
        return true;
    case S_BACKDROP_LOWER:
        memory_push_key('c');
        return true;
    case S_ROTATE_UPPER:
        memory_push_key('R');
        return true;
    case S_ROTATE_LOWER:
        memory_push_key('r');
        return true;
    case S_PALETTE_UPPER:
        memory_push_key('P');
        memory_push_key('k');
        return true;
    case S_PALETTE_LOWER:
        memory_push_key('p');
        memory_push_key('k');
        return true;
    case S_UNBOUND:
        memory_push_key('z');
        return true;
    case S_ENTER:
        memory_push_key(KEY_ENTER);
        return true;
    case S_BACKSPACE:
        memory_push_key(KEY_BACKSPACE);
        return true;
    case S_ESC:
        memory_push_key(KEY_ESC);
        return true;
    default:
        return false;
    }
}

// The path typed at the load prompt: characters as they come, Backspace and extended keys
// included, up to a byte below 32 other than those, then Enter; false when input ends within
// the line instead.
bool push_typed_path(InputReader& script) {
    bool ended_by_byte = false;
    while (script.at < script.size) {
        const std::uint8_t c = script.u8();
        if (c == 0 && script.at == script.size) {
            memory_push_key(0); // input ends between the 0 and its scan code
            return false;
        }
        if (c == 0) {
            push_extended(script.u8());
        } else if (c == KEY_BACKSPACE || c >= 32) {
            memory_push_key(c);
        } else {
            ended_by_byte = true;
            break;
        }
    }
    // A script that ends within the line ends the input there, without Enter.
    if (!ended_by_byte) {
        return false;
    }
    memory_push_key(KEY_ENTER);
    return true;
}

// "L" (or "l" when the byte's top bit is set), the path at its prompt, and the shape prompt
// that follows a load that succeeds; false when input ends within them.
bool push_load(std::uint8_t byte, InputReader& script) {
    memory_push_key((byte & 0x80U) != 0 ? 'l' : 'L');
    const std::uint8_t choice = script.u8();
    if (choice % P_PATH_COUNT == P_TYPED) {
        if (!push_typed_path(script)) {
            return false;
        }
    } else {
        push_line(path_line(choice));
    }
    // The shape prompt that follows a load that succeeds.
    return push_session_line(script.u8());
}

} // namespace

// Turns the script bytes into keys: a key command a byte, and the bytes some commands take.
void push_script(InputReader& script) {
    while (script.at < script.size) {
        const std::uint8_t byte = script.u8();
        const auto key = static_cast<SessionKey>(byte % S_KEY_COUNT);
        if (push_extended_key(key) || push_character_key(key)) {
            continue;
        }
        switch (key) {
        case S_GOTO:
            memory_push_key((byte & 0x80U) != 0 ? 'g' : 'G');
            if (!push_session_line(script.u8())) {
                return;
            }
            break;
        case S_LOAD:
            if (!push_load(byte, script)) {
                return;
            }
            break;
        case S_EXTENDED_RAW:
            push_extended(script.u8());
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

// Types the line the choice names; false when input ends at the prompt instead.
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

} // namespace session_fuzz
