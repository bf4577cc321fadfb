// Encoders for the two shape encodings of a shape archive entry.
//
// Span-coded shape: the entry's total length (u32) at 0, the offset of frame 0 at 4, the offsets
// of frames 1, 2, ... at 8, 12, ...; frame 0 thus starts at 4 + 4 * frame_count. Each frame is
// four int16 extents (right, left, up, down) and its spans: a header int16 (pixel_count << 1 |
// run_flag), dx int16, dy int16 (the first pixel's offset from the hot spot), then the pixel
// data; a header of 0 closes the frame. A raw span stores one colour byte per pixel. A run-coded
// span stores runs: a byte (n << 1 | 1) and one colour repeated n times, or a byte (n << 1) and n
// literal colours, n from 1 to 127. All values little-endian.
//
// Tile shape: 8x8 tiles of 64 bytes back to back, each row by row, eight colours per row.
//
// A reader tells the two apart by the entry's first u32: equal to the entry length means span
// coded. A span-coded entry always starts so; a tile entry must not (see encode_tile_shape).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/shape.h"

// A run of at least this many equal colours is stored as a repeat run, shorter ones as literals.
constexpr int MIN_REPEAT_RUN = 3;

struct Span {
    std::int16_t dx = 0; // first pixel's horizontal offset from the hot spot
    std::int16_t dy = 0; // the span's vertical offset from the hot spot
    std::vector<std::uint8_t> pixels;
    bool run_coded = false;
};

struct Frame {
    std::int16_t extent_right = 0; // pixels right of the hot spot
    std::int16_t extent_left = 0;  // pixels left of the hot spot
    std::int16_t extent_up = 0;    // pixels above the hot spot
    std::int16_t extent_down = 0;  // pixels below the hot spot
    std::vector<Span> spans;
};

using Tile = std::array<std::uint8_t, 64>;

// The run-coded pixel data of one span: repeat runs for MIN_REPEAT_RUN or more equal colours
// (split at 127), literal runs of at most 127 colours for the rest. No pixels give no bytes;
// never fails.
std::vector<std::uint8_t> encode_runs(const std::vector<std::uint8_t>& pixels);

// Makes the pixel data of one span: appends it to out and returns true when it is run coded,
// false when it is raw.
struct Span;
using SpanDataEncoder = bool (*)(const Span& span, std::vector<std::uint8_t>& out);

// The bytes of one frame: the four extents, each span (header, dx, dy, pixel data) and the
// closing 0 header. A span without pixels is left out (its header could read as the end).
// Each span's pixel data comes from data; without it, a span is raw or run coded (encode_runs)
// as its run_coded flag says. Returns an empty vector when a span has more than
// MAX_SPAN_PIXELS pixels.
std::vector<std::uint8_t> encode_frame(const Frame& frame, SpanDataEncoder data = nullptr);

// A whole span-coded entry: length, frame offset table, frames in order. Returns an empty
// vector when there is no frame, a frame can't be encoded, or the entry would pass 2^31 bytes.
std::vector<std::uint8_t> encode_span_shape(const std::vector<Frame>& frames);

// The same from frames already encoded (encode_frame's bytes, none empty).
std::vector<std::uint8_t>
encode_span_shape_from(const std::vector<std::vector<std::uint8_t>>& encoded);

// Turns a width x height image (row by row, pixels[y * width + x]) into a frame whose hot spot
// lies at (hot_x, hot_y) in image coordinates. Each row's maximal runs of pixels other than
// `transparent` become spans at dx = x - hot_x, dy = y - hot_y, split every MAX_SPAN_PIXELS
// pixels; all spans raw or all run coded. A transparent value outside 0..255 makes every pixel
// opaque. Extents: left = hot_x, right = width - hot_x, up = hot_y, down = height - hot_y. The
// hot spot may lie outside the image: left of or above it, extent_left or extent_up is negative;
// right of or below it, extent_right or extent_down is. In every case a box of extent_left +
// max(extent_right, 0) by extent_up + max(extent_down, 0) pixels placed with the hot spot
// extent_left, extent_up from its top-left corner starts at the image's top-left corner and
// covers the whole image: it is width x height, or reaches on to the hot spot when that lies
// right of or below the image. Returns an empty frame (zero extents, no spans) when width or
// height is negative, pixels is null for a non-empty image, or an extent, dx or dy would not
// fit int16.
// With covered given (width * height bytes like pixels), a pixel is left out where its byte is
// 0 instead, whatever its colour, so that frames using all 256 colours keep their holes.
Frame frame_from_image(int width, int height, const std::uint8_t* pixels, int hot_x, int hot_y,
                       int transparent, bool run_coded, const std::uint8_t* covered = nullptr);

// True when a reader would take these entry bytes for a span-coded shape: at least four bytes
// and the first u32 equal to the entry's length.
bool reads_as_span_coded(const std::vector<std::uint8_t>& entry);

// A tile entry: the tiles' bytes back to back, tile k being frame k. Returns an empty vector when
// there are no tiles, or when the first tile's first four bytes, read as u32, happen to equal the
// entry length, since a reader would then take the entry for a span-coded shape; the caller then
// changes a pixel of the first row of the first tile or the number of tiles.
std::vector<std::uint8_t> encode_tile_shape(const std::vector<Tile>& tiles);
