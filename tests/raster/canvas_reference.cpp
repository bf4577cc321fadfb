/*
 * Writes spans pixel by pixel through one bounds-checked store, so clipping needs no span
 * arithmetic.
 */
#include "tests/raster/canvas_reference.h"

void reference_plot(Canvas& canvas, std::uint8_t colour, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) {
        return;
    }
    // Rows lie pitch apart, not width: with pitch 100, pixel (3, 2) is at 203, in marks too.
    const std::int64_t at = y * canvas.pitch + x;
    canvas.pixels[at] = colour;
    if (canvas.marks != nullptr) {
        canvas.marks[at] = MARK_NONE;
    }
    // Set even if the pixel already held colour; a clipped plot leaves it alone.
    canvas.dirty = true;
}

void reference_span(Canvas& canvas, const std::uint8_t* colours, std::uint8_t colour, int count,
                    std::int64_t x, std::int64_t y, bool column) {
    for (int j = 0; j < count; ++j) {
        const std::uint8_t c = colours != nullptr ? colours[j] : colour;
        reference_plot(canvas, c, column ? x : x + j, column ? y + j : y);
    }
}
