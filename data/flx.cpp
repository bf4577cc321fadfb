/*
 * Fetches header and table fields by seeking the file's single read position, which each call
 * leaves moved, and decoding little-endian words there.
 */
#include "data/flx.h"

std::int32_t flx_entry_count(ArchiveFile* file) {
    archive_seek(file, FLX_COUNT_POSITION);
    return static_cast<std::int32_t>(read_u32(file));
}

std::int16_t flx_last_entry(ArchiveFile* file) {
    // Unsigned wraparound: a count of 65536 keeps low bits 0, becomes 65535, then -1.
    const auto low = static_cast<std::uint16_t>(static_cast<std::uint32_t>(flx_entry_count(file)));
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low - 1U));
}

EntryRecord flx_entry_record(ArchiveFile* file, std::int16_t k) {
    // 128 + 8k as a 32-bit value: k is at most 32767, so the sum always fits.
    const std::int32_t position = static_cast<std::int32_t>(FLX_TABLE_POSITION) + 8 * k;
    archive_seek(file, position);
    EntryRecord record;
    // Order matters: this read advances four bytes, onto the length.
    record.offset = static_cast<std::int32_t>(read_u32(file));
    record.length = static_cast<std::int32_t>(read_u32(file));
    return record;
}
