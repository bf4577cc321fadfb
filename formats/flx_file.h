// The readers of the FLX archive container over an open file: the entry count and
// the entry records, read where formats/flx_archive.h says they lie.
#pragma once

#include <cstdint>

#include "formats/archive_file.h"
#include "formats/flx_archive.h"

// The entry count exactly as stored (0 for a file too short to hold it).
std::int32_t flx_entry_count(ArchiveFile* file);
// The last entry index: the count's low 16 bits minus one, as a signed 16-bit value
// (-1 for an empty archive, 4463 for a count of 70000).
std::int16_t flx_last_entry(ArchiveFile* file);
// Reads record k from byte 128 + 8k (a 32-bit position); the read position ends just past it.
// A record outside the file reads as (0, 0), an empty entry.
EntryRecord flx_entry_record(ArchiveFile* file, std::int16_t k);
