// The memory display's entry: the in-memory machine's operations under the name "memory".
#include "displays/memory/memory_display.h"
#include "displays/memory/memory_state.h"

constinit const Display MEMORY_DISPLAY = {
    .name = "memory",
    .needs_desktop = false,
    .scripted_time = true, // time passes where the key script says, so runs are repeatable
    .start = memory::start,
    .video_memory_kb = memory::video_memory_kb,
    .terminal_write = memory::terminal_write,
    .open = memory::open,
    .close = memory::close,
    .present = memory::present,
    .wait = memory::wait,
    .set_title = memory::set_title,
    .set_note = nullptr, // the title holds it
};
