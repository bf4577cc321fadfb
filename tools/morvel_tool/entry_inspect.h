// Frames of a shape archive's entries (formats/shape_archive.h) drawn into an image of their
// box by the same span and tile decoders as the viewer's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "formats/shape.h"
#include "formats/shape_archive.h"

// An entry's kind (1 span-coded with frames, 2 tiles, 0 neither) and frame count, from its
// record and first eight bytes only, so that the cost follows the number of records. An entry
// that can't be read is 0, 0.
struct EntryLayout {
    std::uint64_t kind = 0;
    std::uint64_t frames = 0;
};
EntryLayout entry_layout_at(ShapeArchive& archive, std::int64_t k);
// Every entry's layout, in order. A file that can no longer be read gives what was read.
std::vector<EntryLayout> archive_entry_layouts(ShapeArchive& archive);

// What tells this archive from another: a hash (FNV-1a, 64 bits) of its entry count and each
// entry's kind and frame count, as "fnv1a64:" and 16 hex digits. An archive packed from an
// export of it has the same; frames edited don't change it. Never fails.
std::string archive_layout_hash(ShapeArchive& archive);
std::string archive_layout_hash(const std::vector<EntryLayout>& layouts);

// The same hash over the entries not in listed only, each with its index: what a pack with
// --base keeps byte for byte, and so what an archive packed from an export of this one, its
// listed entries' frame counts changed or not, still shares with it.
std::string others_layout_hash(const std::vector<EntryLayout>& layouts,
                               const std::set<std::int64_t>& listed);

// One frame drawn into an image of its box (transposed: the box turned about its diagonal).
struct FrameImage {
    int width = 0;
    int height = 0;
    int hot_x = 0; // the hot spot in image coordinates
    int hot_y = 0;
    std::vector<std::uint8_t> pixels; // width * height colour indices, row by row; 0 where
                                      // nothing was drawn
    // Non-zero where no span or tile pixel landed, row by row like pixels.
    std::vector<std::uint8_t> uncovered_mask;
    std::int64_t uncovered = 0; // pixels no span covers
};

enum class RenderResult {
    drawn,
    no_pixels, // a box of width or height 0: image 0 x 0
    damaged,   // a damaged frame, or a span list found unclosed while drawn (UNCLOSED_SPAN_LIST)
};

// Draws frame of entry into image through decode_spans / decode_tile. The image's buffers are
// reused, so one image can serve frame after frame without new allocations.
RenderResult render_frame(const std::vector<std::uint8_t>& bytes, const EntryInfo& entry,
                          const FrameInfo& frame, bool transposed, FrameImage& image);

// The colour index that can stand for "not covered" in an indexed image of this frame: 255
// when no covered pixel uses it (the viewer paints uncovered pixels of the box 255 under its
// backdrop), else the highest unused index; -1 when every index is in use.
int free_colour_index(const FrameImage& image);

// Gives every uncovered pixel of image the colour c.
void fill_uncovered(FrameImage& image, std::uint8_t c);
