#include "data/shape_draw.h"

#include <algorithm>
#include <cstring>

#include "data/draw_buffer.h"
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

// How many of an entry's bytes one draw reads first, from the entry's start: the whole entry
// when it is small, so that its fields, frame table and the frame itself come in one read (a
// read more costs about as much as copying 16 to 32 KB); of a larger entry, whose frames are
// mostly large too and read on their own, its fields and frame table.
constexpr std::int64_t ENTRY_READ_MIN = 512;
constexpr std::int64_t ENTRY_READ_MAX = 32 * 1024;

std::size_t entry_read_bytes(std::int32_t length) {
    if (length > ENTRY_READ_MAX) {
        return ENTRY_READ_MIN;
    }
    return static_cast<std::size_t>(std::max<std::int64_t>(length, ENTRY_READ_MIN));
}

// The first bytes of the entry being drawn, read in one go into the draw buffer: the file's
// bytes start.. start + got. A field outside them is read from the file itself.
struct EntryBytes {
    std::int64_t start = 0;
    const std::uint8_t* bytes = nullptr;
    std::size_t got = 0;
    bool file_ends = false; // the file has no byte past start + got

    [[nodiscard]] bool holds(std::int64_t position, std::int64_t count) const {
        return bytes != nullptr && position >= start &&
               position + count <= start + static_cast<std::int64_t>(got);
    }
};

// Reads the first bytes of the entry of the given length at offset. A length the file can't
// hold or a buffer that can't be had leaves fewer (or none); the fields are then read from
// the file one by one.
EntryBytes read_entry(ArchiveFile* file, std::int32_t offset, std::int32_t length) {
    EntryBytes entry;
    entry.start = offset;
    const std::size_t count = entry_read_bytes(length);
    std::uint8_t* buffer = draw_buffer(count);
    if (buffer == nullptr) {
        return entry;
    }
    archive_seek(file, offset);
    entry.bytes = buffer;
    entry.got = archive_read_some(file, buffer, count);
    // Before the file's start nothing is read, which doesn't mean the file ends there.
    entry.file_ends = offset >= 0 && entry.got < count;
    return entry;
}

// The 32-bit field at position, from the entry's bytes when they hold it, else from the file
// (0 bytes outside it).
std::uint32_t field_u32(const EntryBytes& entry, ArchiveFile* file, std::int64_t position) {
    if (entry.holds(position, 4)) {
        return le_u32(entry.bytes + (position - entry.start));
    }
    archive_seek(file, position);
    return read_u32(file);
}

// count bytes at position into out, the same way.
void field_bytes(const EntryBytes& entry, ArchiveFile* file, std::int64_t position,
                 std::uint8_t* out, std::size_t count) {
    if (entry.holds(position, static_cast<std::int64_t>(count))) {
        std::memcpy(out, entry.bytes + (position - entry.start), count);
        return;
    }
    archive_seek(file, position);
    archive_read(file, out, count);
}

void draw_tile_frame(const EntryBytes& entry, int x0, int y0) {
    viewer.last_frame = to_i16(tile_count(viewer.entry_length) - 1);
    if (viewer.frame > viewer.last_frame) {
        viewer.frame = 0;
    }
    viewer.box_width = TILE_SIZE;
    viewer.box_height = TILE_SIZE;
    std::uint8_t tile[TILE_BYTES];
    field_bytes(entry, viewer.shape_file, add32(viewer.entry_offset, TILE_BYTES * viewer.frame),
                tile, sizeof tile);
    decode_tile(tile, x0, y0, viewer.rotated == 1, screen_canvas());
}

// Where frame viewer.frame of the span-coded entry starts, in the file.
std::int64_t span_frame_position(const EntryBytes& entry, ArchiveFile* file) {
    if (viewer.frame >= 1) {
        // The frame's offset is entry frame - 1 of the table of frame offsets.
        const auto frame_offset = static_cast<std::int32_t>(
            field_u32(entry, file, entry.start + span_offset_position(viewer.frame)));
        return add32(viewer.entry_offset, frame_offset);
    }
    // Frame 0 starts where the table of frame offsets ends. A negative frame selects no
    // offset of its own and is read from the same place.
    return add32(viewer.entry_offset, span_frame0_position(viewer.last_frame));
}

