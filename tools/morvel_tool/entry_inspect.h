// Frames of a shape archive's entries (formats/shape_archive.h) drawn into an image of their
// box by the same span and tile decoders as the viewer's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/shape.h"
#include "formats/shape_archive.h"

// What tells this archive from another: a hash (FNV-1a, 64 bits) of its entry count and each
// entry's kind (span-coded, tile, neither) and frame count, as "fnv1a64:" and 16 hex digits.
// An archive packed from an export of it has the same; frames edited don't change it. A file
// that can no longer be read hashes what was read. Never fails.
std::string archive_layout_hash(ShapeArchive& archive);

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
