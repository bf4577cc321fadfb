// The session harness's seeds: key scripts that reach every key command and every path of the
// prompts, command lines and the runs that end at start-up, damaged archives, a display with
// too little video memory, and files changed between keys.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "fuzz/seeds.h"
#include "screen/scan_codes.h"

namespace fuzz_seeds {

namespace {

using namespace fuzz_input;

// Every command once, in table order, without and with -svga.
void every_command_seeds(Writer& out, const Bytes& mixed) {
    std::vector<std::uint8_t> every;
    for (std::uint8_t key = 0; key < S_KEY_COUNT; ++key) {
        if (key == S_ESC) {
            continue;
        }
        every.push_back(key);
        if (key == S_GOTO) {
            every.push_back(5);
        } else if (key == S_LOAD) {
            every.push_back(P_HALF);
            every.push_back(1);
        } else if (key == S_EXTENDED_RAW) {
            every.push_back(77);
        } else if (key == S_RAW) {
            every.push_back('x');
        }
    }
    out.put(session_input(0, 0, every, mixed));
    out.put(session_input(0x10, 3, every, mixed)); // -svga
}

// Browsing frames and palettes, every path of the load prompt, shape numbers at "G", and the
// palette files fuzzed or missing.
void browse_and_prompt_seeds(Writer& out, const Bytes& mixed) {
    // Browsing frames and palettes up to the count and back.
    out.put(session_input(0, 0,
                          {S_PLUS, S_PLUS, S_PLUS, S_MINUS, S_ROTATE_UPPER, S_BACKDROP_LOWER,
                           S_STAR, S_STAR, S_STAR, S_STAR, S_SLASH, S_PALETTE_UPPER, S_SLASH,
                           S_SPACE, S_SPACE, S_END, S_LEFT, S_PGDN, S_PGUP},
                          mixed));
    // Every path of the load prompt, one after the other.
    std::vector<std::uint8_t> loads;
    for (std::uint8_t path = 0; path < P_PATH_COUNT; ++path) {
        loads.push_back(S_LOAD);
        loads.push_back(path);
        if (path == P_TYPED) {
            for (const char c : std::string("adir/../shapes.vga")) {
                loads.push_back(static_cast<std::uint8_t>(c));
            }
            loads.push_back(1);
        }
        loads.push_back(static_cast<std::uint8_t>(path));
        loads.push_back(S_RIGHT);
    }
    out.put(session_input(0x20, 12, loads, mixed));
    // Shape numbers at "G", the fuzzed archive as palette files, then missing palette files.
    std::vector<std::uint8_t> gotos;
    for (std::uint8_t line = 0; line < 16; ++line) {
        gotos.push_back(S_GOTO);
        gotos.push_back(line);
        gotos.push_back(S_STAR);
    }
    out.put(session_input(PALETTE_FUZZED | (PALETTE_FUZZED << 2U), 4, gotos, mixed));
    out.put(session_input(PALETTE_MISSING | (PALETTE_MISSING << 2U) | 0x40, 5,
                          {S_PALETTE_LOWER, S_STAR, S_SLASH, S_PALETTE_UPPER}, mixed));
}

// The command lines, the damaged archives and the demo sample, a small display, a typed path
// that wraps, and the runs that end at start-up.
void command_line_and_archive_seeds(Writer& out, const Bytes& mixed) {
    for (std::uint8_t args = 2; args < 8; ++args) {
        out.put(session_input(static_cast<std::uint8_t>(args << 4U), args, {S_RIGHT, S_PLUS, S_END},
                              mixed));
    }
    for (const Bytes& damaged : damaged_archives()) {
        out.put(session_input(0, 0, {S_PLUS, S_MINUS, S_RIGHT, S_PLUS, S_END, S_STAR}, damaged));
    }
    out.put(session_input(0, 1, {S_PLUS, S_RIGHT, S_ROTATE_LOWER, S_PLUS}, demo_sample_archive()));
    // "-svga" on a display with too little video memory for 640 x 480.
    out.put(session_input(0x10 | SESSION_SMALL_DISPLAY, 0, {S_RIGHT, S_PLUS}, mixed));
    // A typed path that wraps onto the next row, Backspace back over the row's start, and the
    // script ending within the line.
    std::vector<std::uint8_t> wrapped{S_LOAD, P_TYPED};
    wrapped.insert(wrapped.end(), 45, 'a');
    wrapped.insert(wrapped.end(), 10, static_cast<std::uint8_t>(KEY_BACKSPACE));
    out.put(session_input(0, 0, wrapped, mixed));
    // The runs that end at start-up or only print the usage, and one without "shapes.vga" that
    // browses "half.vga"; "-svga /?" also on a small display.
    for (std::uint8_t run = 0; run < 8; ++run) {
        out.put(session_input(static_cast<std::uint8_t>(PALETTE_OTHER_RUN | (run << 4U)), 0,
                              {S_RIGHT, S_PLUS, S_LOAD, P_SHAPES, 0}, mixed));
    }
    out.put(session_input(static_cast<std::uint8_t>(PALETTE_OTHER_RUN | (R_HELP_AFTER_SVGA << 4U) |
                                                    SESSION_SMALL_DISPLAY),
                          0, {}, mixed));
}

// Numbers and control keys in typed lines, and input that ends within a prompt.
void typed_line_seeds(Writer& out, const Bytes& mixed) {
    // Numbers above 2^31 and control keys in typed lines, input ending at a prompt and
    // between an extended key's 0 and its scan code within a typed path.
    out.put(
        session_input(0, L_ABOVE_2_31, {S_GOTO, L_CONTROL, S_RIGHT, S_GOTO, L_ABOVE_2_31}, mixed));
    out.put(session_input(0, 1, {S_RIGHT, S_GOTO, L_INPUT_ENDS, S_RIGHT}, mixed));
    out.put(session_input(0, L_INPUT_ENDS, {S_RIGHT}, mixed));
    out.put(session_input(0, 1, {S_LOAD, P_TYPED, 'a', 0, SCAN_LEFT, 'b', 1, 0, S_LOAD, P_TYPED, 0},
                          mixed));
}

// Files changed between keys: each change once, on the default archive and on the named
// ones (half.vga, the 79-character path, the one in a subdirectory), the intro palette in
// use, and changes made while the help waits for its key, reported together later.
void file_change_seeds(Writer& out, const Bytes& mixed) {
    std::vector<std::uint8_t> changes;
    for (std::uint8_t change = 0; change < C_CHANGE_COUNT; ++change) {
        changes.insert(changes.end(), {S_CHANGE, change, S_RIGHT});
    }
    changes.insert(changes.end(), {S_CHANGE, C_ARCHIVE_REMOVED, S_CHANGE, C_ARCHIVE_BACK});
    for (const std::uint8_t args : {0, 2, 6, 7}) {
        out.put(session_input(static_cast<std::uint8_t>(args << 4U), 5, changes, mixed));
    }
    out.put(session_input(0, 2,
                          {S_PALETTE_UPPER, S_CHANGE, C_INTRO_FUZZED, S_CHANGE, C_INTRO_REMOVED,
                           S_CHANGE, C_INTRO_GOOD, S_CHANGE, C_MAIN_REMOVED},
                          mixed));
    out.put(session_input(0, 3,
                          {S_RAW, '?', S_CHANGE, C_ARCHIVE_OTHER, S_CHANGE, C_MAIN_FUZZED, S_RIGHT,
                           S_CHANGE, C_INTRO_GOOD, S_LOAD, P_HALF, 1, S_CHANGE, C_ARCHIVE_HALF},
                          mixed));
}

} // namespace

// Every session seed, in the order the corpus numbers them.
void session_seeds(Writer& out) {
    const Bytes mixed = mixed_archive();
    every_command_seeds(out, mixed);
    browse_and_prompt_seeds(out, mixed);
    command_line_and_archive_seeds(out, mixed);
    typed_line_seeds(out, mixed);
    file_change_seeds(out, mixed);
}

} // namespace fuzz_seeds
