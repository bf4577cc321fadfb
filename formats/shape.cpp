/*
 * Checks a shape entry held in memory and describes its frames. inspect_shape_bytes picks the kind
 * from the first four bytes and passes the entry to the span-coded or the tile inspection, which
 * fills entry.frames. Faults of the whole entry go to entry.problems and, when the frames can't be
 * trusted, change the kind to damaged; a fault of one frame stays in that frame, so the others are
 * still inspected.
 */
#include "formats/shape.h"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "formats/shape_decoder.h"

FrameHeader frame_header_of(const std::uint8_t* p) {
    FrameHeader header;
    header.extent_right = le_i16(p);
    header.extent_left = le_i16(p + 2);
    header.extent_up = le_i16(p + 4);
    header.extent_down = le_i16(p + 6);
    return header;
}

FrameBox frame_box_of(const FrameHeader& header) {
    FrameBox box;
    // Only the right and down extents are clamped: left 10 and right -3 give a width of 10, not 7.
    // A negative left or up extent can still make the box negative, which inspect_span_frame
    // reports. The sums are int, so two extents of 32767 don't overflow.
    box.width = header.extent_left + std::max<int>(header.extent_right, 0);
    box.height = header.extent_up + std::max<int>(header.extent_down, 0);
    box.hot_x = header.extent_left;
    box.hot_y = header.extent_up;
    return box;
}

const char* const UNCLOSED_SPAN_LIST =
    "span list runs past the end of the entry without its closing 0 header";

const char* entry_kind_name(EntryKind kind) {
    switch (kind) {
    case EntryKind::empty:
        return "empty";
    case EntryKind::span_coded:
        return "span-coded";
    case EntryKind::tile:
        return "tile";
    // Leaves the switch for the return below, which also answers for a value outside the
    // enumerators.
    case EntryKind::damaged:
        break;
    }
    return "damaged";
}

