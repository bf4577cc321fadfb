// A rectangle of 8-bit pixels and every write to it. Shape decoding writes through a Canvas,
// so the same code draws into the screen or into an image.
#pragma once

#include <cstdint>

// Where a canvas's marks can be, for a canvas whose marks are few (the screen's text marks):
// on row y only in columns lo[y] to hi[y] - 1 (none when lo[y] >= hi[y]), and only on rows
// top to bottom - 1. Writes clear marks only there, shrink the bounds when they reach past
// one of a row's ends, and tell cleared of each stretch they clear. The bounds may be wider
// than the marks, never narrower.
struct CanvasMarkRows {
    std::int16_t* lo = nullptr;
    std::int16_t* hi = nullptr;
    int top = 0;
    int bottom = 0;
    // Rows y_begin to y_end - 1, columns x_begin to x_end - 1 lost their marks.
    void (*cleared)(int y_begin, int y_end, int x_begin, int x_end) = nullptr;
};

// A rectangle of 8-bit pixels. Writes outside 0..width-1, 0..height-1 are dropped, whole
// spans at a time. marks, when present, is a plane beside the pixels, one byte each, that
// every write clears to MARK_NONE under the pixels it sets: the screen keeps where text is
// there, an image whose marks start set learns which pixels no write covered. mark_rows, when
// present, bounds where marks can be (see CanvasMarkRows).
struct Canvas {
    std::uint8_t* pixels = nullptr;
    std::uint8_t* marks = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    bool dirty = false;
    CanvasMarkRows* mark_rows = nullptr;
};

// The mark every write leaves under the pixels it sets.
constexpr std::uint8_t MARK_NONE = 0;

// Exactly the pixels that one clipped plot per pixel would set, written a span at a time.
void canvas_plot(Canvas& canvas, std::uint8_t colour, int x, int y);
void canvas_row(Canvas& canvas, const std::uint8_t* colours, int count, int x, int y);
void canvas_column(Canvas& canvas, const std::uint8_t* colours, int count, int x, int y);
void canvas_fill_row(Canvas& canvas, std::uint8_t colour, int count, int x, int y);
void canvas_fill_column(Canvas& canvas, std::uint8_t colour, int count, int x, int y);
// One write of a batch: count pixels from (x, y) on, along a row or down a column, taking
// their colours from colours, or all of them colour when colours is null.
struct CanvasWrite {
    const std::uint8_t* colours;
    int x;
    int y;
    int count;
    std::uint8_t colour;
};
// The writes in order, each exactly as one canvas_row / canvas_fill_row call would make it
// (canvas_column / canvas_fill_column when columns is true), for decoders that make many.
void canvas_write_batch(Canvas& canvas, const CanvasWrite* writes, int n, bool columns);
// Both corners included, either order.
void canvas_fill_box(Canvas& canvas, std::uint8_t colour, int x1, int y1, int x2, int y2);
