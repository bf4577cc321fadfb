// The window display's entry: the operations of displays/window/sdl_display.h under its name.
#include "displays/window/window_entry.h"

#include "displays/window/sdl_display.h"

constinit const Display WINDOW_DISPLAY = {
    .name = "window",
    .needs_desktop = true,
    .start = sdl_start,
    .video_memory_kb = display_full_video_memory_kb,
    .terminal_write = sdl_terminal_write,
    .open = sdl_open_display,
    .close = sdl_close_display,
    .present = sdl_present,
    .read_key = sdl_read_key,
    .read_key_or_change = sdl_read_key_or_change,
    .set_title = sdl_set_title,
    .set_note = nullptr, // told in the window's title
};
