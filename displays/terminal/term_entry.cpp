// The terminal display's entry: the operations of displays/terminal/term_display.h under its name.
#include "displays/terminal/term_entry.h"

#include "displays/terminal/term_display.h"

constinit const Display TERMINAL_DISPLAY = {
    .name = "terminal",
    .needs_desktop = false,
    .start = term_start,
    .video_memory_kb = display_full_video_memory_kb,
    .terminal_write = term_terminal_write,
    .open = term_open_display,
    .close = term_close_display,
    .present = term_present,
    .read_key = term_read_key,
    .read_key_or_change = term_read_key_or_change,
    .set_title = nullptr, // the terminal's own title is its user's
    .set_note = term_set_note,
};
