// The draw_shape harness's model of a draw and an erase, pixel plot by pixel plot.
#include "fuzz/draw_shape_model.h"

#include <algorithm>
#include <cstring>

namespace draw_shape_model {

// Plots colour at (x, y) when that is on the model's screen.
void plot(Model& m, std::uint8_t colour, std::int64_t x, std::int64_t y) {
    if (x < 0 || y < 0 || x >= m.width || y >= m.height) {
        return;
    }
    m.pixels[static_cast<std::size_t>(y * m.width + x)] = colour;
}

// Fills the box between the two corners with colour, cut to the model's screen.
void fill(Model& m, std::uint8_t colour, std::int64_t x1, std::int64_t y1, std::int64_t x2,
          std::int64_t y2) {
    const std::int64_t left = std::max<std::int64_t>(std::min(x1, x2), 0);
    const std::int64_t right = std::min<std::int64_t>(std::max(x1, x2), m.width - 1);
    const std::int64_t top = std::max<std::int64_t>(std::min(y1, y2), 0);
    const std::int64_t bottom = std::min<std::int64_t>(std::max(y1, y2), m.height - 1);
    if (left > right) {
        return;
    }
    for (std::int64_t y = top; y <= bottom; ++y) {
        std::memset(m.pixels.data() + y * m.width + left, colour,
                    static_cast<std::size_t>(right - left + 1));
    }
}

namespace {

// The two pixels a draw of any entry with a record plots first, at the screen's corners.
void corner_plots(Model& m) {
    plot(m, 0, 639, 479);
    plot(m, 0, 0, 0);
}

// One pixel of span pixel j: at (u + j, v), or (v, u + j) when transposed. Only pixels inside
// the screen matter, so the per-pixel loop is cut to them.
struct SpanTarget {
    Model& m;
    bool transposed;
    std::int64_t u;
    std::int64_t v;

    void put(std::int64_t j, std::uint8_t colour) const {
        if (transposed) {
            plot(m, colour, v, u + j);
        } else {
            plot(m, colour, u + j, v);
        }
    }
};

} // namespace

// The span walk one pixel at a time: stops at a 0 header, at a header or position cut off by
// the end of the data, and at pixel data cut off there (after drawing the pixels present).
SpanWalk model_spans(Model& m, const std::uint8_t* data, std::size_t size, int hot_x, int hot_y,
                     bool transposed) {
    std::size_t at = 0;
    SpanWalk walk;
    const auto stop = [&](bool closed) {
        walk.closed = closed;
        walk.used = at;
        return walk;
    };
    const auto next16 = [&]() {
        const auto value = static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8U));
        at += 2;
        return static_cast<std::int16_t>(value);
    };
    while (size - at >= 2) {
        const std::int16_t header = next16();
        if (header == 0) {
            return stop(true);
        }
        if (size - at < 4) {
            return stop(false);
        }
        const std::int16_t dx = next16();
        const std::int16_t dy = next16();
        const int count = header >> 1;
        const SpanTarget target{m, transposed, wrap16(dx + hot_x), wrap16(dy + hot_y)};
        if ((header & 1) == 0) {
            for (int j = 0; j < count; ++j) {
                if (at >= size) {
                    return stop(false);
                }
                target.put(j, data[at++]);
            }
            continue;
        }
        int produced = 0;
        while (produced < count) {
            if (at >= size) {
                return stop(false);
            }
            const std::uint8_t run = data[at++];
            const int length = run >> 1U;
            if ((run & 1U) != 0) {
                if (at >= size) {
                    return stop(false);
                }
                const std::uint8_t colour = data[at++];
                for (int j = 0; j < length; ++j) {
                    target.put(produced + j, colour);
                }
            } else {
                for (int j = 0; j < length; ++j) {
                    if (at >= size) {
                        return stop(false);
                    }
                    target.put(produced + j, data[at++]);
                }
            }
            produced += length;
        }
    }
    return stop(false);
}

