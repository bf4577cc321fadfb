/*
 * Packs canvases with hot spots into span-coded entries and 8 x 8 tiles into tile entries, leaving
 * the byte layout to the shape encoder.
 */
#include "writer/demo/entries.h"

#include <utility>

namespace demo {

std::vector<std::uint8_t> span_entry(const std::vector<Pic>& pics, Coding coding) {
    std::vector<Frame> frames;
    frames.reserve(pics.size());
    for (const Pic& pic : pics) {
        Frame frame = frame_from_image(pic.canvas.w, pic.canvas.h, pic.canvas.px.data(), pic.hot_x,
                                       pic.hot_y, CLEAR, coding == Coding::runs);
        if (coding == Coding::mixed) {
            // Mixed frames are built with the run flag off, so just the odd spans, counted over
            // the whole frame, need switching.
            for (std::size_t i = 0; i < frame.spans.size(); ++i) {
                frame.spans[i].run_coded = (i % 2) == 1;
            }
        }
        frames.push_back(std::move(frame));
    }
    return encode_span_shape(frames);
}

Pic centred(Canvas c) {
    // The size has to be read before the canvas is moved from.
    const int hx = c.w / 2;
    const int hy = c.h / 2;
    return {std::move(c), hx, hy};
}

std::vector<std::uint8_t> tile_entry(std::vector<Tile> tiles) {
    std::vector<std::uint8_t> entry = encode_tile_shape(tiles);
    while (entry.empty() && !tiles.empty()) {
        tiles[0][0] = static_cast<std::uint8_t>(tiles[0][0] ^ 1u);
        entry = encode_tile_shape(tiles);
    }
    return entry;
}

} // namespace demo
