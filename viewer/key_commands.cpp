// The key commands of the browsing loop: which key changes which field, and what the next
// pass repaints.
#include "formats/flx.h"
#include "screen/platform.h"
#include "screen/scan_codes.h"
#include "viewer/motion.h"
#include "viewer/palette.h"
#include "viewer/prompts.h"
#include "viewer/shape_draw.h"
#include "viewer/state.h"
#include "viewer/text_overlay.h"
#include "viewer/viewer.h"

namespace {

// Moves to another shape: every such move starts at frame 0.
void step_shape(int delta) {
    // The sum may leave the valid range here. browse_loop calls wrap_shape after each command, so
    // with last_shape 250, Page Up from 200 gives 300 and lands on 0, while Page Down from 40
    // gives -60 and lands on 250.
    viewer.frame = 0;
    viewer.shape = to_i16(viewer.shape + delta);
}

// An entry with bytes to show: a record with an offset and a length above 0.
bool filled_entry(std::int32_t k) {
    const EntryRecord record = flx_entry_record(viewer.shape_file.get(), to_i16(k));
    return record.offset != 0 && record.length > 0;
}

// Moves to the next (direction 1) or previous (-1) shape that is not empty, wrapping around
// the archive; stays where it is, repainting nothing, when no other shape has any bytes.
void step_to_filled_shape(int direction, int& redraw) {
    const std::int32_t count = viewer.last_shape + 1;
    if (count <= 0) {
        redraw = REDRAW_NONE;
        return;
    }
    std::int32_t k = viewer.shape < 0 || viewer.shape > viewer.last_shape ? 0 : viewer.shape;
    for (std::int32_t tried = 1; tried < count; ++tried) {
        k = (k + direction + count) % count;
        if (filled_entry(k)) {
            viewer.frame = 0;
            viewer.shape = to_i16(k);
            return;
        }
    }
    redraw = REDRAW_NONE;
}

// Status lines are repainted after the help only if they are switched on; the shape is repainted
// either way.
int help_redraw() {
    show_help();
    return viewer.status_on ? REDRAW_SHAPE | REDRAW_STATUS : REDRAW_SHAPE;
}

// Cases that leave redraw alone keep the REDRAW_ALL that browse_loop set before the call, so a
// move to another shape repaints everything.
void extended_key(int scan, int& redraw) {
    switch (scan) {
    case SCAN_F1:
        redraw = help_redraw();
        break;
    case SCAN_HOME:
        viewer.frame = 0;
        viewer.shape = 0;
        break;
    case SCAN_UP:
        step_shape(10);
        break;
    case SCAN_PGUP:
        step_shape(100);
        break;
    case SCAN_LEFT:
        step_shape(-1);
        break;
    case SCAN_RIGHT:
        step_shape(1);
        break;
    case SCAN_END:
        viewer.frame = 0;
        viewer.shape = to_i16(viewer.last_shape);
        break;
    case SCAN_DOWN:
        step_shape(-10);
        break;
    case SCAN_PGDN:
        step_shape(-100);
        break;
    default:
        redraw = REDRAW_NONE;
        break;
    }
}

void next_frame(int& redraw) {
    // last_frame is the highest frame index, not a count, so 0 means a single frame and nothing to
    // step or repaint.
    if (viewer.last_frame == 0) {
        redraw = REDRAW_NONE;
        return;
    }
    viewer.frame = to_i16(viewer.frame + 1);
    if (viewer.frame > viewer.last_frame) {
        viewer.frame = 0;
    }
}

void previous_frame(int& redraw) {
    if (viewer.last_frame == 0) {
        redraw = REDRAW_NONE;
        return;
    }
    viewer.frame = to_i16(viewer.frame - 1);
    // Stepping back from frame 0 gives -1, which becomes last_frame.
    if (viewer.frame < 0) {
        viewer.frame = viewer.last_frame;
    }
}

void next_palette(int& redraw) {
    viewer.palette_index = to_i16(viewer.palette_index + 1);
    // palette_count is itself a valid index: with a count of 4 the cycle runs 0 to 4, and only 5
    // wraps to 0.
    if (viewer.palette_index > viewer.palette_count) {
        viewer.palette_index = 0;
    }
    // The index must be back in range before the reload.
    reload_palette();
    redraw = REDRAW_STATUS;
}

void previous_palette(int& redraw) {
    viewer.palette_index = to_i16(viewer.palette_index - 1);
    if (viewer.palette_index < 0) {
        viewer.palette_index = to_i16(viewer.palette_count);
    }
    reload_palette();
    redraw = REDRAW_STATUS;
}

void toggle_palette_file(int& redraw) {
    redraw = REDRAW_STATUS;
    viewer.palette_source =
        viewer.palette_source == PaletteSource::main ? PaletteSource::intro : PaletteSource::main;
    // A result of 1 puts the previous source back and adds the shape to the repaint.
    if (reload_palette() == 1) {
        viewer.palette_source = viewer.palette_source == PaletteSource::main ? PaletteSource::intro
                                                                             : PaletteSource::main;
        redraw |= REDRAW_SHAPE;
    }
    if (viewer.palette_index > viewer.palette_count) {
        viewer.palette_index = to_i16(viewer.palette_count);
    }
}

void toggle_status(int& redraw) {
    viewer.status_on = !viewer.status_on;
    // Turning the lines off wipes them, then repaints the frame they may have covered.
    redraw = viewer.status_on ? REDRAW_STATUS : REDRAW_CLEAR_STATUS | REDRAW_SHAPE;
}

void toggle_backdrop(int& redraw) {
    viewer.backdrop_on = !viewer.backdrop_on;
    redraw = REDRAW_SHAPE;
    // browse_loop erases before it draws, so the shape painted in the same pass survives the
    // erase.
    if (!viewer.backdrop_on) {
        redraw |= REDRAW_ERASE;
    }
    if (viewer.status_on) {
        redraw |= REDRAW_STATUS;
    }
}

void toggle_rotation(int& redraw) {
    // Erase with the box now on the screen, before the toggle changes what the box means.
    erase_shape(0, 0);
    viewer.rotated = !viewer.rotated;
    // REDRAW_ERASE is left out because the old box is already gone by now.
    redraw = REDRAW_SHAPE | REDRAW_STATUS;
}

} // namespace

void run_key_command(int key, int& redraw) {
    if (motion_key_command(key, redraw)) {
        return;
    }
    // Any other key stops the motion first and then does what it does.
    motion_stop();
    switch (key) {
    case '+':
    case '=': // the same key unshifted
        next_frame(redraw);
        break;
    case '.':
        step_to_filled_shape(1, redraw);
        break;
    case ',':
        step_to_filled_shape(-1, redraw);
        break;
    case '-':
        previous_frame(redraw);
        break;
    case '*':
        next_palette(redraw);
        break;
    case '/':
        previous_palette(redraw);
        break;
    case '?':
        redraw = help_redraw();
        break;
    case ' ':
        toggle_status(redraw);
        break;
    case 'C':
    case 'c':
        toggle_backdrop(redraw);
        break;
    case 'R':
    case 'r':
        toggle_rotation(redraw);
        break;
    case 'G':
    case 'g':
        viewer.shape = prompt_shape_number();
        viewer.frame = 0;
        break;
    case 'L':
    case 'l':
        prompt_load_file();
        redraw = REDRAW_SHAPE | REDRAW_STATUS;
        break;
    case 'P':
    case 'p':
        toggle_palette_file(redraw);
        break;
    case 0:
        extended_key(console_read_key(), redraw);
        break;
    default:
        redraw = REDRAW_NONE;
        break;
    }
}
