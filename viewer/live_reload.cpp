#include "viewer/live_reload.h"

#include "data/palette.h"
#include "formats/archive_file.h"
#include "formats/flx_file.h"
#include "screen/file_watch.h"
#include "viewer/state.h"

namespace {
constexpr const char* MAIN_PALETTE_FILE = "palettes.flx";
constexpr const char* INTRO_PALETTE_FILE = "intropal.dat";

// Whether path can be opened now, so that a palette file missing for a moment leaves the
// palette on the screen alone instead of showing the loader's message.
bool readable(const char* path) {
    ArchiveFile* file = archive_open(path);
    archive_close(file);
    return file != nullptr;
}
} // namespace

void watch_viewer_files(const char* archive_path) {
    screen_watch_file(WATCH_ARCHIVE, archive_path);
    screen_watch_file(WATCH_MAIN_PALETTE, MAIN_PALETTE_FILE);
    screen_watch_file(WATCH_INTRO_PALETTE, INTRO_PALETTE_FILE);
}

int reload_changed_files(int changes) {
    int redraw = REDRAW_NONE;
    const char* archive_path = screen_watch_path(WATCH_ARCHIVE);
    if ((changes & WATCH_ARCHIVE) != 0 && archive_path != nullptr) {
        if (ArchiveFile* file = archive_open(archive_path); file != nullptr) {
            archive_close(viewer.shape_file);
            viewer.shape_file = file;
            viewer.last_shape = flx_last_entry(file);
            if (viewer.shape > viewer.last_shape) {
                viewer.shape = to_i16(viewer.last_shape);
            }
            redraw = REDRAW_ALL;
        }
    }
    const bool main = viewer.palette_source == PALETTE_MAIN;
    const int in_use = main ? WATCH_MAIN_PALETTE : WATCH_INTRO_PALETTE;
    if ((changes & in_use) != 0 && readable(main ? MAIN_PALETTE_FILE : INTRO_PALETTE_FILE)) {
        reload_palette();
        redraw = REDRAW_ALL;
    }
    return redraw;
}
