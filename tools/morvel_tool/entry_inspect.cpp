/*
 * Reduces archive entries to a kind and a frame count, hashes those pairs, and draws single frames
 * into memory. The layout functions read from the archive itself, while drawing works on entry
 * bytes the caller has already loaded. A drawn image carries a coverage mask beside its pixels,
 * and the colour functions depend on it: render_frame must fill the image first, then
 * free_colour_index can pick an index for the uncovered pixels and fill_uncovered can write it.
 */
#include "tools/morvel_tool/entry_inspect.h"

#include <algorithm>

#include <fmt/format.h>

#include "formats/archive_file.h"
#include "formats/shape.h"
#include "formats/shape_decoder.h"
#include "raster/canvas.h"

namespace {

// The mark of a pixel no write has covered yet, in a frame image's uncovered_mask.
constexpr std::uint8_t UNCOVERED = 1;

} // namespace

EntryLayout entry_layout_at(ShapeArchive& archive, std::int64_t k) {
    EntryLayout layout;
    const EntryRecord record = entry_record_at(archive, k);
    // The sum is taken in 64 bits because offset 2147483000 with length 1000 would overflow 32.
    // Checking it first also means the eight bytes read below lie inside the file.
    if (record.offset > 0 && record.length >= 8 &&
        static_cast<std::int64_t>(record.offset) + record.length <= archive.size) {
        std::uint8_t head[8] = {};
        archive_seek(archive.file, record.offset);
        archive_read(archive.file, head, sizeof head);
        // Read as signed, so 0xffffffff becomes -1 and not a huge offset.
        const auto offset0 = static_cast<std::int32_t>(le_u32(head + 4));
        if (shape_kind_of(le_u32(head), record.length) == ShapeKind::span_coded) {
            layout.kind = offset0 >= SPAN_TABLE_START ? 1 : 0;
            layout.frames =
                layout.kind != 0 ? static_cast<std::uint64_t>(span_last_frame(offset0)) + 1 : 0;
        } else {
            layout.kind = 2;
            // Whole tiles only: the division drops a tail shorter than TILE_BYTES.
            layout.frames = static_cast<std::uint64_t>(record.length) / TILE_BYTES;
        }
    } else if (record.offset > 0 && record.length >= TILE_BYTES &&
               static_cast<std::int64_t>(record.offset) + record.length <= archive.size) {
        layout.kind = 2;
        layout.frames = static_cast<std::uint64_t>(record.length) / TILE_BYTES;
    }
    return layout;
}

std::vector<EntryLayout> archive_entry_layouts(ShapeArchive& archive) {
    std::vector<EntryLayout> layouts;
    // A negative count is clamped, since converted to size_t it would ask for an enormous
    // reservation.
    layouts.reserve(static_cast<std::size_t>(std::max<std::int64_t>(archive.listed, 0)));
    for (std::int64_t k = 0; k < archive.listed; ++k) {
        layouts.push_back(entry_layout_at(archive, k));
    }
    return layouts;
}

namespace {

// FNV-1a over 64-bit values, each as eight little-endian bytes.
struct LayoutHash {
    std::uint64_t hash = 14695981039346656037ULL;
    void add(std::uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            // Taking bytes by shifting, lowest first, gives the same hash on any host: 258 goes in
            // as 2, 1 and six zeros.
            hash = (hash ^ ((value >> (8 * i)) & 0xffU)) * 1099511628211ULL;
        }
    }
    [[nodiscard]] std::string text() const { return fmt::format("fnv1a64:{:016x}", hash); }
};

} // namespace

std::string archive_layout_hash(const std::vector<EntryLayout>& layouts) {
    LayoutHash hash;
    hash.add(layouts.size());
    for (const EntryLayout& layout : layouts) {
        hash.add(layout.kind);
        hash.add(layout.frames);
    }
    return hash.text();
}

std::string archive_layout_hash(ShapeArchive& archive) {
    return archive_layout_hash(archive_entry_layouts(archive));
}

std::string others_layout_hash(const std::vector<EntryLayout>& layouts,
                               const std::set<std::int64_t>& listed) {
    LayoutHash hash;
    for (std::size_t k = 0; k < layouts.size(); ++k) {
        if (listed.count(static_cast<std::int64_t>(k)) == 0) {
            // The index goes in so that the same layout at another position changes the hash. With
            // three entries and listed {1}, entries 0 and 2 are hashed; with every entry listed,
            // the result is the bare starting value, fnv1a64:cbf29ce484222325.
            hash.add(k);
            hash.add(layouts[k].kind);
            hash.add(layouts[k].frames);
        }
    }
    return hash.text();
}

