// The layout of each harness's input: a few fields at the front that choose what the viewer
// is asked to do, then the bytes of the file it reads. The seed maker builds inputs with the
// functions here; the harnesses read the same fields with InputReader.
#pragma once

#include <cstdint>
#include <vector>

namespace fuzz_input {

inline void put16(std::vector<std::uint8_t>& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    out.push_back(static_cast<std::uint8_t>(u & 0xFFU));
    out.push_back(static_cast<std::uint8_t>((u >> 8U) & 0xFFU));
}

inline void put32(std::vector<std::uint8_t>& out, std::int64_t v) {
    const auto u = static_cast<std::uint32_t>(static_cast<std::uint64_t>(v));
    for (unsigned i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>((u >> (8U * i)) & 0xFFU));
    }
}

// --- draw_shape: one shape archive, drawn and erased in both screen modes ----------------------
// flags (bit 0 rotated, bit 1 backdrop_on, bit 2 the screen as 32-bit pixels at the end, bits 3-4
// its scale), shape, frame, box_width and box_height before the
// first erase (all signed 16-bit), then the archive.
constexpr std::uint8_t DRAW_ROTATED = 1;
constexpr std::uint8_t DRAW_BACKDROP = 2;
constexpr std::uint8_t DRAW_ARGB = 4;
constexpr std::uint8_t DRAW_ARGB_SCALE = 8; // the scale is flags / DRAW_ARGB_SCALE % 4
constexpr std::size_t DRAW_HEADER_SIZE = 9;

inline std::vector<std::uint8_t> draw_shape_input(std::uint8_t flags, std::int16_t shape,
                                                  std::int16_t frame, std::int16_t box_width,
                                                  std::int16_t box_height,
                                                  const std::vector<std::uint8_t>& archive) {
    std::vector<std::uint8_t> out{flags};
    put16(out, shape);
    put16(out, frame);
    put16(out, box_width);
    put16(out, box_height);
    out.insert(out.end(), archive.begin(), archive.end());
    return out;
}

// --- palette: one palette file, through both loaders ------------------------------------------
// index mode (low two bits: 0 the stored count itself as the 16-bit palette index holds it,
// 1 the count minus one, 2 the 16-bit index below, 3 the 32-bit index below), the index as a
// signed 32-bit value, then the file.
enum PaletteIndexMode : std::uint8_t {
    INDEX_IS_COUNT = 0,
    INDEX_IS_LAST = 1,
    INDEX_16_BIT = 2,
    INDEX_32_BIT = 3,
};
constexpr std::size_t PALETTE_HEADER_SIZE = 5;

inline std::vector<std::uint8_t> palette_input(PaletteIndexMode mode, std::int32_t index,
                                               const std::vector<std::uint8_t>& file) {
    std::vector<std::uint8_t> out{mode};
    put32(out, index);
    out.insert(out.end(), file.begin(), file.end());
    return out;
}

// --- session: a whole run over one archive ------------------------------------------------------
// flags, the start line chosen from SESSION_LINES, the number n of script bytes, n script
// bytes (each a key command, see session_harness.cpp), then the archive.
//
// flags: bits 0-1 what "palettes.flx" holds (0 a good file, 1 the archive's bytes, 2 nothing:
// the file is missing), bits 2-3 the same for "intropal.dat", bits 4-6 the command line
// (an index into the harness's table of argument lists), bit 7 a display with less video
// memory than 640 x 480 needs (SESSION_SMALL_DISPLAY).
constexpr std::uint8_t SESSION_SMALL_DISPLAY = 0x80;
constexpr int SESSION_SMALL_DISPLAY_KB = 256;
constexpr std::uint8_t PALETTE_GOOD = 0;
constexpr std::uint8_t PALETTE_FUZZED = 1;
constexpr std::uint8_t PALETTE_MISSING = 2;
constexpr std::size_t SESSION_HEADER_SIZE = 3;

// Script bytes: the low five bits choose the command; G and L take their line from the next
// script byte (see the harness).
enum SessionKey : std::uint8_t {
    S_RIGHT = 0,
    S_LEFT,
    S_UP,
    S_DOWN,
    S_PGUP,
    S_PGDN,
    S_HOME,
    S_END,
    S_F1,
    S_F2,
    S_PLUS,
    S_MINUS,
    S_STAR,
    S_SLASH,
    S_QUESTION,
    S_SPACE,
    S_BACKDROP_UPPER,
    S_BACKDROP_LOWER,
    S_ROTATE_UPPER,
    S_ROTATE_LOWER,
    S_GOTO,
    S_LOAD,
    S_PALETTE_UPPER,
    S_PALETTE_LOWER,
    S_UNBOUND,
    S_ENTER,
    S_BACKSPACE,
    S_EXTENDED_RAW, // 0 and the next script byte as a scan code
    S_ESC,
    S_RAW, // the next script byte as a key code
    S_KEY_COUNT,
};

// Index of a path in the harness's table of paths for "L" (the next script byte, low 4 bits).
enum SessionPath : std::uint8_t {
    P_SHAPES = 0, // the archive again
    P_HALF,       // the archive's first half
    P_DOT,        // the current directory
    P_SUBDIR,     // a directory
    P_MISSING,    // nothing of that name
    P_EXACT_79,   // a file whose path is 79 characters
    P_LONGER_79,  // that path and more characters, of which the first 79 are kept
    P_UNICODE,    // "my shapes/é ü.vga": spaces and non-ASCII letters, typed in code page 437
    P_EMPTY,      // an empty line
    P_TYPED,      // the script bytes that follow, up to one below 32, typed as they are (and
                  // Enter after them; when the script ends first, input ends in the line)
    P_PATH_COUNT,
};

inline std::vector<std::uint8_t> session_input(std::uint8_t flags, std::uint8_t start_line,
                                               const std::vector<std::uint8_t>& script,
                                               const std::vector<std::uint8_t>& archive) {
    std::vector<std::uint8_t> out{
        flags, start_line, static_cast<std::uint8_t>(script.size() > 255 ? 255 : script.size())};
    out.insert(out.end(), script.begin(), script.begin() + out[2]);
    out.insert(out.end(), archive.begin(), archive.end());
    return out;
}

} // namespace fuzz_input
