/*
 * Turns images and tiles into the bytes of a shape entry. For span-coded shapes, frame_from_image
 * cuts an image into spans, encode_frame writes one frame's bytes, and encode_span_shape_from puts
 * the length and offset table in front of the finished frames; encode_span_shape chains the last
 * two. Tiles take a separate path through encode_tile_shape, which only joins them and checks how
 * the result would be read. Failure is reported as an empty result, and no state is kept between
 * calls.
 */
#include "writer/shape_encoder.h"

#include <limits>
#include <utility>

#include "formats/shape.h"
#include "writer/flx_writer.h"

// Works greedily from left to right. For the colours 5 5 5 7 8 the output is 7, 5 (repeat run, 3
// << 1 | 1) and then 4, 7, 8 (literal run, 2 << 1).
std::vector<std::uint8_t> encode_runs(const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> out;
    const std::size_t n = pixels.size();
    // Length of the stretch of equal colours starting at i, at most one run long.
    auto repeat_at = [&](std::size_t i) {
        std::size_t r = 1;
        while (i + r < n && r < static_cast<std::size_t>(MAX_RUN_PIXELS) &&
               pixels[i + r] == pixels[i]) {
            ++r;
        }
        return r;
    };
    std::size_t i = 0;
    while (i < n) {
        const std::size_t r = repeat_at(i);
        if (r >= static_cast<std::size_t>(MIN_REPEAT_RUN)) {
            // repeat_at stops at MAX_RUN_PIXELS, so the shifted length and its flag still fit one
            // byte.
            out.push_back(static_cast<std::uint8_t>((r << 1) | 1u));
            out.push_back(pixels[i]);
            i += r;
            continue;
        }
        // Literal run: up to the next stretch worth a repeat run, at most 127 colours.
        std::size_t end = i + r;
        // Stretches too short for a repeat run are taken whole, so end moves by one or two colours
        // at a time and can pass the limit by one.
        while (end < n && end - i < static_cast<std::size_t>(MAX_RUN_PIXELS)) {
            const std::size_t next = repeat_at(end);
            if (next >= static_cast<std::size_t>(MIN_REPEAT_RUN)) {
                break;
            }
            end += next;
        }
        // With 126 literals gathered, a pair brings the run to 128. It is cut to 127 and the
        // pair's second colour starts the next run.
        if (end - i > static_cast<std::size_t>(MAX_RUN_PIXELS)) {
            end = i + static_cast<std::size_t>(MAX_RUN_PIXELS);
        }
        out.push_back(static_cast<std::uint8_t>((end - i) << 1));
        out.insert(out.end(), pixels.begin() + static_cast<std::ptrdiff_t>(i),
                   pixels.begin() + static_cast<std::ptrdiff_t>(end));
        i = end;
    }
    return out;
}

namespace {
// The pixel data of a span as its run_coded flag says: encode_runs, or the pixels as they are.
bool encode_span_as_flagged(const Span& span, std::vector<std::uint8_t>& out) {
    if (span.run_coded) {
        const std::vector<std::uint8_t> runs = encode_runs(span.pixels);
        out.insert(out.end(), runs.begin(), runs.end());
    } else {
        out.insert(out.end(), span.pixels.begin(), span.pixels.end());
    }
    return span.run_coded;
}
} // namespace

std::vector<std::uint8_t> encode_frame(const Frame& frame, SpanDataEncoder data) {
    if (data == nullptr) {
        data = encode_span_as_flagged;
    }
    std::vector<std::uint8_t> out;
    put_u16(out, static_cast<std::uint16_t>(frame.extent_right));
    put_u16(out, static_cast<std::uint16_t>(frame.extent_left));
    put_u16(out, static_cast<std::uint16_t>(frame.extent_up));
    put_u16(out, static_cast<std::uint16_t>(frame.extent_down));
    for (const Span& span : frame.spans) {
        if (span.pixels.empty()) {
            continue;
        }
        // One oversized span gives up the whole frame. Empty is a clear failure mark, because even
        // a frame without spans has ten bytes: four extents and the closing header.
        if (span.pixels.size() > static_cast<std::size_t>(MAX_SPAN_PIXELS)) {
            return {};
        }
        const auto count = static_cast<std::uint16_t>(span.pixels.size());
        // Kept as an index, since appending the pixel data may reallocate out and would invalidate
        // a pointer or iterator.
        const std::size_t header = out.size();
        // The header counts pixels, not stored bytes, for run-coded spans too. The shift leaves
        // bit 0 clear until data reports which coding it used.
        put_u16(out, static_cast<std::uint16_t>(count << 1));
        put_u16(out, static_cast<std::uint16_t>(span.dx));
        put_u16(out, static_cast<std::uint16_t>(span.dy));
        if (data(span, out)) {
            out[header] |= 1U; // the run flag, bit 0 of the header's low byte
        }
    }
    put_u16(out, 0);
    return out;
}

