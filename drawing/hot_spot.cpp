/*
 * Finds hot spots by reading a span-coded entry's frame headers straight from the archive, without
 * decoding pixels. Both public functions first classify the entry, then seek to one frame's header
 * or to each in turn. They share the file's read position, so every seek must come right before
 * its reads.
 */
#include "drawing/hot_spot.h"

#include <algorithm>

#include "formats/flx.h"
#include "formats/shape.h"

namespace {

// What the hot spots of a span-coded entry are read from; valid is false for any other entry.
struct SpanEntry {
    bool valid = false;
    std::int32_t offset = 0;
    std::int16_t last_frame = 0;
};

SpanEntry span_entry_of(ArchiveFile* file, std::int16_t shape) {
    SpanEntry entry;
    if (shape < 0) {
        return entry;
    }
    const EntryRecord record = flx_entry_record(file, shape);
    if (record.offset == 0) {
        return entry;
    }
    archive_seek(file, record.offset);
    const std::uint32_t first = read_u32(file);
    if (shape_kind_of(first, record.length) != ShapeKind::span_coded) {
        return entry;
    }
    // Continues where the first read stopped: this is the entry's second 32-bit word, so no read
    // or seek may come between them.
    const auto offset0 = static_cast<std::int32_t>(read_u32(file));
    entry.valid = true;
    entry.offset = record.offset;
    entry.last_frame = wrap16(span_last_frame(offset0));
    return entry;
}

// The hot spot of frame (0 to last_frame, or negative: read where frame 0 is) of entry.
HotSpot span_hot_spot(ArchiveFile* file, const SpanEntry& entry, std::int16_t frame) {
    // Frame 0's place is computed from the last frame's number; later frames have theirs read from
    // the entry, relative to its start.
    std::int32_t position = add32(entry.offset, span_frame0_position(entry.last_frame));
    if (frame >= 1) {
        archive_seek(file, static_cast<std::int64_t>(entry.offset) + span_offset_position(frame));
        position = add32(entry.offset, static_cast<std::int32_t>(read_u32(file)));
    }
    // Zeroed so that bytes the read leaves unwritten count as 0.
    std::uint8_t header[FRAME_HEADER_BYTES] = {};
    archive_seek(file, position);
    archive_read(file, header, sizeof header);
    const FrameBox box = frame_box_of(frame_header_of(header));
    return {box.hot_x, box.hot_y};
}

} // namespace

HotSpot frame_hot_spot(ArchiveFile* file, std::int16_t shape, std::int16_t frame) {
    const ArchiveHold held(file);
    const SpanEntry entry = span_entry_of(file, shape);
    if (!entry.valid) {
        return {};
    }
    // With last_frame 4, frame 5 becomes 0 while 4 and -1 pass unchanged.
    return span_hot_spot(file, entry, frame > entry.last_frame ? std::int16_t{0} : frame);
}

HotSpot shape_hot_spot_bounds(ArchiveFile* file, std::int16_t shape) {
    const ArchiveHold held(file);
    const SpanEntry entry = span_entry_of(file, shape);
    HotSpot bounds;
    if (!entry.valid) {
        return bounds;
    }
    // The counter is 32-bit because a 16-bit one could never pass a last_frame of 32767.
    for (std::int32_t frame = 0; frame <= entry.last_frame; ++frame) {
        const HotSpot hot = span_hot_spot(file, entry, static_cast<std::int16_t>(frame));
        // Each axis has its own maximum: (3, 9) and (7, 2) give (7, 9), which may be no single
        // frame's hot spot.
        bounds.x = std::max(bounds.x, hot.x);
        bounds.y = std::max(bounds.y, hot.y);
    }
    return bounds;
}
