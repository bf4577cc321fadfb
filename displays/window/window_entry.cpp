// The window display's entry: the operations of displays/window/window_display.h under its
// name.
#include "displays/window/window_entry.h"

#include "displays/window/window_display.h"

constinit const Display WINDOW_DISPLAY = {
    .name = "window",
    .needs_desktop = true,
    .scripted_time = false,
    .start = window::start,
    .video_memory_kb = display_full_video_memory_kb,
    .terminal_write = window::terminal_write,
    .open = window::open,
    .close = window::close,
    .present = window::present,
    .wait = window::wait,
    .set_title = window::set_title,
    .set_note = nullptr, // told in the window's title
};
