#include "viewer/live_reload.h"

#include "formats/archive_file.h"
#include "formats/flx.h"
#include "screen/dropped_files.h"
#include "screen/file_watch.h"
#include "text/cp437.h"
#include "viewer/motion.h"
#include "viewer/palette.h"
#include "viewer/prompts.h"
#include "viewer/state.h"

namespace {
// The palette files the loads will read: the current folder's, or the archive's, or the ones
// dropped on the display.
void watch_palette_files() {
    screen_watch_file(WATCH_MAIN_PALETTE, main_palette_path().c_str());
    screen_watch_file(WATCH_INTRO_PALETTE, intro_palette_path().c_str());
}
} // namespace

void watch_viewer_files(const char* archive_path) {
    screen_watch_file(WATCH_ARCHIVE, archive_path);
    watch_palette_files();
}

int open_dropped_files() {
    int redraw = REDRAW_NONE;
    for (std::string path = screen_take_dropped_file(); !path.empty();
         path = screen_take_dropped_file()) {
        motion_stop(); // as a key of the viewer's does
        if (use_palette_file(path)) {
            watch_palette_files();
            const bool main = viewer.palette_source == PaletteSource::main;
            if (path.ends_with(main ? "palettes.flx" : "intropal.dat")) {
                reload_palette();
                redraw |= REDRAW_ALL;
            }
            continue;
        }
        // Any other file is an archive, opened as the load prompt opens the path typed.
        load_archive(path, utf8_to_cp437(path).c_str());
        redraw |= REDRAW_SHAPE | REDRAW_STATUS;
    }
    return redraw;
}

int reload_changed_files(int changes) {
    int redraw = REDRAW_NONE;
    const char* archive_path = screen_watch_path(WATCH_ARCHIVE);
    if ((changes & WATCH_ARCHIVE) != 0 && archive_path != nullptr) {
        if (ArchiveFile* file = archive_open(archive_path); file != nullptr) {
            viewer.shape_file.reset(file);
            viewer.last_shape = flx_last_entry(file);
            if (viewer.shape > viewer.last_shape) {
                viewer.shape = to_i16(viewer.last_shape);
            }
            redraw = REDRAW_ALL;
        }
    }
    if ((changes & WATCH_DROPPED) != 0) {
        redraw |= open_dropped_files();
    }
    const bool main = viewer.palette_source == PaletteSource::main;
    const int in_use = main ? WATCH_MAIN_PALETTE : WATCH_INTRO_PALETTE;
    // A palette file missing for a moment leaves the palette on the screen alone instead of
    // showing the loader's message.
    if ((changes & in_use) != 0 &&
        archive_openable((main ? main_palette_path() : intro_palette_path()).c_str())) {
        reload_palette();
        redraw = REDRAW_ALL;
    }
    return redraw;
}
