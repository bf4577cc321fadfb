// The FLX archive container, which all three data files share: its layout, the entry table's
// records over bytes and over an open file, and the header checked against the file's size.
// What the entries hold is the shape's or the palette's format (formats/shape.h,
// formats/palette.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/archive_file.h"
#include "formats/bytes.h"

// A 128-byte header with the entry count at byte 84 (a title before it), then from byte 128 a
// table of (offset, length) records, one per entry. Offset 0: an empty entry.
constexpr std::size_t FLX_HEADER_SIZE = 128;
constexpr std::int64_t FLX_COUNT_POSITION = 84;
constexpr std::int64_t FLX_TABLE_POSITION = FLX_HEADER_SIZE;
constexpr std::size_t FLX_TITLE_SIZE = 84;
constexpr std::size_t FLX_RECORD_SIZE = 8;
// Archives are addressed with signed 32-bit offsets; a larger file can't be one.
constexpr std::int64_t MAX_ARCHIVE_BYTES = 0x7FFFFFFF;

// --- the entry table over bytes -----------------------------------------------------------------

// One entry table record: both values signed 32-bit, as stored.
struct EntryRecord {
    std::int32_t offset = 0;
    std::int32_t length = 0;
};

// Where record k lies: 128 + 8k. Any k is accepted; the caller bounds it.
constexpr std::int64_t flx_record_position(std::int64_t k) {
    return FLX_TABLE_POSITION + static_cast<std::int64_t>(FLX_RECORD_SIZE) * k;
}

// The record in the eight bytes at p (offset, then length, little-endian).
EntryRecord flx_record_of(const std::uint8_t* p);

// The last entry index of an archive whose count field holds count: the count's low 16 bits
// minus one, as a signed 16-bit value (-1 for 0, 4463 for 70000).
std::int16_t flx_last_entry_of(std::int32_t count);

// --- the readers over an open file --------------------------------------------------------------

// The entry count exactly as stored (0 for a file too short to hold it).
std::int32_t flx_entry_count(ArchiveFile* file);
// The last entry index: the count's low 16 bits minus one, as a signed 16-bit value
// (-1 for an empty archive, 4463 for a count of 70000).
std::int16_t flx_last_entry(ArchiveFile* file);
// Reads record k from byte 128 + 8k (a 32-bit position); the read position ends just past it.
// A record outside the file reads as (0, 0), an empty entry.
EntryRecord flx_entry_record(ArchiveFile* file, std::int16_t k);

// --- the header checked, for the tools ----------------------------------------------------------

// The header of an archive as a reader that trusts nothing sees it.
struct FlxTable {
    std::int32_t count_field = 0;      // the entry count as stored
    std::int64_t listed = 0;           // records that lie inside the file, at most the count
    std::vector<std::string> problems; // a short header, a negative count, a cut-off table
};

// The table of a file of file_size bytes whose count field holds count_field. Never fails:
// faults come back as problems, and listed is 0 for a negative count.
FlxTable flx_table_of(std::int32_t count_field, std::int64_t file_size);
