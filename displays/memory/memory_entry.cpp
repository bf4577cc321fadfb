// The memory display's entry: the in-memory machine's operations under the name "memory".
#include "displays/memory/memory_display.h"
#include "displays/memory/memory_state.h"

constinit const Display MEMORY_DISPLAY = {
    .name = "memory",
    .needs_desktop = false,
    .start = memory_ops::start,
    .video_memory_kb = memory_ops::video_memory_kb,
    .terminal_write = memory_ops::terminal_write,
    .open = memory_ops::open_display,
    .close = memory_ops::close_display,
    .present = memory_ops::present,
    .read_key = memory_ops::read_key,
    .read_key_or_change = memory_ops::read_key_or_change,
    .set_title = memory_ops::set_title,
    .set_note = nullptr, // the title holds it
};
