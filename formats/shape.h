// Shape entries, what a shape archive's entries hold: span-coded (the entry's own length, the
// frame offsets, then per frame four 16-bit extents and a span list) or a row of 8 x 8 tiles.
// The layout and its readers over bytes, and, for the tools, an entry checked as a whole (its
// kind, every frame with its box, hot spot and span list, each fault as a message), reading
// nothing outside the entry's bytes and trusting nothing in them. The decoder onto a canvas is
// formats/shape_decoder.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/bytes.h"

constexpr std::int32_t SPAN_TABLE_START = 8; // where the offsets of frames 1, 2, ... begin
constexpr std::size_t FRAME_HEADER_BYTES = 8;
constexpr int TILE_SIZE = 8;
constexpr int TILE_BYTES = 64;
// The most pixels one span can carry: its header (count << 1 | flag) stays positive as int16.
constexpr int MAX_SPAN_PIXELS = 16383;
// The most pixels one run of a run-coded span can carry.
constexpr int MAX_RUN_PIXELS = 127;

// --- the entry's layout over bytes --------------------------------------------------------------

// Span-coded entries start with their own length; anything else is a row of tiles.
enum class ShapeKind { span_coded, tile };
// The kind of an entry of the given length whose first 32-bit value is first.
constexpr ShapeKind shape_kind_of(std::uint32_t first, std::int32_t length) {
    return first == static_cast<std::uint32_t>(length) ? ShapeKind::span_coded : ShapeKind::tile;
}

// The last frame index of a span-coded entry whose frame 0 offset is offset0: (offset0 - 8)
// >> 2 in wrapping 32-bit arithmetic (negative when offset0 is below 8). Kept in 16 bits by
// the viewer.
constexpr std::int32_t span_last_frame(std::int32_t offset0) {
    return add32(offset0, -SPAN_TABLE_START) >> 2;
}
// Where frame 0 of a span-coded entry is read, from the entry's start: just past the table of
// the other frames' offsets, 8 + 4 * max(last_frame, 0).
constexpr std::int32_t span_frame0_position(std::int32_t last_frame) {
    return SPAN_TABLE_START + 4 * (last_frame > 0 ? last_frame : 0);
}
// Where the offset of frame k (k >= 1) is stored, from the entry's start: 8 + 4 (k - 1).
constexpr std::int64_t span_offset_position(std::int64_t k) {
    return SPAN_TABLE_START + 4 * (k - 1);
}
// The number of whole 64-byte tiles in a tile entry of length bytes (length >> 6; negative
// for a negative length). Its last frame index is one less.
constexpr std::int32_t tile_count(std::int32_t length) {
    return length >> 6;
}

// The four extents at the start of a span-coded frame: pixels right of, left of, above and
// below the hot spot.
struct FrameHeader {
    std::int16_t extent_right = 0;
    std::int16_t extent_left = 0;
    std::int16_t extent_up = 0;
    std::int16_t extent_down = 0;
};
// The header in the eight bytes at p.
FrameHeader frame_header_of(const std::uint8_t* p);

// A frame's box, upright, and its hot spot within it. Width is extent_left + max(extent_right,
// 0), height extent_up + max(extent_down, 0); either may be negative for a damaged frame.
struct FrameBox {
    int width = 0;
    int height = 0;
    int hot_x = 0; // extent_left
    int hot_y = 0; // extent_up
};
FrameBox frame_box_of(const FrameHeader& header);

// --- an entry checked as a whole, for the tools -------------------------------------------------

// A frame box wider or higher than this is taken for damage, not drawn.
constexpr int MAX_FRAME_SIDE = 4096;
// Frame indices are kept in 16 bits: a shape with more frames than this is damaged.
constexpr std::int64_t MAX_FRAMES = 32768;

enum class EntryKind { empty, span_coded, tile, damaged };

// "empty", "span-coded", "tile" or "damaged".
const char* entry_kind_name(EntryKind kind);

struct FrameInfo {
    std::int64_t index = 0;
    bool header_read = false; // the box fields below are known
    int width = 0;            // the box, upright
    int height = 0;
    int hot_x = 0; // the hot spot within the box (0, 0 for a tile)
    int hot_y = 0;
    bool has_extents = false; // span-coded frames: the four stored extents
    std::int16_t extent_right = 0;
    std::int16_t extent_left = 0;
    std::int16_t extent_up = 0;
    std::int16_t extent_down = 0;
    std::size_t data_offset = 0; // within the entry: the tile, or the first span header
    std::size_t data_size = 0;   // bytes from there to the end of the entry (a tile: 64)
    bool damaged = false;
    std::string problem; // why it is damaged
};

struct EntryInfo {
    std::int64_t index = 0;
    std::int32_t offset = 0;
    std::int32_t length = 0;
    EntryKind kind = EntryKind::empty;
    std::vector<FrameInfo> frames;
    // Faults of the entry as a whole. A damaged entry has at least one and no frames; other
    // kinds may have some too (a tile length that is not a multiple of 64, for example).
    std::vector<std::string> problems;
};

// How span lists are checked: walked to their closing header at once, or left to the drawing,
// which finds an unclosed list as it draws (one walk less).
enum class SpanListCheck { walk, when_drawn };

// The problem of a span list that has no closing header inside its entry. A constant (its
// definition initializes it with a literal); the check can't see that from the declaration
// for the wasm target.
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers)
extern const char* const UNCLOSED_SPAN_LIST;

// Fills in kind, frames and problems of entry from its n bytes at e (entry.length of them).
// Every field is checked against the bytes that are there; nothing outside e[0..n) is read.
void inspect_shape_bytes(const std::uint8_t* e, std::size_t n, SpanListCheck check,
                         EntryInfo& entry);
