#include "data/shape_draw.h"

#include <algorithm>
#include <memory>
#include <new>

#include "formats/flx_file.h"
#include "formats/shape_entry.h"
#include "formats/span_decoder.h"
#include "screen/framebuffer.h"
#include "screen/platform.h"
#include "viewer/state.h"

namespace {

// Holds the shape file for one draw: the draw's small reads share one read of the file, and
// nothing it read is kept once it is over.
class HeldFile {
  public:
    explicit HeldFile(ArchiveFile* file) : file_(file) { archive_hold(file_); }
    ~HeldFile() { archive_release(file_); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

  private:
    ArchiveFile* file_;
};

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
    viewer.last_frame = to_i16(tile_count(viewer.entry_length) - 1);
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

// Backdrop and spans of the frame from its count bytes (the frame's first span header on).
// True when the span list closed within them.
bool paint_span_frame(const std::uint8_t* bytes, std::size_t count, const SpanFrame& f) {
    if (viewer.rotated == 1) {
        if (viewer.backdrop_on == 1) {
            gfx_fill_box(PIXEL_SET, 255, f.y0, f.x0, f.y0 + f.height, f.x0 + f.width);
        }
        return draw_spans_transposed(bytes, count, f.x0, f.y0, f.hot_x, f.hot_y);
    }
    if (viewer.backdrop_on == 1) {
        gfx_fill_box(PIXEL_SET, 255, f.x0, f.y0, f.x0 + f.width, f.y0 + f.height);
    }
    return draw_spans(bytes, count, f.x0, f.y0, f.hot_x, f.hot_y);
}

// How many of a frame's bytes to read first: what a frame of its box takes when its rows hold
// a few spans each, and a little more. The bytes past the frame's closing header are read
// only when its span list runs on beyond these.
std::int64_t likely_frame_bytes(const SpanFrame& f) {
    constexpr std::int64_t SPAN_HEADERS_PER_ROW = 3;
    constexpr std::int64_t SLACK = 256;
    const std::int64_t width = std::max<std::int64_t>(f.width, 0);
    const std::int64_t height = std::max<std::int64_t>(f.height, 0);
    return width * height + 6 * SPAN_HEADERS_PER_ROW * height + SLACK;
}

// Moves to frame viewer.frame of the span-coded entry whose frame 0 offset was just read.
void seek_span_frame(ArchiveFile* file) {
    if (viewer.frame >= 1) {
        // The table of frame offsets starts here; the frame's own is its entry frame - 1.
        archive_seek(file,
                     archive_tell(file) + span_offset_position(viewer.frame) - SPAN_TABLE_START);
        const auto frame_offset = static_cast<std::int32_t>(read_u32(file));
        archive_seek(file, add32(viewer.entry_offset, frame_offset));
    } else {
        // Frame 0 starts where the table of frame offsets ends. A negative frame selects no
        // offset of its own and is read from the same place.
        archive_seek(file, add32(viewer.entry_offset, span_frame0_position(viewer.last_frame)));
    }
}

void draw_span_frame(std::int32_t total_length, int x0, int y0) {
    ArchiveFile* file = viewer.shape_file;
    const auto offset0 = static_cast<std::int32_t>(read_u32(file));
    viewer.last_frame = to_i16(span_last_frame(offset0));
    if (viewer.frame > viewer.last_frame) {
        viewer.frame = 0;
    }
    seek_span_frame(file);

    std::uint8_t header[FRAME_HEADER_BYTES];
    archive_read(file, header, sizeof header);
    const FrameHeader extents = frame_header_of(header);
    const FrameBox box = frame_box_of(extents);
    const SpanFrame frame{
        x0, y0, extents.extent_left, extents.extent_up, to_i16(box.width), to_i16(box.height)};

    // The frame's bytes: all frames' worth from here on, but never more than the file still
    // has, so that a damaged length field can't make the viewer allocate without bound. A file
    // that shrinks meanwhile gives fewer, and only those are drawn from.
    const std::int64_t wanted = sub32(total_length, offset0);
    const std::int64_t size = std::min(wanted, archive_remaining(file));
    std::unique_ptr<std::uint8_t[]> buffer;
    if (size > 0) {
        buffer.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(size)]);
    }
    if (!buffer) {
        report_no_buffer();
        return;
    }
    // Most frames end well before the bytes of the frames after them: those are read first, and
    // the rest only when the span list runs on past them. Drawing the same list again from its
    // start then sets the same pixels to the same colours.
    const std::int64_t first = std::min(size, likely_frame_bytes(frame));
    std::size_t got = archive_read_some(file, buffer.get(), static_cast<std::size_t>(first));
    if (!paint_span_frame(buffer.get(), got, frame) && first < size &&
        got == static_cast<std::size_t>(first)) {
        got +=
            archive_read_some(file, buffer.get() + first, static_cast<std::size_t>(size - first));
        paint_span_frame(buffer.get(), got, frame);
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
    const HeldFile held(viewer.shape_file);
    const EntryRecord record = flx_entry_record(viewer.shape_file, viewer.shape);
    viewer.entry_offset = record.offset;
    viewer.entry_length = record.length;
    if (record.offset == 0) {
        empty_box();
        return 0;
    }
    archive_seek(viewer.shape_file, record.offset);
    const std::uint32_t first = read_u32(viewer.shape_file);
    corner_plots();
    if (shape_kind_of(first, record.length) == ShapeKind::tile) {
        draw_tile_frame(x0, y0);
    } else {
        draw_span_frame(static_cast<std::int32_t>(first), x0, y0);
    }
    return 0;
}

bool draw_spans(const std::uint8_t* data, std::size_t size, int x0, int y0, int hot_x, int hot_y) {
    return decode_spans(data, size, x0, y0, hot_x, hot_y, false, screen_canvas()).closed;
}

bool draw_spans_transposed(const std::uint8_t* data, std::size_t size, int x0, int y0, int hot_x,
                           int hot_y) {
    return decode_spans(data, size, x0, y0, hot_x, hot_y, true, screen_canvas()).closed;
}

void erase_shape(int x0, int y0) {
    corner_plots();
    gfx_fill_box(PIXEL_SET, 0, x0, y0, x0 + viewer.box_width, y0 + viewer.box_height);
}
