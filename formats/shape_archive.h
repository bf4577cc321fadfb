// A shape archive as the tools see it: its entries and their frames with boxes and hot spots,
// read from the file and checked by formats/shape.h. morvel-tool and the page's
// gallery read archives through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/archive_file.h"
#include "formats/flx.h"
#include "formats/shape.h"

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

// Entry k (0 <= k < archive.listed) with its kind, frames and problems. bytes receives the
// entry's bytes (none for an empty or damaged entry), which render_frame draws from.
EntryInfo inspect_entry(ShapeArchive& archive, std::int64_t k, std::vector<std::uint8_t>& bytes,
                        SpanListCheck check = SpanListCheck::walk);

// Reads the bytes of an entry inspected before, through another handle of the same file (one
// per thread). Bytes the file no longer has read as 0.
void read_entry_bytes(ArchiveFile* file, const EntryInfo& entry, std::vector<std::uint8_t>& bytes);
