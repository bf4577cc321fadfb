// The terminal display's entry: the operations of displays/terminal/terminal_display.h under
// its name.
#include "displays/terminal/terminal_entry.h"

#include "displays/terminal/terminal_display.h"

constinit const Display TERMINAL_DISPLAY = {
    .name = "terminal",
    .needs_desktop = false,
    .scripted_time = false,
    .start = terminal::start,
    .video_memory_kb = display_full_video_memory_kb,
    .terminal_write = terminal::terminal_write,
    .open = terminal::open,
    .close = terminal::close,
    .present = terminal::present,
    .wait = terminal::wait,
    .set_title = nullptr, // the terminal's own title is its user's
    .set_note = terminal::set_note,
};
