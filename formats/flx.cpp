/*
 * Reads the archive's count and records and judges how much of the entry table really exists. The
 * functions over an open file seek to their own position first, so they can be called in any
 * order, and hand the bytes to the pure conversions. flx_table_of touches no file: it works only
 * from a count and a size.
 */
#include "formats/flx.h"

#include <algorithm>

#include <fmt/format.h>

EntryRecord flx_record_of(const std::uint8_t* p) {
    EntryRecord record;
    record.offset = static_cast<std::int32_t>(le_u32(p));
    record.length = static_cast<std::int32_t>(le_u32(p + 4));
    return record;
}

std::int16_t flx_last_entry_of(std::int32_t count) {
    // Going through unsigned types makes every step wrap: a count of 32769 leaves 32768, which
    // turns into -32768.
    const auto low = static_cast<std::uint16_t>(static_cast<std::uint32_t>(count));
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low - 1U));
}

std::int32_t flx_entry_count(ArchiveFile* file) {
    archive_seek(file, FLX_COUNT_POSITION);
    return static_cast<std::int32_t>(read_u32(file));
}

std::int16_t flx_last_entry(ArchiveFile* file) {
    return flx_last_entry_of(flx_entry_count(file));
}

EntryRecord flx_entry_record(ArchiveFile* file, std::int16_t k) {
    // 128 + 8k as a 32-bit value: k is at most 32767, so the position always fits.
    archive_seek(file, static_cast<std::int32_t>(flx_record_position(k)));
    std::uint8_t bytes[FLX_RECORD_SIZE];
    archive_read(file, bytes, sizeof bytes);
    return flx_record_of(bytes);
}

FlxTable flx_table_of(std::int32_t count_field, std::int64_t file_size) {
    FlxTable table;
    table.count_field = count_field;
    if (file_size < FLX_TABLE_POSITION) {
        table.problems.push_back(fmt::format(
            "the file has {} bytes, too few for the 128-byte archive header", file_size));
    }
    if (count_field < 0) {
        table.problems.push_back(fmt::format("entry count {} is negative", count_field));
        return table;
    }
    // Only whole records count: 150 bytes leave 22 past the header, so room is 2. Without the
    // guard a 100-byte file would give a negative room, and listed with it.
    const std::int64_t room =
        file_size >= FLX_TABLE_POSITION
            ? (file_size - FLX_TABLE_POSITION) / static_cast<std::int64_t>(FLX_RECORD_SIZE)
            : 0;
    table.listed = std::min<std::int64_t>(count_field, room);
    if (table.listed < count_field) {
        table.problems.push_back(fmt::format(
            "entry table of {} records runs past the end of the file ({} bytes): only {} "
            "records lie inside it",
            count_field, file_size, table.listed));
    }
    return table;
}
