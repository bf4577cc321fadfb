/*
 * Checks an archive's stored entry count against the file's size by arithmetic alone, reading
 * nothing itself. Faults are gathered as messages beside a count of the records that fit, so the
 * caller always gets a table back.
 */
#include "formats/archive_inspect.h"

#include <algorithm>

#include <fmt/format.h>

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
    // The division drops a record cut off by the file's end: 140 bytes leave room for (140 - 128)
    // / 8 = 1.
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
