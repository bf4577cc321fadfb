// A shape archive as the tool sees it: its entries and their frames with boxes and hot spots,
// read from the file and checked by formats/shape_entry.h, and frames drawn into an image of
// their box by the same span and tile decoders as the viewer's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/archive_file.h"
#include "formats/flx_archive.h"
#include "formats/shape_inspect.h"

// An open shape archive, read through the viewer's bounded reader: entries are read one at a
// time, so memory stays that of one entry whatever the file holds.
struct ShapeArchive {
    std::string path;
    ArchiveFile* file = nullptr;       // closed with the archive
    std::int64_t size = 0;             // of the file, when it was opened
    std::int32_t count_field = 0;      // the entry count as stored
    std::int64_t listed = 0;           // records that lie inside the file, at most the count
    std::vector<std::string> problems; // faults of the header and the entry table

    ShapeArchive() = default;
    ~ShapeArchive();
    ShapeArchive(const ShapeArchive&) = delete;
    ShapeArchive& operator=(const ShapeArchive&) = delete;
};

// Opens path (a regular file only, as archive_open allows) and reads its header. Returns false
// with a reason when it can't be opened, is too large for an archive, or is recognised as no
// shape archive (a palette file, a file that is no archive at all: not_a_shape_archive).
bool open_shape_archive(const std::string& path, ShapeArchive& archive, std::string& error);

// The record of entry k as stored; (0, 0) for k outside 0 <= k < archive.listed.
EntryRecord entry_record_at(ShapeArchive& archive, std::int64_t k);

// What tells this archive from another: a hash (FNV-1a, 64 bits) of its entry count and each
// entry's kind (span-coded, tile, neither) and frame count, as "fnv1a64:" and 16 hex digits.
// An archive packed from an export of it has the same; frames edited don't change it. A file
// that can no longer be read hashes what was read. Never fails.
std::string archive_layout_hash(ShapeArchive& archive);

// Entry k (0 <= k < archive.listed) with its kind, frames and problems. bytes receives the
// entry's bytes (none for an empty or damaged entry), which render_frame draws from.
EntryInfo inspect_entry(ShapeArchive& archive, std::int64_t k, std::vector<std::uint8_t>& bytes,
                        SpanListCheck check = SpanListCheck::walk);

// Reads the bytes of an entry inspected before, through another handle of the same file (one
// per thread). Bytes the file no longer has read as 0.
void read_entry_bytes(ArchiveFile* file, const EntryInfo& entry, std::vector<std::uint8_t>& bytes);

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
