// Shape entries over bytes: which of the two encodings an entry uses, its frame count and
// frame table, the frame headers with their boxes and hot spots.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/layout.h"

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