RenderResult render_frame(const std::vector<std::uint8_t>& bytes, const EntryInfo& entry,
                          const FrameInfo& frame, bool transposed, FrameImage& image) {
    image.width = 0;
    image.height = 0;
    image.hot_x = 0;
    image.hot_y = 0;
    image.uncovered = 0;
    image.pixels.clear();
    image.uncovered_mask.clear();
    // bytes must be the whole entry, as data_offset counts from its start. Refusals here and for
    // an empty box leave the image 0 x 0.
    if (frame.damaged || !frame.header_read ||
        (entry.kind != EntryKind::span_coded && entry.kind != EntryKind::tile) ||
        entry.length < 0 || bytes.size() != static_cast<std::size_t>(entry.length) ||
        frame.data_offset + (entry.kind == EntryKind::tile ? TILE_BYTES : 0) > bytes.size() ||
        frame.data_offset + frame.data_size > bytes.size()) {
        return RenderResult::damaged;
    }
    if (frame.width <= 0 || frame.height <= 0) {
        return RenderResult::no_pixels;
    }
    // A 40 x 30 frame with hot spot (5, 9) becomes 30 x 40 with hot spot (9, 5).
    image.width = transposed ? frame.height : frame.width;
    image.height = transposed ? frame.width : frame.height;
    image.hot_x = transposed ? frame.hot_y : frame.hot_x;
    image.hot_y = transposed ? frame.hot_x : frame.hot_y;
    const auto count =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    image.pixels.assign(count, 0);
    // Every canvas write clears the mark of the pixels it sets: started all marked, the marks
    // left afterwards are exactly the pixels that no span or tile pixel covered.
    image.uncovered_mask.assign(count, UNCOVERED);
    Canvas canvas;
    // The canvas borrows both buffers, so neither vector may be resized while it is in use.
    canvas.pixels = image.pixels.data();
    canvas.marks = image.uncovered_mask.data();
    canvas.pitch = image.width;
    canvas.width = image.width;
    canvas.height = image.height;

    const std::uint8_t* data = bytes.data() + frame.data_offset;
    if (entry.kind == EntryKind::tile) {
        decode_tile(data, 0, 0, transposed, canvas);
    } else if (!decode_spans(data, frame.data_size, 0, 0, frame.hot_x, frame.hot_y, transposed,
                             canvas)
                    .closed) {
        // The image keeps its size and whatever was drawn by then, with uncovered still 0, so
        // callers must go by the result.
        return RenderResult::damaged;
    }

    // Branch-free, so that the compiler can vectorise it.
    const std::uint8_t* mask = image.uncovered_mask.data();
    std::size_t open = 0;
    for (std::size_t i = 0; i < count; ++i) {
        open += mask[i] != MARK_NONE ? 1 : 0;
    }
    image.uncovered = static_cast<std::int64_t>(open);
    return RenderResult::drawn;
}

// An image without covered pixels gives 255. If covered pixels use 255 and 254 but not 253, the
// answer is 253.
int free_colour_index(const FrameImage& image) {
    const std::uint8_t* pixels = image.pixels.data();
    const std::uint8_t* mask = image.uncovered_mask.data();
    const std::size_t count = std::min(image.pixels.size(), image.uncovered_mask.size());
    // The common case first, in one vectorisable pass: no covered pixel has colour 255.
    unsigned hits = 0;
    for (std::size_t i = 0; i < count; ++i) {
        hits |=
            static_cast<unsigned>(pixels[i] == 255U) & static_cast<unsigned>(mask[i] == MARK_NONE);
    }
    if (hits == 0) {
        return 255;
    }
    // Stores only, no read-modify-write: uncovered pixels all land in the extra slot 256.
    std::uint8_t used[257] = {};
    for (std::size_t i = 0; i < count; ++i) {
        // Uncovered pixels hold 0 after drawing; without the extra slot they would make colour 0
        // look used.
        used[mask[i] != MARK_NONE ? 256U : pixels[i]] = 1;
    }
    for (int c = 255; c >= 0; --c) {
        if (used[c] == 0) {
            return c;
        }
    }
    return -1;
}

// The mask and the uncovered count stay as they are, so a second call can recolour the same
// pixels. A -1 from free_colour_index must be handled before the call: as a byte it would turn
// into 255, a colour in use.
void fill_uncovered(FrameImage& image, std::uint8_t c) {
    std::uint8_t* pixels = image.pixels.data();
    const std::uint8_t* mask = image.uncovered_mask.data();
    const std::size_t count = image.pixels.size();
    for (std::size_t i = 0; i < count; ++i) {
        pixels[i] = mask[i] != MARK_NONE ? c : pixels[i];
    }
}
