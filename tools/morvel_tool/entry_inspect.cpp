#include "tools/morvel_tool/entry_inspect.h"

#include <algorithm>

#include "formats/span_decoder.h"
#include "raster/canvas.h"

namespace {

// The mark of a pixel no write has covered yet, in a frame image's uncovered_mask.
constexpr std::uint8_t UNCOVERED = 1;

} // namespace

RenderResult render_frame(const std::vector<std::uint8_t>& bytes, const EntryInfo& entry,
                          const FrameInfo& frame, bool transposed, FrameImage& image) {
    image.width = 0;
    image.height = 0;
    image.hot_x = 0;
    image.hot_y = 0;
    image.uncovered = 0;
    image.pixels.clear();
    image.uncovered_mask.clear();
    if (frame.damaged || !frame.header_read ||
        (entry.kind != EntryKind::span_coded && entry.kind != EntryKind::tile) ||
        entry.length < 0 || bytes.size() != static_cast<std::size_t>(entry.length) ||
        frame.data_offset + (entry.kind == EntryKind::tile ? TILE_BYTES : 0) > bytes.size() ||
        frame.data_offset + frame.data_size > bytes.size()) {
        return RenderResult::damaged;
    }
    if (frame.width <= 0 || frame.height <= 0) {
        return RenderResult::no_pixels;
    }
    image.width = transposed ? frame.height : frame.width;
    image.height = transposed ? frame.width : frame.height;
    image.hot_x = transposed ? frame.hot_y : frame.hot_x;
    image.hot_y = transposed ? frame.hot_x : frame.hot_y;
    const auto count =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    image.pixels.assign(count, 0);
    // Every canvas write clears the mark of the pixels it sets: started all marked, the marks
    // left afterwards are exactly the pixels that no span or tile pixel covered.
    image.uncovered_mask.assign(count, UNCOVERED);
    Canvas canvas;
    canvas.pixels = image.pixels.data();
    canvas.marks = image.uncovered_mask.data();
    canvas.pitch = image.width;
    canvas.width = image.width;
    canvas.height = image.height;

    const std::uint8_t* data = bytes.data() + frame.data_offset;
    if (entry.kind == EntryKind::tile) {
        decode_tile(data, 0, 0, transposed, canvas);
    } else if (!decode_spans(data, frame.data_size, 0, 0, frame.hot_x, frame.hot_y, transposed,
                             canvas)
                    .closed) {
        return RenderResult::damaged;
    }

    // Branch-free, so that the compiler can vectorise it.
    const std::uint8_t* mask = image.uncovered_mask.data();
    std::size_t open = 0;
    for (std::size_t i = 0; i < count; ++i) {
        open += mask[i] != MARK_NONE ? 1 : 0;
    }
    image.uncovered = static_cast<std::int64_t>(open);
    return RenderResult::drawn;
}

int free_colour_index(const FrameImage& image) {
    const std::uint8_t* pixels = image.pixels.data();
    const std::uint8_t* mask = image.uncovered_mask.data();
    const std::size_t count = std::min(image.pixels.size(), image.uncovered_mask.size());
    // The common case first, in one vectorisable pass: no covered pixel has colour 255.
    unsigned hits = 0;
    for (std::size_t i = 0; i < count; ++i) {
        hits |=
            static_cast<unsigned>(pixels[i] == 255U) & static_cast<unsigned>(mask[i] == MARK_NONE);
    }
    if (hits == 0) {
        return 255;
    }
    // Stores only, no read-modify-write: uncovered pixels all land in the extra slot 256.
    std::uint8_t used[257] = {};
    for (std::size_t i = 0; i < count; ++i) {
        used[mask[i] != MARK_NONE ? 256U : pixels[i]] = 1;
    }
    for (int c = 255; c >= 0; --c) {
        if (used[c] == 0) {
            return c;
        }
    }
    return -1;
}

void fill_uncovered(FrameImage& image, std::uint8_t c) {
    std::uint8_t* pixels = image.pixels.data();
    const std::uint8_t* mask = image.uncovered_mask.data();
    const std::size_t count = image.pixels.size();
    for (std::size_t i = 0; i < count; ++i) {
        pixels[i] = mask[i] != MARK_NONE ? c : pixels[i];
    }
}
