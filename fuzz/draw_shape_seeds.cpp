// The draw_shape harness's seeds: every kind of shape drawn each way, the demo sample, the
// damaged archives, transposed frames for the decoder's stage and its column writes, and the
// screen as 32-bit pixels at each scale.
#include <cstddef>
#include <vector>

#include "formats/shape.h"
#include "fuzz/fuzz_inputs.h"
#include "fuzz/seeds.h"
#include "writer/flx_writer.h"
#include "writer/shape_encoder.h"

namespace fuzz_seeds {

namespace {

using namespace fuzz_input;

// Shapes, frames, rotation and backdrop chosen over the mixed archive, then a draw with the
// box fields far off.
void choice_seeds(Writer& out, const Bytes& mixed) {
    struct Choice {
        std::uint8_t flags;
        std::int16_t shape;
        std::int16_t frame;
    };
    const Choice choices[] = {
        {0, 0, 0},
        {DRAW_ROTATED, 0, 1},
        {DRAW_BACKDROP, 0, 2},
        {3, 0, 5},
        {0, 1, 2},
        {1, 1, 0},
        {0, 2, 0},
        {0, 3, 0},
        {3, 3, 0},
        {0, 4, 0},
        {0, 4, -1},
        {2, 5, 0},
        {0, -1, 0},
        {0, 6, 0},
        {1, 32767, 0},
    };
    for (const Choice& c : choices) {
        out.put(draw_shape_input(c.flags, c.shape, c.frame, 0, 0, mixed));
    }
    out.put(draw_shape_input(DRAW_BACKDROP, 0, 1, -5, 300, mixed));
}

// The first frames of the demo sample, then every damaged archive.
void sample_and_damaged_seeds(Writer& out) {
    const Bytes demo = demo_sample_archive();
    for (std::int16_t shape = 0; shape < 3; ++shape) {
        out.put(draw_shape_input(static_cast<std::uint8_t>(shape), shape, 1, 0, 0, demo));
    }
    std::int16_t shape = 0;
    for (const Bytes& damaged : damaged_archives()) {
        out.put(draw_shape_input(0, shape, 1, 0, 0, damaged));
        shape = static_cast<std::int16_t>(1 - shape);
    }
}

// A transposed frame whose run-coded spans come close to filling the decoder's stage
// before it is handed on: two spans of the longest length and two short ones, all repeat
// runs. Random mutations make about two pixels a byte, far from that size on their own,
// so without this seed a fault in the stage's bound would go unnoticed.
void stage_filling_seed(Writer& out) {
    Frame full;
    full.extent_right = 10;
    full.extent_down = 10;
    for (int i = 0; i < 4; ++i) {
        Span span;
        span.dy = static_cast<std::int16_t>(i);
        span.run_coded = true;
        span.pixels.assign(static_cast<std::size_t>(i < 2 ? MAX_SPAN_PIXELS : 100),
                           static_cast<std::uint8_t>(7 + i));
        full.spans.push_back(span);
    }
    out.put(draw_shape_input(DRAW_ROTATED, 0, 0, 0, 0, flx_build({encode_span_shape({full})})));
}

// Transposed frames wide and tall enough for the column writes in groups of sixteen: a
// solid block of 20 x 130 (more spans than one batch holds), two bars side by side (every
// row two spans, so every column of the transposed frame two writes; the first bar too
// narrow for a group of its own), and a slanted band
// (columns starting at different rows, with a long stretch in common).
void column_write_seeds(Writer& out) {
    std::vector<std::uint8_t> block(20 * 130);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<std::uint8_t>(1 + (i * 7) % 250);
    }
    std::vector<std::uint8_t> bars(40 * 40);
    std::vector<std::uint8_t> band(60 * 40);
    for (std::size_t y = 0; y < 40; ++y) {
        for (std::size_t x = 0; x < 40; ++x) {
            const bool on_bar = x < 8 || x >= 22;
            bars[y * 40 + x] = on_bar ? static_cast<std::uint8_t>(1 + (x + 3 * y) % 200) : 0;
        }
        for (std::size_t x = 0; x < 60; ++x) {
            const bool on_band = x >= y / 2 && x < y / 2 + 40;
            band[y * 60 + x] = on_band ? static_cast<std::uint8_t>(1 + (x * 5 + y) % 200) : 0;
        }
    }
    const Bytes big =
        flx_build({encode_span_shape({frame_from_image(20, 130, block.data(), 0, 0, 0, false)}),
                   encode_span_shape({frame_from_image(40, 40, bars.data(), 0, 0, 0, false)}),
                   encode_span_shape({frame_from_image(60, 40, band.data(), 0, 0, 0, false)})},
                  "morvel fuzz seed, large frames");
    for (std::int16_t shape = 0; shape < 3; ++shape) {
        out.put(draw_shape_input(DRAW_ROTATED, shape, 0, 0, 0, big));
    }
}

// The screen as 32-bit pixels at each scale, the glyphs painted before it cut by each edge
// of the screen (their cell from the box fields: x = width % (screen width + 16) - 8,
// likewise y) and once whole.
void argb_seeds(Writer& out, const Bytes& mixed) {
    struct Argb {
        std::int16_t shape;
        std::int16_t box_width;
        std::int16_t box_height;
    };
    const Argb argb[] = {{0, 3, 2}, {1, 333, 100}, {2, 100, 204}, {0, 60, 60}};
    for (std::uint8_t scale = 0; scale < 4; ++scale) {
        const Argb& a = argb[scale];
        const auto flags = static_cast<std::uint8_t>(DRAW_ARGB | scale * DRAW_ARGB_SCALE);
        out.put(draw_shape_input(flags, a.shape, 0, a.box_width, a.box_height, mixed));
    }
}

} // namespace

// Every draw_shape seed, in the order the corpus numbers them.
void draw_shape_seeds(Writer& out) {
    const Bytes mixed = mixed_archive();
    choice_seeds(out, mixed);
    sample_and_damaged_seeds(out);
    stage_filling_seed(out);
    column_write_seeds(out);
    argb_seeds(out, mixed);
}

} // namespace fuzz_seeds