namespace {

// An entry with no pixels (a negative shape, or a record of offset 0): an empty box and a
// single frame.
void model_empty(Model& m) {
    m.box_width = 0;
    m.box_height = 0;
    m.last_frame = 0;
}

// A tile entry (its first four bytes are not its length): frame m.frame's 8 x 8 pixels, read
// row by row, or column by column when rotated.
void model_tile(Model& m, const ByteView& file, std::int32_t offset, std::int32_t length) {
    m.last_frame = wrap16((length >> 6) - 1);
    if (m.frame > m.last_frame) {
        m.frame = 0;
    }
    m.box_width = 8;
    m.box_height = 8;
    const std::int32_t base = wrap32(static_cast<std::int64_t>(offset) + 64 * m.frame);
    for (int r = 0; r < 8; ++r) {
        for (int i = 0; i < 8; ++i) {
            const int index = m.rotated == 1 ? 8 * i + r : 8 * r + i;
            plot(m, file.u8(static_cast<std::int64_t>(base) + index), i, r);
        }
    }
}

// Where the header of frame m.frame of the span-coded entry at offset lies: frame 0's right
// after the table of offsets, the others' where their offset in that table says.
std::int32_t frame_header(const Model& m, const ByteView& file, std::int32_t offset) {
    std::int32_t header = 0;
    if (m.frame >= 1) {
        const std::int64_t slot = static_cast<std::int64_t>(offset) + 8 + 4 * (m.frame - 1);
        header =
            wrap32(static_cast<std::int64_t>(offset) + static_cast<std::int32_t>(file.u32(slot)));
    } else {
        header = wrap32(static_cast<std::int64_t>(wrap32(static_cast<std::int64_t>(offset) + 8)) +
                        4 * std::max<std::int64_t>(m.last_frame, 0));
    }
    return header;
}

// A span-coded entry (its first four bytes are its length, first): the frame's spans drawn
// from a buffer of all frames' bytes, over the backdrop when it is on.
DrawEnd model_span_shape(Model& m, const ByteView& file, std::int32_t offset, std::int32_t first) {
    const auto offset0 = static_cast<std::int32_t>(file.u32(static_cast<std::int64_t>(offset) + 4));
    m.last_frame = wrap16(wrap32(static_cast<std::int64_t>(offset0) - 8) >> 2);
    if (m.frame > m.last_frame) {
        m.frame = 0;
    }
    const std::int32_t header = frame_header(m, file, offset);
    const auto extent_right = static_cast<std::int16_t>(file.u16(header));
    const auto extent_left =
        static_cast<std::int16_t>(file.u16(static_cast<std::int64_t>(header) + 2));
    const auto extent_up =
        static_cast<std::int16_t>(file.u16(static_cast<std::int64_t>(header) + 4));
    const auto extent_down =
        static_cast<std::int16_t>(file.u16(static_cast<std::int64_t>(header) + 6));
    const std::int16_t w = wrap16(extent_left + std::max<int>(extent_right, 0));
    const std::int16_t h = wrap16(extent_up + std::max<int>(extent_down, 0));

    // The buffer: all frames' bytes, bounded by what the file holds from the first span on.
    const std::int64_t wanted = wrap32(static_cast<std::int64_t>(first) - offset0);
    const std::int64_t start = static_cast<std::int64_t>(header) + 8;
    const auto file_size = static_cast<std::int64_t>(file.size);
    const std::int64_t remaining = start >= 0 && start < file_size ? file_size - start : 0;
    const std::int64_t bytes = std::min(wanted, remaining);
    if (bytes <= 0) {
        m.box_width = 0;
        m.box_height = 0;
        m.frame = 0;
        m.last_frame = 0;
        return DrawEnd::no_buffer;
    }
    const std::uint8_t* spans = file.data + start;
    m.spans_drawn = true;
    m.spans_start = start;
    m.spans_size = static_cast<std::size_t>(bytes);
    m.hot_x = extent_left;
    m.hot_y = extent_up;
    if (m.rotated == 1) {
        if (m.backdrop_on == 1) {
            fill(m, 255, 0, 0, h, w);
        }
        model_spans(m, spans, static_cast<std::size_t>(bytes), extent_left, extent_up, true);
        m.box_width = h;
        m.box_height = w;
    } else {
        if (m.backdrop_on == 1) {
            fill(m, 255, 0, 0, w, h);
        }
        model_spans(m, spans, static_cast<std::size_t>(bytes), extent_left, extent_up, false);
        m.box_width = w;
        m.box_height = h;
    }
    return DrawEnd::drawn;
}

} // namespace

// draw_shape at the origin (0, 0). result is its return value.
DrawEnd model_draw(Model& m, const ByteView& file, int& result) {
    result = 0;
    m.spans_drawn = false;
    if (m.shape > m.last_shape) {
        result = -1;
        return DrawEnd::drawn;
    }
    if (m.shape < 0) {
        // Drawn as an empty entry; no record is read.
        model_empty(m);
        return DrawEnd::drawn;
    }
    const std::int64_t record = 128 + 8 * static_cast<std::int64_t>(m.shape);
    const auto offset = static_cast<std::int32_t>(file.u32(record));
    const auto length = static_cast<std::int32_t>(file.u32(record + 4));
    m.entry_offset = offset;
    m.entry_length = length;
    if (offset == 0) {
        model_empty(m);
        return DrawEnd::drawn;
    }
    const auto first = static_cast<std::int32_t>(file.u32(offset));
    corner_plots(m);
    if (first != length) {
        model_tile(m, file, offset, length);
        return DrawEnd::drawn;
    }
    return model_span_shape(m, file, offset, first);
}

// erase_shape at the origin: the corners, then the box of the last draw in colour 0.
void model_erase(Model& m) {
    corner_plots(m);
    fill(m, 0, 0, 0, m.box_width, m.box_height);
}

} // namespace draw_shape_model
