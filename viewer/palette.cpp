/*
 * Finds the two palette files, reads one palette from them and puts it on the display. A load
 * turns a file name into a path with palette_file_path, then load_palette copies what read_palette
 * returns into the viewer's record and on to the DAC. The path is worked out afresh at each load,
 * so a newly opened archive or a dropped file counts from the next load on. Dropped paths are kept
 * apart from the viewer's record, so resetting that record doesn't clear them.
 */
#include "viewer/palette.h"

#include <cstring>

#include "formats/palette.h"
#include "screen/platform.h"
#include "viewer/state.h"
#include "viewer/text_overlay.h"
#include "viewer/window_title.h"

namespace {

constexpr const char* MAIN_FILE = "palettes.flx";
constexpr const char* INTRO_FILE = "intropal.dat";

// Both loaders: palette k of the file, into the record and the DAC; failure's message when
// the file can't be opened.
int load_palette(const char* name, const char* failure, std::int32_t k, PaletteLayout layout) {
    const PaletteRead palette = read_palette(palette_file_path(name).c_str(), k, layout);
    // Leaves before the record is touched, so the palette loaded earlier stays whole, in the
    // buffer and on the display.
    if (!palette.opened) {
        console_write(failure);
        note_palette_failure(failure);
        return -1;
    }
    note_palette_loaded();
    viewer.palette_count = palette.count;
    viewer.entry_offset = palette.record.offset;
    viewer.entry_length = palette.record.length;
    std::memcpy(viewer.palette_buffer, palette.components, sizeof viewer.palette_buffer);
    gfx_load_palette(viewer.palette_buffer, 0, PALETTE_COLOURS - 1);
    return 0;
}

} // namespace

namespace {
// Palette files dropped on the display, used in place of the files of their names.
std::string dropped_main;
std::string dropped_intro;

// Any name but MAIN_FILE selects the slot of intropal.dat, so a name from outside has to be
// checked first, as use_palette_file does.
std::string& dropped_path(const char* name) {
    return std::strcmp(name, MAIN_FILE) == 0 ? dropped_main : dropped_intro;
}
} // namespace

bool use_palette_file(const std::string& path) {
    // "/tmp/palettes.flx" has its last slash at 4, so the name compared is "palettes.flx". The
    // comparison is exact: "PALETTES.FLX" is refused.
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name != MAIN_FILE && name != INTRO_FILE) {
        return false;
    }
    // The path is noted without opening the file; showing its colours is left to the caller.
    dropped_path(name.c_str()) = path;
    return true;
}

void forget_palette_files() {
    dropped_main.clear();
    dropped_intro.clear();
}

std::string palette_file_path(const char* name) {
    // A dropped path is returned without a test. If that file is gone, the load fails instead of
    // falling back to the current folder.
    if (const std::string& dropped = dropped_path(name); !dropped.empty()) {
        return dropped;
    }
    std::string here(name);
    if (archive_openable(here.c_str())) {
        return here;
    }
    // Beside the archive: the folder part of the path it was opened by ("" for a bare name).
    const std::string folder = archive_folder(viewer.shape_file.get());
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
    // Set before the load, because load_palette writes its message wherever the cursor is.
    move_cursor(0, 0);
    const int result = viewer.palette_source == PaletteSource::main
                           ? load_main_palette(viewer.palette_index)
                           : load_intro_palette(viewer.palette_index);
    if (result != 0) {
        // The wait comes before the wipe, or the message would vanish unread. Its newline has
        // moved the cursor, so row 0 is selected again.
        console_wait_key();
        move_cursor(0, 0);
        blank_line();
        return 1;
    }
    return 0;
}
