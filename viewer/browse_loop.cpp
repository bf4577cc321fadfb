// The browsing loop: repaint what the redraw mask says, read a key, carry it out, wrap the
// shape index into range.
#include "screen/file_watch.h"
#include "screen/platform.h"
#include "screen/scan_codes.h"
#include "viewer/live_reload.h"
#include "viewer/motion.h"
#include "viewer/shape_draw.h"
#include "viewer/state.h"
#include "viewer/text_overlay.h"
#include "viewer/viewer.h"
#include "viewer/window_title.h"

namespace {
// Below 0 becomes the last shape, above it 0: not modular, so big steps land on the ends.
void wrap_shape() {
    if (viewer.shape < 0) {
        viewer.shape = to_i16(viewer.last_shape);
    }
    if (viewer.shape > viewer.last_shape) {
        viewer.shape = 0;
    }
}
} // namespace

void browse_loop() {
    int redraw = REDRAW_ALL;
    for (;;) {
        // Shapes are drawn at the top-left corner of the screen; frames in motion are placed
        // by their hot spots.
        if ((redraw & REDRAW_ERASE) != 0) {
            const Placement shown = motion_shown();
            erase_shape(shown.screen_x, shown.screen_y);
        }
        if ((redraw & REDRAW_CLEAR_STATUS) != 0) {
            clear_status();
        }
        if ((redraw & REDRAW_SHAPE) != 0) {
            const Placement place = motion_placement();
            draw_shape(place.draw_x, place.draw_y);
            motion_record_draw(place);
        }
        if ((redraw & REDRAW_STATUS) != 0) {
            show_status();
        }
        show_title();
        int changes = 0;
        const int key = console_read_key_or_change(changes);
        if (key == KEY_FILES_CHANGED) {
            // Another program changed the archive or the palette: shown as after a key.
            redraw = reload_changed_files(changes);
            if ((changes & WATCH_ARCHIVE) != 0) {
                motion_follow_archive();
            }
            if ((changes & WATCH_TICK) != 0) {
                redraw |= motion_step();
            }
            wrap_shape();
            continue;
        }
        redraw = REDRAW_ALL;
        if (key == KEY_ESC) {
            return;
        }
        run_key_command(key, redraw);
        wrap_shape();
    }
}
