// The plain loops that the tuned canvas writes (raster/canvas_kernels.h behind
// raster/canvas.h) must agree with: one clipped plot per pixel, each clearing the
// pixel's text mark. Never used to draw; the equivalence tests compare the canvas with them.
#pragma once

#include <cstdint>

#include "raster/canvas.h"

// Sets pixel (x, y) to colour and clears its text mark; a pixel outside the canvas is dropped.
// Coordinates are 64-bit so that a span's end never wraps.
void reference_plot(Canvas& canvas, std::uint8_t colour, std::int64_t x, std::int64_t y);

// count pixels from (x, y) on, along a row or (column) down a column, one reference_plot each;
// their colours from colours, or all colour when colours is null. A count of 0 or less plots
// nothing.
void reference_span(Canvas& canvas, const std::uint8_t* colours, std::uint8_t colour, int count,
                    std::int64_t x, std::int64_t y, bool column);
