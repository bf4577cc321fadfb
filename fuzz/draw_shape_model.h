// The draw_shape harness's model of a draw and an erase: the fields a draw reads and writes
// and the screen, changed one pixel plot at a time by the drawing rules, reading the archive
// straight from the input bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace draw_shape_model {

// The fields a draw reads and writes, and the screen, as the model keeps them.
struct Model {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::int32_t last_shape = 0;
    std::int16_t shape = 0;
    std::int16_t frame = 0;
    std::int16_t last_frame = 0;
    std::int16_t box_width = 0;
    std::int16_t box_height = 0;
    std::int16_t rotated = 0;
    std::int16_t backdrop_on = 0;
    std::int32_t entry_offset = 0;
    std::int32_t entry_length = 0;
    // The span bytes of the last span-coded draw, as offsets into the file, and how they were
    // walked: the harness decodes them once more from a buffer of exactly their size.
    bool spans_drawn = false;
    std::int64_t spans_start = 0;
    std::size_t spans_size = 0;
    int hot_x = 0;
    int hot_y = 0;
    // Text rows were taken over from the screen (after the message of a failed buffer).
    bool text_rows = false;
};

// Plots colour at (x, y) when that is on the model's screen.
void plot(Model& m, std::uint8_t colour, std::int64_t x, std::int64_t y);
// Fills the box between the two corners with colour, cut to the model's screen.
void fill(Model& m, std::uint8_t colour, std::int64_t x1, std::int64_t y1, std::int64_t x2,
          std::int64_t y2);

// Where a span walk ended.
struct SpanWalk {
    bool closed = false;  // ended at a 0 header
    std::size_t used = 0; // bytes read, the closing header included
};

// The span walk one pixel at a time: stops at a 0 header, at a header or position cut off by
// the end of the data, and at pixel data cut off there (after drawing the pixels present).
SpanWalk model_spans(Model& m, const std::uint8_t* data, std::size_t size, int hot_x, int hot_y,
                     bool transposed);

// How a draw ended: drawn (or refused, by its result), or with no buffer to be had for the
// frame's bytes (the viewer then shows a message in the top text rows).
enum class DrawEnd { drawn, no_buffer };

// draw_shape at the origin (0, 0). result is its return value.
DrawEnd model_draw(Model& m, const ByteView& file, int& result);
// erase_shape at the origin: the corners, then the box of the last draw in colour 0.
void model_erase(Model& m);

} // namespace draw_shape_model
