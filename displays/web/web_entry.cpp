// The web display's entry: the page's operations under the name "web".
#include "displays/web/web_entry.h"

#include "displays/web/web_display.h"

constinit const Display WEB_DISPLAY = {
    .name = "web",
    .needs_desktop = false,
    .scripted_time = false,
    .start = web::start,
    .video_memory_kb = display_full_video_memory_kb,
    .terminal_write = web::terminal_write,
    .open = web::open,
    .close = web::close,
    .present = web::present,
    .wait = web::wait,
    .set_title = web::set_title,
    .set_note = nullptr, // told in the page's title
};
