#include "formats/flx_file.h"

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
