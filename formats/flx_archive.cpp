/*
 * Decodes table records and derives the last entry index from a count, on values already in
 * memory.
 */
#include "formats/flx_archive.h"

EntryRecord flx_record_of(const std::uint8_t* p) {
    EntryRecord record;
    record.offset = static_cast<std::int32_t>(le_u32(p));
    record.length = static_cast<std::int32_t>(le_u32(p + 4));
    return record;
}

std::int16_t flx_last_entry_of(std::int32_t count) {
    // A count of 40000 gives 39999, which reads as -25537.
    const auto low = static_cast<std::uint16_t>(static_cast<std::uint32_t>(count));
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low - 1U));
}
