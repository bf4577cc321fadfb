// The FLX archive container over bytes: where the records of the entry table lie, what one
// holds, and the last entry index of a count.
#pragma once

#include <cstdint>

#include "formats/layout.h"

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