namespace {

// Frame k of a span-coded entry of n bytes at e, read at at: its header, box and span list.
void inspect_span_frame(const std::uint8_t* e, std::size_t n, std::int64_t at, SpanListCheck check,
                        FrameInfo& frame) {
    // The offset comes from a signed 32-bit field, so it may be negative. The whole 8-byte header
    // has to fit: in an entry of 100 bytes the last accepted offset is 92, which leaves a
    // data_size of 0.
    if (at < 0 ||
        at + static_cast<std::int64_t>(FRAME_HEADER_BYTES) > static_cast<std::int64_t>(n)) {
        frame.damaged = true;
        frame.problem = fmt::format("frame offset {} lies outside the entry ({} bytes)", at, n);
        return;
    }
    const FrameHeader header = frame_header_of(e + at);
    const FrameBox box = frame_box_of(header);
    // Filled in before the box is judged, so a frame found damaged further down still shows its
    // extents and box.
    frame.has_extents = true;
    frame.extent_right = header.extent_right;
    frame.extent_left = header.extent_left;
    frame.extent_up = header.extent_up;
    frame.extent_down = header.extent_down;
    frame.header_read = true;
    frame.width = box.width;
    frame.height = box.height;
    frame.hot_x = box.hot_x;
    frame.hot_y = box.hot_y;
    frame.data_offset = static_cast<std::size_t>(at) + FRAME_HEADER_BYTES;
    // No frame length is stored, so the data reaches to the end of the entry, past any frames that
    // follow. The closing header ends the list.
    frame.data_size = n - frame.data_offset;
    if (frame.width < 0 || frame.height < 0) {
        frame.damaged = true;
        frame.problem = fmt::format("negative box {}x{}", frame.width, frame.height);
        return;
    }
    if (frame.width > MAX_FRAME_SIDE || frame.height > MAX_FRAME_SIDE) {
        frame.damaged = true;
        frame.problem = fmt::format("box {}x{} is larger than {}x{}", frame.width, frame.height,
                                    MAX_FRAME_SIDE, MAX_FRAME_SIDE);
        return;
    }
    Canvas nowhere; // 0 x 0: the walk only checks the list, every pixel is dropped
    // The check is tested first, so when_drawn skips the walk. By this point the box is known to
    // be neither negative nor larger than the limit.
    if (check == SpanListCheck::walk && !decode_spans(e + frame.data_offset, frame.data_size, 0, 0,
                                                      frame.hot_x, frame.hot_y, false, nowhere)
                                             .closed) {
        frame.damaged = true;
        frame.problem = UNCLOSED_SPAN_LIST;
    }
}

// A span-coded entry: the frame table, then each frame's header, box and span list.
void inspect_span_coded(const std::uint8_t* e, std::size_t n, SpanListCheck check,
                        EntryInfo& entry) {
    // Eight bytes hold the entry's own length and the offset of frame 0, the two values every
    // span-coded entry needs.
    if (n < static_cast<std::size_t>(SPAN_TABLE_START)) {
        entry.kind = EntryKind::damaged;
        entry.problems.push_back(
            fmt::format("span-coded entry of {} bytes has no room for its frame table", n));
        return;
    }
    const auto offset0 = static_cast<std::int32_t>(le_u32(e + 4));
    // Also catches negative offsets. Past this point last_frame is at least 0, so there is at
    // least one frame.
    if (offset0 < SPAN_TABLE_START) {
        entry.kind = EntryKind::damaged;
        entry.problems.push_back(fmt::format(
            "frame 0 offset {} lies inside the entry's length fields: no frames", offset0));
        return;
    }
    // As the viewer computes it: the last frame index from offset0, and frame 0 read where the
    // table of the other frames' offsets ends.
    const std::int64_t last_frame = span_last_frame(offset0);
    const std::int64_t frames = last_frame + 1;
    if (frames > MAX_FRAMES) {
        entry.kind = EntryKind::damaged;
        entry.problems.push_back(
            fmt::format("frame table of {} frames: more than the {} a 16-bit frame index reaches",
                        frames, MAX_FRAMES));
        return;
    }
    const std::int64_t table_end = span_frame0_position(static_cast<std::int32_t>(last_frame));
    // Keeps the le_u32 reads in the loop below inside the entry, since the last stored offset ends
    // exactly at table_end.
    if (table_end > static_cast<std::int64_t>(n)) {
        entry.kind = EntryKind::damaged;
        entry.problems.push_back(fmt::format(
            "frame table of {} frames runs past the end of the entry ({} bytes)", frames, n));
        return;
    }
    // Happens when offset0 - 8 is not a multiple of 4: 22 still gives last frame 3 and a table end
    // of 20. It is only noted, and the entry stays span-coded.
    if (table_end != offset0) {
        entry.problems.push_back(
            fmt::format("frame 0 offset {} does not end the frame table: frame 0 is read at {}",
                        offset0, table_end));
    }
    // Sized once before the loop, so the references into the vector stay valid while it runs.
    entry.frames.resize(static_cast<std::size_t>(frames));
    // Frames read at the same offset are the same frame: each offset is inspected once, so
    // that a table of 32,768 offsets to one frame costs one walk of its span list, not 32,768.
    std::unordered_map<std::int64_t, std::size_t> first_at;
    for (std::int64_t k = 0; k < frames; ++k) {
        FrameInfo& frame = entry.frames[static_cast<std::size_t>(k)];
        const std::int64_t at =
            k == 0 ? table_end
                   : static_cast<std::int32_t>(
                         le_u32(e + static_cast<std::size_t>(span_offset_position(k))));
        // try_emplace keeps the first index stored for an offset, so seen->second names a frame
        // that is already inspected.
        const auto [seen, added] = first_at.try_emplace(at, static_cast<std::size_t>(k));
        if (added) {
            inspect_span_frame(e, n, at, check, frame);
        } else {
            frame = entry.frames[seen->second];
        }
        // Set after the copy, which would otherwise leave the index of the earlier frame here.
        frame.index = k;
    }
}

void inspect_tiles(std::size_t n, EntryInfo& entry) {
    // 200 bytes give 3 tiles with 8 bytes left over. Leftover bytes are reported but don't damage
    // the entry, and an entry shorter than one tile stays a tile entry with no frames.
    const std::size_t whole = n / TILE_BYTES;
    if (n < static_cast<std::size_t>(TILE_BYTES)) {
        entry.problems.push_back(
            fmt::format("tile entry of {} bytes is shorter than one 64-byte tile", n));
    } else if (n % TILE_BYTES != 0) {
        entry.problems.push_back(fmt::format(
            "tile entry length {} is not a multiple of 64: {} bytes after the last tile", n,
            n % TILE_BYTES));
    }
    if (static_cast<std::int64_t>(whole) > MAX_FRAMES) {
        entry.kind = EntryKind::damaged;
        entry.problems.push_back(fmt::format(
            "{} tiles: more than the {} a 16-bit frame index reaches", whole, MAX_FRAMES));
        return;
    }
    entry.frames.resize(whole);
    for (std::size_t k = 0; k < whole; ++k) {
        FrameInfo& frame = entry.frames[k];
        frame.index = static_cast<std::int64_t>(k);
        frame.header_read = true;
        frame.width = TILE_SIZE;
        frame.height = TILE_SIZE;
        frame.data_offset = k * TILE_BYTES;
        frame.data_size = TILE_BYTES;
    }
}

} // namespace

void inspect_shape_bytes(const std::uint8_t* e, std::size_t n, SpanListCheck check,
                         EntryInfo& entry) {
    // The size test comes first because le_u32 needs four bytes; a shorter entry is taken for
    // tiles. The kind is set before each inspection, which may replace it with damaged.
    if (n >= 4 && shape_kind_of(le_u32(e), entry.length) == ShapeKind::span_coded) {
        entry.kind = EntryKind::span_coded;
        inspect_span_coded(e, n, check, entry);
    } else {
        entry.kind = EntryKind::tile;
        inspect_tiles(n, entry);
    }
}
