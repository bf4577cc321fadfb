// The browsing loop: repaint what the redraw mask says, read a key, carry it out, wrap the
// shape index into range.
#include "screen/platform.h"
#include "viewer/live_reload.h"
#include "viewer/shape_draw.h"
#include "viewer/state.h"
#include "viewer/text_overlay.h"
#include "viewer/viewer.h"

namespace {
// Shapes are always drawn at the top-left corner of the screen.
constexpr int ORIGIN_X = 0;
constexpr int ORIGIN_Y = 0;
constexpr int KEY_ESC = 27;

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
        if ((redraw & REDRAW_ERASE) != 0) {
            erase_shape(ORIGIN_X, ORIGIN_Y);
        }
        if ((redraw & REDRAW_CLEAR_STATUS) != 0) {
            clear_status();
        }
        if ((redraw & REDRAW_SHAPE) != 0) {
            draw_shape(ORIGIN_X, ORIGIN_Y);
        }
        if ((redraw & REDRAW_STATUS) != 0) {
            show_status();
        }
        int changes = 0;
        const int key = con_read_key_or_change(changes);
        if (key == KEY_FILES_CHANGED) {
            // Another program changed the archive or the palette: shown as after a key.
            redraw = reload_changed_files(changes);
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
