/*
 * Reads one palette in a single open, read and close, and brings either layout to one byte per
 * component. The count is returned for the caller to compare with k.
 */
#include "formats/palette.h"

#include <cstring>

void decode_palette(const std::uint8_t* raw, PaletteLayout layout,
                    std::uint8_t out[PALETTE_COMPONENTS]) {
    if (layout == PaletteLayout::main) {
        std::memcpy(out, raw, PALETTE_COMPONENTS);
        return;
    }
    for (std::size_t i = 0; i < PALETTE_COMPONENTS; ++i) {
        out[i] = raw[2 * i];
    }
}

PaletteRead read_palette(const char* path, std::int32_t k, PaletteLayout layout) {
    PaletteRead palette;
    ArchiveFile* file = archive_open(path);
    if (file == nullptr) {
        return palette;
    }
    palette.opened = true;
    palette.count = flx_entry_count(file);
    // The index is a 16-bit value widened; the record is read from 128 + 8k.
    palette.record = flx_entry_record(file, wrap16(k));
    archive_seek(file, palette.record.offset);
    // Sized for the larger layout; the layout, not the record's length, decides how many bytes are
    // read.
    std::uint8_t raw[INTRO_PALETTE_SIZE];
    archive_read(file, raw, palette_entry_size(layout));
    decode_palette(raw, layout, palette.components);
    archive_close(file);
    return palette;
}
