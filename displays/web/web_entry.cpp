// The web display's entry: the page's operations under the name "web".
#include "displays/web/web_entry.h"

#include "displays/web/web_ops.h"

constinit const Display WEB_DISPLAY = {
    .name = "web",
    .needs_desktop = false,
    .start = web_ops::start,
    .video_memory_kb = display_full_video_memory_kb,
    .terminal_write = web_ops::terminal_write,
    .open = web_ops::open_display,
    .close = web_ops::close_display,
    .present = web_ops::present,
    .read_key = web_ops::read_key,
    .read_key_or_change = web_ops::read_key_or_change,
    .set_title = web_ops::set_title,
    .set_note = nullptr, // told in the page's title
};
