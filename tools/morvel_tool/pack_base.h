// pack's view of a frame, upright as the viewer draws it without R, and of the base archive
// (--base): its frames to compare the folder's with, and its entries' bytes as the file holds
// them, for the entries written unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/flx.h"
#include "tools/morvel_tool/entry_inspect.h"

namespace packing {

using Bytes = std::vector<std::uint8_t>;

// One frame upright, as the viewer draws it without R: its box, hot spot, colour indices and
// which pixels a span covers.
struct UprightFrame {
    int width = 0;
    int height = 0;
    int hot_x = 0;
    int hot_y = 0;
    Bytes pixels;
    Bytes covered;
};

// Whether two frames have the same box, hot spot and coverage, and the same colour in every
// covered pixel (the colours of uncovered pixels don't count). Never fails.
bool same_frame(const UprightFrame& a, const UprightFrame& b);

// The base archive, with the entry inspected last kept for its frames.
struct Base {
    ShapeArchive archive;
    std::int64_t inspected = -1;
    EntryInfo entry;
    Bytes bytes;
    FrameImage image;

    // Entry k, inspected once and kept until another is asked for; null for k past the
    // records the base lists.
    const EntryInfo* entry_at(std::int64_t k) {
        if (k >= archive.listed) {
            return nullptr;
        }
        if (inspected != k) {
            entry = inspect_entry(archive, k, bytes);
            inspected = k;
        }
        return &entry;
    }
};

// Frame f of base entry k upright; false when the base has no such undamaged frame.
bool base_frame(Base& base, std::int64_t k, std::int64_t f, UprightFrame& out);

// The bytes of base entry k as they are in the file (those that lie inside it), and the
// record to write for them; note says what was cut. A record pointing outside the file gives
// no bytes.
Bytes base_entry_bytes(Base& base, std::int64_t k, EntryRecord& record, std::string& note);

} // namespace packing
