#include "data/shape_draw.h"

#include <algorithm>
#include <memory>
#include <new>

#include "data/flx.h"
#include "data/span_decoder.h"
#include "screen/framebuffer.h"
#include "screen/platform.h"
#include "viewer/state.h"

namespace {

// Entry-relative positions are 32-bit values that wrap, as the file's fields are.
std::int32_t add32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
// a - b with the same wrap; negating b first would overflow for the lowest value.
std::int32_t sub32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

void empty_box() {
    viewer.box_width = 0;
    viewer.box_height = 0;
    viewer.last_frame = 0;
}

// The two corner plots of colour 0 before every draw and erase; in 320 x 200 the first one
// lies outside the screen and is dropped.
void corner_plots() {
    gfx_plot(PIXEL_SET, 0, 639, 479);
    gfx_plot(PIXEL_SET, 0, 0, 0);
}

void draw_tile_frame(int x0, int y0) {
    viewer.last_frame = to_i16((viewer.entry_length >> 6) - 1);
    if (viewer.frame > viewer.last_frame) {
        viewer.frame = 0;
    }
    viewer.box_width = TILE_SIZE;
    viewer.box_height = TILE_SIZE;
    std::uint8_t tile[TILE_BYTES];
    archive_seek(viewer.shape_file, add32(viewer.entry_offset, TILE_BYTES * viewer.frame));
    archive_read(viewer.shape_file, tile, sizeof tile);
    decode_tile(tile, x0, y0, viewer.rotated == 1, screen_canvas());
}

void report_no_buffer() {
    move_cursor(0, 0);
    con_write("Couldn't allocate memory for compressed bitmap.\n");
    con_wait_key();
    move_cursor(0, 0);
    blank_line();
    viewer.box_width = 0;
    viewer.box_height = 0;
    viewer.frame = 0;
    viewer.last_frame = 0;
}

// What a span-coded frame is drawn with, once its bytes are at hand.
struct SpanFrame {
    int x0;
    int y0;
    std::int16_t hot_x; // extent_left
    std::int16_t hot_y; // extent_up
    std::int16_t width;
    std::int16_t height;
};

// Backdrop and spans of the frame from its bytes (the frame's first span header on).
void paint_span_frame(const std::uint8_t* bytes, std::size_t count, void* context) {
    const SpanFrame& f = *static_cast<const SpanFrame*>(context);
    if (viewer.rotated == 1) {
        if (viewer.backdrop_on == 1) {
            gfx_fill_box(PIXEL_SET, 255, f.y0, f.x0, f.y0 + f.height, f.x0 + f.width);
        }
        draw_spans_transposed(bytes, count, f.x0, f.y0, f.hot_x, f.hot_y);
    } else {
        if (viewer.backdrop_on == 1) {
            gfx_fill_box(PIXEL_SET, 255, f.x0, f.y0, f.x0 + f.width, f.y0 + f.height);
        }
        draw_spans(bytes, count, f.x0, f.y0, f.hot_x, f.hot_y);
    }
}

std::int16_t i16_at(const std::uint8_t* b) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[0] | (b[1] << 8U)));
}

void draw_span_frame(std::int32_t total_length, int x0, int y0) {
    ArchiveFile* file = viewer.shape_file;
    const auto offset0 = static_cast<std::int32_t>(read_u32(file));
    viewer.last_frame = to_i16(add32(offset0, -8) >> 2);
    if (viewer.frame > viewer.last_frame) {
        viewer.frame = 0;
    }
    if (viewer.frame >= 1) {
        // The table of frame offsets starts here; the frame's own is its entry frame - 1.
        archive_seek(file, archive_tell(file) + 4 * static_cast<std::int64_t>(viewer.frame - 1));
        const auto frame_offset = static_cast<std::int32_t>(read_u32(file));
        archive_seek(file, add32(viewer.entry_offset, frame_offset));
    } else {
        // Frame 0 starts where the table of frame offsets ends. A negative frame selects no
        // offset of its own and is read from the same place.
        const std::int32_t table = 4 * std::max<std::int32_t>(viewer.last_frame, 0);
        archive_seek(file, add32(add32(viewer.entry_offset, 8), table));
    }

    std::uint8_t header[8];
    archive_read(file, header, sizeof header);
    const std::int16_t extent_right = i16_at(header);
    const std::int16_t extent_left = i16_at(header + 2);
    const std::int16_t extent_up = i16_at(header + 4);
    const std::int16_t extent_down = i16_at(header + 6);
    SpanFrame frame{x0,
                    y0,
                    extent_left,
                    extent_up,
                    to_i16(extent_left + std::max<int>(extent_right, 0)),
                    to_i16(extent_up + std::max<int>(extent_down, 0))};

    // The frame's bytes: all frames' worth from here on, but never more than the file still
    // has, so that a damaged length field can't make the viewer allocate without bound. They
    // are drawn in place from the mapped file when it can be (the walk stops at the frame's
    // closing header, so the bytes past it are never touched), else read into a buffer.
    const std::int64_t wanted = sub32(total_length, offset0);
    const std::int64_t start = archive_tell(file);
    if (wanted <= 0 || !archive_lend(file, wanted, paint_span_frame, &frame)) {
        archive_seek(file, start);
        const std::int64_t size = std::min(wanted, archive_remaining(file));
        std::unique_ptr<std::uint8_t[]> buffer;
        if (size > 0) {
            buffer.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]);
        }
        if (!buffer) {
            report_no_buffer();
            return;
        }
        const auto bytes = static_cast<std::size_t>(size);
        archive_read(file, buffer.get(), bytes);
        paint_span_frame(buffer.get(), bytes, &frame);
    }
    if (viewer.rotated == 1) {
        viewer.box_width = frame.height;
        viewer.box_height = frame.width;
    } else {
        viewer.box_width = frame.width;
        viewer.box_height = frame.height;
    }
}

} // namespace

int draw_shape(int x0, int y0) {
    if (viewer.shape > viewer.last_shape) {
        return -1;
    }
    // A negative shape would name a record inside the header: it draws as an empty entry.
    if (viewer.shape < 0) {
        empty_box();
        return 0;
    }
    const EntryRecord record = flx_entry_record(viewer.shape_file, viewer.shape);
    viewer.entry_offset = record.offset;
    viewer.entry_length = record.length;
    if (record.offset == 0) {
        empty_box();
        return 0;
    }
    archive_seek(viewer.shape_file, record.offset);
    const auto first = static_cast<std::int32_t>(read_u32(viewer.shape_file));
    corner_plots();
    if (first != record.length) {
        draw_tile_frame(x0, y0);
    } else {
        draw_span_frame(first, x0, y0);
    }
    return 0;
}

void erase_shape(int x0, int y0) {
    corner_plots();
    gfx_fill_box(PIXEL_SET, 0, x0, y0, x0 + viewer.box_width, y0 + viewer.box_height);
}
