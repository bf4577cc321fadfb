// The shape format's decoder (formats/shape.h): the span list of a span-coded frame and the
// 8 x 8 tile, decoded onto a canvas. One decoder for the screen, for images and for checking a
// list without drawing it (a 0 x 0 canvas).
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/shape.h"
#include "raster/canvas.h"

struct SpanListResult {
    bool closed = false;        // the list ended at a 0 header, inside the data
    std::size_t bytes_used = 0; // bytes up to and including the closing header
};

// Walks the spans of one frame from data[0] until a 0 header or the end of the data, whichever
// comes first; a span cut off by the end draws the pixels that are there. Span pixel j lands
// at (u + j, v) with u = x0 + dx + hot_x and v = y0 + dy + hot_y in 16-bit arithmetic, or at
// (v, u + j) when transposed. Never reads outside data[0..size).
SpanListResult decode_spans(const std::uint8_t* data, std::size_t size, int x0, int y0, int hot_x,
                            int hot_y, bool transposed, Canvas& canvas);

// A 64-byte tile at (x0, y0): row r, column i takes byte 8r + i, or 8i + r when transposed.
void decode_tile(const std::uint8_t* tile, int x0, int y0, bool transposed, Canvas& canvas);