void draw_span_frame(const EntryBytes& entry, std::int32_t total_length, int x0, int y0) {
    ArchiveFile* file = viewer.shape_file;
    const auto offset0 = static_cast<std::int32_t>(field_u32(entry, file, entry.start + 4));
    viewer.last_frame = to_i16(span_last_frame(offset0));
    if (viewer.frame > viewer.last_frame) {
        viewer.frame = 0;
    }
    const std::int64_t position = span_frame_position(entry, file);

    std::uint8_t header[FRAME_HEADER_BYTES];
    field_bytes(entry, file, position, header, sizeof header);
    const FrameHeader extents = frame_header_of(header);
    const FrameBox box = frame_box_of(extents);
    const SpanFrame frame{
        x0, y0, extents.extent_left, extents.extent_up, to_i16(box.width), to_i16(box.height)};

    // The frame's bytes: all frames' worth from its spans on, but never more than the file
    // still has, so that a damaged length field can't make the viewer allocate without bound.
    // A file that shrinks meanwhile gives fewer, and only those are drawn from.
    const std::int64_t spans = position + static_cast<std::int64_t>(FRAME_HEADER_BYTES);
    const std::int64_t wanted = sub32(total_length, offset0);
    if (wanted <= 0) {
        report_no_buffer();
        return;
    }
    // Most frames end well before the bytes of the frames after them: those are drawn from
    // first, straight from the entry's bytes when they hold them, and the rest is read only
    // when the span list runs on past them. Drawing the same list again from its start then
    // sets the same pixels to the same colours.
    std::int64_t first = std::min(wanted, likely_frame_bytes(frame));
    if (first > static_cast<std::int64_t>(draw_buffer_capacity())) {
        // More than the buffer holds (a large box, perhaps a damaged one): it grows by no more
        // than the file holds from the spans on.
        archive_seek(file, spans);
        first = std::min(first, archive_remaining(file));
    }
    const std::uint8_t* data = nullptr;
    std::size_t count = 0;
    bool more = false; // the file may hold more of the wanted bytes than count
    const std::int64_t held_end = entry.start + static_cast<std::int64_t>(entry.got);
    if (entry.bytes != nullptr && spans >= entry.start && spans <= held_end &&
        (entry.file_ends || held_end - spans >= first)) {
        data = entry.bytes + (spans - entry.start);
        count = static_cast<std::size_t>(std::min(wanted, held_end - spans));
        more = !entry.file_ends && static_cast<std::int64_t>(count) < wanted;
    } else {
        std::uint8_t* buffer = first > 0 ? draw_buffer(static_cast<std::size_t>(first)) : nullptr;
        if (buffer == nullptr) {
            report_no_buffer();
            return;
        }
        archive_seek(file, spans);
        count = archive_read_some(file, buffer, static_cast<std::size_t>(first));
        data = buffer;
        more = first < wanted && count == static_cast<std::size_t>(first);
    }
    if (count == 0) {
        // The file holds none of the frame's bytes: there is nothing to read them into.
        report_no_buffer();
        return;
    }
    if (!paint_span_frame(data, count, frame) && more) {
        // The list runs on: all of the wanted bytes the file has, in one read.
        archive_seek(file, spans);
        const auto size = static_cast<std::size_t>(std::min(wanted, archive_remaining(file)));
        // Should that much memory not be had, the frame stays as drawn from what was at hand.
        if (std::uint8_t* buffer = size > count ? draw_buffer(size) : nullptr) {
            paint_span_frame(buffer, archive_read_some(file, buffer, size), frame);
        }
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
    const EntryBytes entry = read_entry(viewer.shape_file, record.offset, record.length);
    const std::uint32_t first = field_u32(entry, viewer.shape_file, record.offset);
    corner_plots();
    if (shape_kind_of(first, record.length) == ShapeKind::tile) {
        draw_tile_frame(entry, x0, y0);
    } else {
        draw_span_frame(entry, static_cast<std::int32_t>(first), x0, y0);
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
