// The screen's key wait and the frame it hands the display: one policy for every display.
#include "screen/key_wait.h"

#include "framebuffer/framebuffer.h"
#include "screen/console_grid.h"
#include "screen/display_choice.h"
#include "screen/dropped_files.h"
#include "screen/file_watch.h"
#include "screen/platform.h"
#include "screen/tick_timer.h"
#include "screen/video_mode.h"

namespace {

// The display returned the 0 of an extended key: its scan code comes at the next read, which
// nothing else may end.
bool scan_owed = false;

bool frame_changed() {
    return screen_canvas().dirty;
}

const Canvas& frame_canvas() {
    return screen_canvas();
}

void frame_to_argb(std::uint32_t* out, int pitch, int scale) {
    screen_to_argb_scaled(out, pitch, scale);
}

// Takes in what woke the display besides its watch: a tick of its script, files dropped on
// it, files it wrote. Ticks count only in the wait that looks for them.
void take_wake(const DisplayEvent& event, bool changes) {
    if (event.tick && changes) {
        screen_tick_fire();
    }
    for (const std::string& path : event.dropped) {
        screen_drop_file(path.c_str());
    }
    for (const std::string& name : event.written) {
        screen_watch_written(name.c_str());
    }
}

} // namespace

DisplayFrame screen_frame() {
    DisplayFrame frame;
    frame.width = video_mode_width();
    frame.height = video_mode_height();
    frame.columns = console_columns();
    frame.rows = console_rows();
    frame.cell_height = console_cell_height();
    frame.changed = frame_changed;
    frame.canvas = frame_canvas;
    frame.dac = screen_dac;
    frame.to_argb = frame_to_argb;
    frame.char_at = console_char_at;
    frame.row_text = console_row_text;
    return frame;
}

void screen_frame_shown() {
    screen_canvas().dirty = false;
}

void key_wait_reset() {
    scan_owed = false;
}

// Present once, then drain and wait until a key, the end, or a change that falls due.
int key_wait(int* changes) {
    if (changes != nullptr) {
        *changes = 0;
    }
    const Display* display = display_for_keys();
    if (display == nullptr) {
        return -1;
    }
    if (display->present(screen_frame())) {
        screen_frame_shown();
    }
    const bool watching = changes != nullptr && !scan_owed;
    for (;;) {
        DisplayWatch watch;
        if (watching) {
            *changes = screen_watch_drain();
            if (*changes != 0) {
                return KEY_FILES_CHANGED;
            }
            watch.changes = true;
            watch.fd = screen_watch_fd();
            watch.timeout_ms = screen_watch_timeout_ms();
        }
        const DisplayEvent event = display->wait(watch);
        switch (event.kind) {
        case DisplayEvent::KEY:
            scan_owed = event.key == 0 && !scan_owed;
            return event.key;
        case DisplayEvent::END:
            scan_owed = false;
            return -1;
        default:
            take_wake(event, watching);
            break;
        }
    }
}
