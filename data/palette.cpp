/*
 * Finds a palette file, reads one palette from it and puts it on the display. The two loaders
 * differ only in file name, message and layout and share load_palette, which leaves the decoded
 * colours, the entry count and the record's offset and length in viewer. reload_palette picks the
 * loader from the source held in viewer and deals with a failure on the console.
 */
#include "data/palette.h"

#include "formats/flx_file.h"
#include "formats/palette_entry.h"
#include "screen/platform.h"
#include "viewer/state.h"

namespace {

constexpr const char* MAIN_FILE = "palettes.flx";
constexpr const char* INTRO_FILE = "intropal.dat";

// Both loaders: open, count, find entry k, read its 768 components in the file's layout.
int load_palette(const char* name, const char* failure, std::int32_t k, PaletteLayout layout) {
    ArchiveFile* file = archive_open(palette_file_path(name).c_str());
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
    // Sized for the larger layout, 768 values of 16 bits or 1536 bytes; the main layout fills only
    // the first 768.
    std::uint8_t raw[INTRO_PALETTE_SIZE];
    archive_read(file, raw, palette_entry_size(layout));
    decode_palette(raw, layout, viewer.palette_buffer);
    gfx_load_palette(viewer.palette_buffer, 0, PALETTE_COLOURS - 1);
    archive_close(file);
    return 0;
}

} // namespace

std::string palette_file_path(const char* name) {
    std::string here(name);
    if (archive_openable(here.c_str())) {
        return here;
    }
    const std::string folder = archive_folder(viewer.shape_file);
    // The two strings are joined as they are, so the folder must already end in its separator.
    if (!folder.empty() && archive_openable((folder + here).c_str())) {
        return folder + here;
    }
    return here;
}

std::string main_palette_path() {
    return palette_file_path(MAIN_FILE);
}

std::string intro_palette_path() {
    return palette_file_path(INTRO_FILE);
}

int load_main_palette(std::int32_t k) {
    return load_palette(MAIN_FILE, "Couldn't open palettes.flx palette.\n", k, PaletteLayout::main);
}

int load_intro_palette(std::int32_t k) {
    return load_palette(INTRO_FILE, "Couldn't open intropal.dat palette.\n", k,
                        PaletteLayout::intro);
}

int reload_palette() {
    move_cursor(0, 0);
    const int result = viewer.palette_source == PALETTE_MAIN
                           ? load_main_palette(viewer.palette_index)
                           : load_intro_palette(viewer.palette_index);
    if (result != 0) {
        con_wait_key();
        // The message ended in a newline, so the cursor has left its row and must go back before
        // blank_line wipes it.
        move_cursor(0, 0);
        blank_line();
        return 1;
    }
    return 0;
}
