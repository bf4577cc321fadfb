// The plain model the canvas equivalence tests check against: a canvas beside its model,
// written pixel by pixel by one clipped plot each, and a span list decoder that plots every
// pixel straight from the format.
#pragma once

#include <cstdint>
#include <vector>

#include "framebuffer/framebuffer.h"
#include "tests/raster/canvas_reference.h"

namespace canvas_model {

// What the canvas and its model hold before any write: pixels, and text marks.
constexpr std::uint8_t UNTOUCHED = 0xEE;
constexpr std::uint8_t MARKED = 0x77;

// A canvas with a pitch wider than its width (the bytes past the width must stay as they
// are) and a text mask, and beside it the model: the same bytes written pixel by pixel.
struct Pair {
    int width;
    int height;
    int pitch;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> mask;
    std::vector<std::uint8_t> model_pixels;
    std::vector<std::uint8_t> model_mask;
    Canvas canvas;
    Canvas model;

    Pair(int w, int h, int extra)
        : width(w), height(h), pitch(w + extra),
          pixels(static_cast<std::size_t>(pitch * h), UNTOUCHED),
          mask(static_cast<std::size_t>(pitch * h), MARKED), model_pixels(pixels),
          model_mask(mask), canvas{pixels.data(), mask.data(), pitch, w, h, false},
          model{model_pixels.data(), model_mask.data(), pitch, w, h, false} {}
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;

    void model_plot(std::uint8_t colour, std::int64_t x, std::int64_t y) {
        reference_plot(model, colour, x, y);
    }
    [[nodiscard]] bool same() const { return pixels == model_pixels && mask == model_mask; }
};

// Colours that differ from pixel to pixel, so that a shifted copy shows.
std::vector<std::uint8_t> colours_for(int count, int seed);

// Lengths around the sizes where the copies change method, and longer than the canvas.
inline constexpr int LENGTHS[] = {0,  1,  2,  3,  4,  5,   7,   8,   9,   15,  16,  17, 31,
                                  32, 33, 63, 64, 65, 127, 128, 255, 256, 257, 300, 700};

// The model decoder, straight from the format: every pixel one clipped plot. Stops where the
// data ends, drawing what there is.
void model_decode(Pair& p, const std::vector<std::uint8_t>& d, int x0, int y0, int hot_x, int hot_y,
                  bool transposed);

} // namespace canvas_model
