// The layout of each harness's input: a few fields at the front that choose what the viewer
// is asked to do, then the bytes of the file it reads. The seed maker builds inputs with the
// functions here; the harnesses read the same fields with InputReader.
#pragma once

#include <cstdint>
#include <string>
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
// bytes (each a key command, see session_script.cpp), then the archive.
//
// flags: bits 0-1 what "palettes.flx" holds (0 a good file, 1 the archive's bytes, 2 nothing:
// the file is missing; 3 a good file, and the run is one of SessionOtherRun), bits 2-3 the
// same for "intropal.dat" (3 a good file), bits 4-6 the command line (an index into the
// harness's table of argument lists, or the SessionOtherRun), bit 7 a display with less video
// memory than 640 x 480 needs (SESSION_SMALL_DISPLAY).
constexpr std::uint8_t SESSION_SMALL_DISPLAY = 0x80;
constexpr int SESSION_SMALL_DISPLAY_KB = 256;
constexpr std::uint8_t PALETTE_GOOD = 0;
constexpr std::uint8_t PALETTE_FUZZED = 1;
constexpr std::uint8_t PALETTE_MISSING = 2;
constexpr std::uint8_t PALETTE_OTHER_RUN = 3;

// With PALETTE_OTHER_RUN in bits 0-1, bits 4-6 choose one of these runs, most of which end
// with status 1 before browsing.
enum SessionOtherRun : std::uint8_t {
    R_HELP_DASH = 0,       // "-?": banner and usage, status 0
    R_HELP_SLASH,          // "/?"
    R_HELP_AFTER_F,        // "-f half.vga -?": the archive opened, then closed again
    R_HELP_AFTER_SVGA,     // "-svga /?"
    R_NO_ARCHIVE,          // no "shapes.vga": its message, status 1
    R_NO_ARCHIVE_NAMED,    // "-f missing.vga" and no "shapes.vga" either
    R_NO_DISPLAY,          // no display found: its message alone, status 1
    R_NO_DEFAULT_BUT_HALF, // "-f half.vga" without "shapes.vga": browses
};
constexpr std::size_t SESSION_HEADER_SIZE = 3;

// Script bytes: byte % S_KEY_COUNT chooses the command; G and L take their line from the next
// script byte (see the harness), S_CHANGE what changes from the next one (SessionChange).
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
    S_RAW,    // the next script byte as a key code
    S_CHANGE, // another program changes a file the viewer watches (the next byte, SessionChange)
    S_KEY_COUNT,
};

// What S_CHANGE does (the next script byte % C_CHANGE_COUNT). "The archive" is the file the
// viewer watches as its archive, when it is one of the harness's names.
enum SessionChange : std::uint8_t {
    C_ARCHIVE_HALF = 0, // the archive replaced by its first half
    C_ARCHIVE_OTHER,    // replaced by another good archive
    C_ARCHIVE_REMOVED,  // removed
    C_ARCHIVE_BACK,     // the fuzzed archive again
    C_MAIN_GOOD,        // "palettes.flx" replaced by a good file
    C_MAIN_FUZZED,      // by the archive's bytes
    C_MAIN_REMOVED,     // removed
    C_INTRO_GOOD,       // the same for "intropal.dat"
    C_INTRO_FUZZED,
    C_INTRO_REMOVED,
    C_CHANGE_COUNT,
};

// Lines typed at the shape prompt and after "G": the start line byte and their script byte
// % 32 choose one; below 16 and from L_LINE_COUNT on, the harness's table of 16 numbers
// (byte % 16), else one of these.
enum SessionLine : std::uint8_t {
    L_ABOVE_2_31 = 16, // a number above 2^31
    L_CONTROL,         // a number with control keys among its digits
    L_INPUT_ENDS,      // nothing: input ends at the prompt (the rest of the script is dropped)
    L_LINE_COUNT,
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
                  // Enter after them; when the script ends first, input ends in the line,
                  // even right after the 0 of an extended key)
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

// --- pack_input: one manifest.json or one PNG file ----------------------------------------------
// The first byte: bit 0 clear, a manifest (bit 1 set: the text is read as the start of one
// longer than a manifest may be, PACK_TOO_LONG); bit 0 set, a PNG file, bits 1-6 the
// transparent index it is matched with plus one (0: none), and bit 7 (PACK_MEND_CRC) set when
// the harness is to write every chunk's CRC (and the Adler-32 of an IDAT of stored blocks)
// anew before the reader sees the file, so that a changed byte in a chunk reaches the reader
// instead of its checksum test. Then the file.
constexpr std::uint8_t PACK_PNG = 1;
constexpr std::uint8_t PACK_TOO_LONG = 2;
constexpr std::uint8_t PACK_MEND_CRC = 0x80;
constexpr int PACK_MAX_TRANSPARENT = 62;

inline std::vector<std::uint8_t> pack_manifest_input(std::uint8_t flags, const std::string& text) {
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(flags & ~PACK_PNG)};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// transparent_index in -1 to PACK_MAX_TRANSPARENT.
inline std::vector<std::uint8_t> pack_png_input(int transparent_index, bool mend_crc,
                                                const std::vector<std::uint8_t>& png) {
    const auto index_bits = static_cast<unsigned>(transparent_index + 1) << 1U;
    std::vector<std::uint8_t> out{
        static_cast<std::uint8_t>(index_bits | PACK_PNG | (mend_crc ? PACK_MEND_CRC : 0U))};
    out.insert(out.end(), png.begin(), png.end());
    return out;
}

} // namespace fuzz_input
