#include "drawing/shape_frame.h"

#include <algorithm>
#include <cstring>

#include "formats/shape.h"
#include "formats/shape_decoder.h"

namespace {

// One draw under way: what it was asked, where it draws, what it found so far.
struct Draw {
    ArchiveFile* file;
    const DrawRequest& request;
    Canvas& canvas;
    DrawBuffer& buffer;
    DrawResult result;
};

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
bool paint_span_frame(Draw& d, const std::uint8_t* bytes, std::size_t count, const SpanFrame& f) {
    const bool transposed = d.request.transposed;
    if (d.request.backdrop) {
        if (transposed) {
            canvas_fill_box(d.canvas, 255, f.y0, f.x0, f.y0 + f.height, f.x0 + f.width);
        } else {
            canvas_fill_box(d.canvas, 255, f.x0, f.y0, f.x0 + f.width, f.y0 + f.height);
        }
    }
    return decode_spans(bytes, count, f.x0, f.y0, f.hot_x, f.hot_y, transposed, d.canvas).closed;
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
EntryBytes read_entry(Draw& d, std::int32_t offset, std::int32_t length) {
    EntryBytes entry;
    entry.start = offset;
    const std::size_t count = entry_read_bytes(length);
    std::uint8_t* bytes = d.buffer.get(count);
    if (bytes == nullptr) {
        return entry;
    }
    archive_seek(d.file, offset);
    entry.bytes = bytes;
    entry.got = archive_read_some(d.file, bytes, count);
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

// The frame asked for, or 0 when it lies past last_frame.
void choose_frame(Draw& d, std::int32_t last_frame) {
    d.result.last_frame = wrap16(last_frame);
    d.result.frame = d.request.frame > d.result.last_frame ? std::int16_t{0} : d.request.frame;
}

void draw_tile_frame(Draw& d, const EntryBytes& entry) {
    choose_frame(d, tile_count(d.result.record.length) - 1);
    d.result.box_width = TILE_SIZE;
    d.result.box_height = TILE_SIZE;
    std::uint8_t tile[TILE_BYTES];
    field_bytes(entry, d.file, add32(d.result.record.offset, TILE_BYTES * d.result.frame), tile,
                sizeof tile);
    decode_tile(tile, d.request.x0, d.request.y0, d.request.transposed, d.canvas);
    d.result.status = DrawStatus::drawn;
}

// Where the chosen frame of the span-coded entry starts, in the file.
std::int64_t span_frame_position(const Draw& d, const EntryBytes& entry) {
    const std::int16_t frame = d.result.frame;
    if (frame >= 1) {
        // The frame's offset is entry frame - 1 of the table of frame offsets.
        const auto frame_offset = static_cast<std::int32_t>(
            field_u32(entry, d.file, entry.start + span_offset_position(frame)));
        return add32(d.result.record.offset, frame_offset);
    }
    // Frame 0 starts where the table of frame offsets ends. A negative frame selects no
    // offset of its own and is read from the same place.
    return add32(d.result.record.offset, span_frame0_position(d.result.last_frame));
}

// A frame whose bytes could not be had: no frame, no box.
void no_buffer(Draw& d) {
    d.result.status = DrawStatus::no_buffer;
    d.result.frame = 0;
    d.result.last_frame = 0;
    d.result.box_width = 0;
    d.result.box_height = 0;
}

// The frame's bytes at hand for its first paint: where they are, how many, and whether the
// file may hold more of the wanted ones.
struct FrameBytes {
    const std::uint8_t* data = nullptr;
    std::size_t count = 0;
    bool more = false;
};

// The first bytes of the frame whose spans start at spans, wanted of them in all: straight
// from the entry's bytes when they hold enough, else read into the buffer. count 0 when the
// file holds none of them or the buffer can't be had.
FrameBytes first_frame_bytes(Draw& d, const EntryBytes& entry, std::int64_t spans,
                             std::int64_t wanted, const SpanFrame& frame) {
    FrameBytes got;
    // Most frames end well before the bytes of the frames after them: those are drawn from
    // first, and the rest is read only when the span list runs on past them. Drawing the same
    // list again from its start then sets the same pixels to the same colours.
    std::int64_t first = std::min(wanted, likely_frame_bytes(frame));
    if (first > static_cast<std::int64_t>(d.buffer.capacity())) {
        // More than the buffer holds (a large box, perhaps a damaged one): it grows by no more
        // than the file holds from the spans on.
        archive_seek(d.file, spans);
        first = std::min(first, archive_remaining(d.file));
    }
    const std::int64_t held_end = entry.start + static_cast<std::int64_t>(entry.got);
    if (entry.bytes != nullptr && spans >= entry.start && spans <= held_end &&
        (entry.file_ends || held_end - spans >= first)) {
        got.data = entry.bytes + (spans - entry.start);
        got.count = static_cast<std::size_t>(std::min(wanted, held_end - spans));
        got.more = !entry.file_ends && static_cast<std::int64_t>(got.count) < wanted;
        return got;
    }
    std::uint8_t* bytes = first > 0 ? d.buffer.get(static_cast<std::size_t>(first)) : nullptr;
    if (bytes == nullptr) {
        return got;
    }
    archive_seek(d.file, spans);
    got.count = archive_read_some(d.file, bytes, static_cast<std::size_t>(first));
    got.data = bytes;
    got.more = first < wanted && got.count == static_cast<std::size_t>(first);
    return got;
}

void draw_span_frame(Draw& d, const EntryBytes& entry, std::int32_t total_length) {
    const auto offset0 = static_cast<std::int32_t>(field_u32(entry, d.file, entry.start + 4));
    choose_frame(d, span_last_frame(offset0));
    const std::int64_t position = span_frame_position(d, entry);

    std::uint8_t header[FRAME_HEADER_BYTES];
    field_bytes(entry, d.file, position, header, sizeof header);
    const FrameHeader extents = frame_header_of(header);
    const FrameBox box = frame_box_of(extents);
    const SpanFrame frame{d.request.x0,      d.request.y0,      extents.extent_left,
                          extents.extent_up, wrap16(box.width), wrap16(box.height)};

    // The frame's bytes: all frames' worth from its spans on, but never more than the file
    // still has, so that a damaged length field can't make the draw allocate without bound.
    // A file that shrinks meanwhile gives fewer, and only those are drawn from.
    const std::int64_t spans = position + static_cast<std::int64_t>(FRAME_HEADER_BYTES);
    const std::int64_t wanted = sub32(total_length, offset0);
    const FrameBytes first =
        wanted > 0 ? first_frame_bytes(d, entry, spans, wanted, frame) : FrameBytes{};
    if (first.count == 0) {
        // The file holds none of the frame's bytes: there is nothing to read them into.
        no_buffer(d);
        return;
    }
    if (!paint_span_frame(d, first.data, first.count, frame) && first.more) {
        // The list runs on: all of the wanted bytes the file has, in one read.
        archive_seek(d.file, spans);
        const auto size = static_cast<std::size_t>(std::min(wanted, archive_remaining(d.file)));
        // Should that much memory not be had, the frame stays as drawn from what was at hand.
        if (std::uint8_t* bytes = size > first.count ? d.buffer.get(size) : nullptr) {
            paint_span_frame(d, bytes, archive_read_some(d.file, bytes, size), frame);
        }
    }
    d.result.status = DrawStatus::drawn;
    d.result.box_width = d.request.transposed ? frame.height : frame.width;
    d.result.box_height = d.request.transposed ? frame.width : frame.height;
}

} // namespace

DrawResult draw_shape_frame(ArchiveFile* file, const DrawRequest& request, Canvas& canvas,
                            DrawBuffer& buffer) {
    Draw d{file, request, canvas, buffer, DrawResult{}};
    d.result.frame = request.frame;
    // A negative shape would name a record inside the header: it draws as an empty entry.
    if (request.shape < 0) {
        return d.result;
    }
    const ArchiveHold held(file);
    d.result.record = flx_entry_record(file, request.shape);
    d.result.record_read = true;
    if (d.result.record.offset == 0) {
        return d.result;
    }
    const EntryBytes entry = read_entry(d, d.result.record.offset, d.result.record.length);
    const std::uint32_t first = field_u32(entry, file, d.result.record.offset);
    canvas_plot(canvas, 0, request.corner_x, request.corner_y);
    canvas_plot(canvas, 0, 0, 0);
    if (shape_kind_of(first, d.result.record.length) == ShapeKind::tile) {
        draw_tile_frame(d, entry);
    } else {
        draw_span_frame(d, entry, static_cast<std::int32_t>(first));
    }
    return d.result;
}
