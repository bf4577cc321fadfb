#include "data/palette.h"

#include "data/flx.h"
#include "screen/platform.h"
#include "viewer/state.h"

namespace {

constexpr int COLOURS = 256;

// Both loaders: open, count, find entry k, read 768 components of the given width.
int load_palette(const char* path, const char* failure, std::int32_t k, bool wide_components) {
    ArchiveFile* file = archive_open(path);
    if (file == nullptr) {
        con_write(failure);
        return -1;
    }
    viewer.palette_count = flx_entry_count(file);
    // The index is a 16-bit value widened; the record is read from 128 + 8k.
    const EntryRecord record = flx_entry_record(file, to_i16(k));
    viewer.entry_offset = record.offset;
    viewer.entry_length = record.length;
    archive_seek(file, record.offset);
    if (wide_components) {
        std::uint8_t raw[2 * PALETTE_BYTES];
        archive_read(file, raw, sizeof raw);
        for (int i = 0; i < PALETTE_BYTES; ++i) {
            viewer.palette_buffer[i] = raw[2 * i];
        }
    } else {
        archive_read(file, viewer.palette_buffer, PALETTE_BYTES);
    }
    gfx_load_palette(viewer.palette_buffer, 0, COLOURS - 1);
    archive_close(file);
    return 0;
}

} // namespace

int load_main_palette(std::int32_t k) {
    return load_palette("palettes.flx", "Couldn't open palettes.flx palette.\n", k, false);
}

int load_intro_palette(std::int32_t k) {
    return load_palette("intropal.dat", "Couldn't open intropal.dat palette.\n", k, true);
}

int reload_palette() {
    move_cursor(0, 0);
    const int result = viewer.palette_source == PALETTE_MAIN
                           ? load_main_palette(viewer.palette_index)
                           : load_intro_palette(viewer.palette_index);
    if (result != 0) {
        con_wait_key();
        move_cursor(0, 0);
        blank_line();
        return 1;
    }
    return 0;
}
