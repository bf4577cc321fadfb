// The header and entry table of an FLX archive checked against the file's size, for the tools:
// how many records lie inside the file, and each fault found as a message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/flx_archive.h"

// Archives are addressed with signed 32-bit offsets; a larger file can't be one.
constexpr std::int64_t MAX_ARCHIVE_BYTES = 0x7FFFFFFF;

// The header of an archive as a reader that trusts nothing sees it.
struct FlxTable {
    std::int32_t count_field = 0;      // the entry count as stored
    std::int64_t listed = 0;           // records that lie inside the file, at most the count
    std::vector<std::string> problems; // a short header, a negative count, a cut-off table
};

// The table of a file of file_size bytes whose count field holds count_field. Never fails:
// faults come back as problems, and listed is 0 for a negative count.
FlxTable flx_table_of(std::int32_t count_field, std::int64_t file_size);
