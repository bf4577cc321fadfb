#include "tools/morvel_tool/pack_base.h"

#include <algorithm>

#include <fmt/format.h>

namespace packing {

bool same_frame(const UprightFrame& a, const UprightFrame& b) {
    if (a.width != b.width || a.height != b.height || a.hot_x != b.hot_x || a.hot_y != b.hot_y ||
        a.covered != b.covered) {
        return false;
    }
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        if (a.covered[i] != 0 && a.pixels[i] != b.pixels[i]) {
            return false;
        }
    }
    return true;
}

// Frame f of base entry k upright; false when the base has no such undamaged frame.
bool base_frame(Base& base, std::int64_t k, std::int64_t f, UprightFrame& out) {
    const EntryInfo* entry = base.entry_at(k);
    if (entry == nullptr || f >= static_cast<std::int64_t>(entry->frames.size())) {
        return false;
    }
    const FrameInfo& frame = entry->frames[static_cast<std::size_t>(f)];
    if (frame.damaged) {
        return false;
    }
    const RenderResult drawn = render_frame(base.bytes, *entry, frame, false, base.image);
    if (drawn == RenderResult::damaged) {
        return false;
    }
    out = UprightFrame{};
    if (drawn == RenderResult::no_pixels) {
        out.width = frame.width;
        out.height = frame.height;
        out.hot_x = frame.hot_x;
        out.hot_y = frame.hot_y;
        return true;
    }
    out.width = base.image.width;
    out.height = base.image.height;
    out.hot_x = base.image.hot_x;
    out.hot_y = base.image.hot_y;
    out.pixels = base.image.pixels;
    out.covered.resize(out.pixels.size());
    for (std::size_t i = 0; i < out.covered.size(); ++i) {
        out.covered[i] = base.image.uncovered_mask[i] != 0 ? 0 : 1;
    }
    return true;
}

// The bytes of base entry k as they are in the file (those that lie inside it), and the
// record to write for them; note says what was cut.
Bytes base_entry_bytes(Base& base, std::int64_t k, EntryRecord& record, std::string& note) {
    std::uint8_t stored[FLX_RECORD_SIZE];
    archive_seek(base.archive.file, flx_record_position(k));
    archive_read(base.archive.file, stored, sizeof stored);
    record = flx_record_of(stored);
    const std::int64_t size = base.archive.size;
    if (record.offset == 0 || record.length <= 0) {
        return {}; // empty, or nothing to copy: the record as it is
    }
    if (record.offset < 0 || record.offset >= size) {
        note = fmt::format("entry {}: its record points outside the base ({} bytes): copied as "
                           "it is, with no bytes",
                           k, size);
        return {};
    }
    const std::int64_t inside = std::min<std::int64_t>(record.length, size - record.offset);
    if (inside < record.length) {
        note = fmt::format("entry {}: only {} of its {} bytes lie inside the base: those are "
                           "copied",
                           k, inside, record.length);
    }
    Bytes bytes(static_cast<std::size_t>(inside));
    archive_seek(base.archive.file, record.offset);
    archive_read(base.archive.file, bytes.data(), bytes.size());
    record.length = static_cast<std::int32_t>(inside);
    return bytes;
}

} // namespace packing
