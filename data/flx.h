// The FLX archive container: a 128-byte header with the entry count at byte 84, then from byte
// 128 a table of (offset, length) records, one per entry. An offset of 0 marks an empty entry.
#pragma once

#include <cstdint>

#include "data/archive_file.h"

constexpr std::int64_t FLX_COUNT_POSITION = 84;
constexpr std::int64_t FLX_TABLE_POSITION = 128;

struct EntryRecord {
    std::int32_t offset = 0;
    std::int32_t length = 0;
};

// The entry count exactly as stored (0 for a file too short to hold it).
std::int32_t flx_entry_count(ArchiveFile* file);
// The last entry index: the count's low 16 bits minus one, as a signed 16-bit value
// (-1 for an empty archive, 4463 for a count of 70000).
std::int16_t flx_last_entry(ArchiveFile* file);
// Reads record k from byte 128 + 8k (a 32-bit position); the read position ends just past it.
// A record outside the file reads as (0, 0), an empty entry.
EntryRecord flx_entry_record(ArchiveFile* file, std::int16_t k);
