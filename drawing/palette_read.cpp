/*
 * Finds a palette file and returns one decoded palette with its record and entry count, leaving
 * display and error messages to the caller.
 */
#include "drawing/palette_read.h"

#include "formats/layout.h"

std::string palette_file_path(const char* name, const std::string& shapes_folder) {
    std::string here(name);
    if (archive_openable(here.c_str())) {
        return here;
    }
    if (!shapes_folder.empty() && archive_openable((shapes_folder + here).c_str())) {
        return shapes_folder + here;
    }
    return here;
}

PaletteRead read_palette(const char* path, std::int32_t k, PaletteLayout layout) {
    PaletteRead palette;
    ArchiveFile* file = archive_open(path);
    if (file == nullptr) {
        // opened is still false here, with count 0 and all components 0.
        return palette;
    }
    palette.opened = true;
    palette.count = flx_entry_count(file);
    // The index is a 16-bit value widened; the record is read from 128 + 8k.
    palette.record = flx_entry_record(file, wrap16(k));
    archive_seek(file, palette.record.offset);
    // Large enough for either layout: 16-bit components take 1536 bytes, one-byte components the
    // first 768.
    std::uint8_t raw[INTRO_PALETTE_SIZE];
    archive_read(file, raw, palette_entry_size(layout));
    decode_palette(raw, layout, palette.components);
    archive_close(file);
    return palette;
}