std::vector<std::uint8_t> encode_span_shape(const std::vector<Frame>& frames) {
    std::vector<std::vector<std::uint8_t>> encoded;
    encoded.reserve(frames.size());
    for (const Frame& frame : frames) {
        encoded.push_back(encode_frame(frame));
        if (encoded.back().empty()) {
            return {};
        }
    }
    return encode_span_shape_from(encoded);
}

std::vector<std::uint8_t>
encode_span_shape_from(const std::vector<std::vector<std::uint8_t>>& encoded) {
    if (encoded.empty()) {
        return {};
    }
    constexpr auto limit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    // Keeps the length field and table within limit, so that limit - total below can't wrap.
    if (encoded.size() > (limit - 4) / 4) {
        return {};
    }
    std::size_t total = 4 + 4 * encoded.size();
    for (const auto& bytes : encoded) {
        // Compares against the room left instead of adding first, so total never passes limit.
        if (bytes.empty() || bytes.size() > limit - total) {
            return {};
        }
        total += bytes.size();
    }
    std::vector<std::uint8_t> out;
    out.reserve(total);
    put_u32(out, static_cast<std::uint32_t>(total));
    // Frame 0 starts right after the table. Two frames of 10 and 18 bytes get the offsets 12 and
    // 22, and the total is 40.
    std::size_t offset = 4 + 4 * encoded.size();
    for (const auto& bytes : encoded) {
        put_u32(out, static_cast<std::uint32_t>(offset));
        offset += bytes.size();
    }
    for (const auto& bytes : encoded) {
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

static bool fits_i16(long long v) {
    return v >= std::numeric_limits<std::int16_t>::min() &&
           v <= std::numeric_limits<std::int16_t>::max();
}

Frame frame_from_image(int width, int height, const std::uint8_t* pixels, int hot_x, int hot_y,
                       int transparent, bool run_coded, const std::uint8_t* covered) {
    if (width < 0 || height < 0 || (pixels == nullptr && width > 0 && height > 0)) {
        return {};
    }
    // Widened before any subtraction, so that extreme int arguments can't overflow in the range
    // checks.
    const long long w = width;
    const long long h = height;
    // Every extent, and dx and dy of every pixel (from -hot to size - 1 - hot), must fit int16.
    if (!fits_i16(hot_x) || !fits_i16(hot_y) || !fits_i16(w - hot_x) || !fits_i16(h - hot_y) ||
        !fits_i16(-static_cast<long long>(hot_x)) || !fits_i16(-static_cast<long long>(hot_y))) {
        // A hot_x of -32768 fits int16 itself but ends here, because column 0 would need a dx of
        // 32768.
        return {};
    }
    Frame frame;
    frame.extent_left = static_cast<std::int16_t>(hot_x);
    frame.extent_right = static_cast<std::int16_t>(w - hot_x);
    frame.extent_up = static_cast<std::int16_t>(hot_y);
    frame.extent_down = static_cast<std::int16_t>(h - hot_y);
    for (int y = 0; y < height; ++y) {
        const std::size_t row_start = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        const std::uint8_t* row = pixels + row_start;
        // A coverage mask, when given, replaces the colour test entirely. Otherwise the colour is
        // compared as an int, so a transparent value of -1 matches no pixel.
        const auto hole = [&](int x) {
            return covered != nullptr ? covered[row_start + static_cast<std::size_t>(x)] == 0
                                      : row[x] == transparent;
        };
        int x = 0;
        while (x < width) {
            if (hole(x)) {
                ++x;
                continue;
            }
            Span span;
            span.dx = static_cast<std::int16_t>(x - hot_x);
            span.dy = static_cast<std::int16_t>(y - hot_y);
            span.run_coded = run_coded;
            const int start = x;
            // The pixel at start is no hole, so each span gets at least one pixel. A stretch cut
            // at the limit goes on as a new span in the same row. With transparent 0 and hot_x 2,
            // the row 0 0 7 7 0 9 gives 7 7 at dx 0 and 9 at dx 3.
            while (x < width && !hole(x) && x - start < MAX_SPAN_PIXELS) {
                ++x;
            }
            span.pixels.assign(row + start, row + x);
            frame.spans.push_back(std::move(span));
        }
    }
    return frame;
}

bool reads_as_span_coded(const std::vector<std::uint8_t>& entry) {
    // The size test must come first, as it keeps le_u32 from reading past a shorter entry.
    return entry.size() >= 4 &&
           shape_kind_of(le_u32(entry.data()), static_cast<std::int32_t>(entry.size())) ==
               ShapeKind::span_coded;
}

std::vector<std::uint8_t> encode_tile_shape(const std::vector<Tile>& tiles) {
    std::vector<std::uint8_t> out;
    out.reserve(tiles.size() * 64);
    for (const Tile& tile : tiles) {
        out.insert(out.end(), tile.begin(), tile.end());
    }
    // A single tile whose first four bytes are 64, 0, 0, 0 is refused: they read as 64, which is
    // also the entry's length.
    if (out.empty() || reads_as_span_coded(out)) {
        return {};
    }
    return out;
}
