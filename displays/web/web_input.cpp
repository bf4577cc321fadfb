// The web display's keys: the page queues its keydown events (and its on-screen keys) as key
// values, and the viewer's key wait awaits the next one without any timer, the program's
// stack unwound meanwhile (asyncify), so that an idle page uses no CPU. A file the page hands
// in while the browsing loop waits ends that wait with a wake that names it, which the screen
// takes as a watched file's change.
#include <emscripten.h>

#include <string>
#include <utility>
#include <vector>

#include "displays/web/web_display.h"
#include "displays/web/web_keys.h"
#include "screen/display.h"
#include "text/cp437.h"

namespace {

// clang-format off
// The next key value from the page's queue, waiting for one when it is empty; with watch set
// a file handed in ends the wait too (WEB_FILES_HANDED_IN), and so does timeout_ms passing
// when it is not negative (the tick of frames in motion).
EM_ASYNC_JS(int, page_next_key, (int watch, int timeout_ms), {
    return await Module.morvelPage.nextKey(watch !== 0, timeout_ms);
});
// clang-format on

int pending_scan = -1;           // scan code owed after the 0 of an extended key
std::vector<std::string> handed; // names of the files the page handed in, not yet told

// A wake that tells of the files handed in since the last one.
DisplayEvent wake_event() {
    DisplayEvent event = display_wake();
    event.written = std::move(handed);
    handed.clear();
    return event;
}

} // namespace

// Called by the page after it wrote the file called name into the current folder; a null or
// empty name is ignored. The browsing loop's next wait tells of it.
extern "C" EMSCRIPTEN_KEEPALIVE void web_file_handed_in(const char* name) {
    if (name != nullptr && *name != '\0' && handed.size() < 64) {
        handed.emplace_back(name);
    }
}

void web::forget_handed_in() {
    handed.clear();
}

// The next key code: 1-255, or 0 with the scan code kept for the next wait. Key values the
// viewer has no code for (a character outside code page 437, or an unknown value) are dropped.
// With watch.changes, a file handed in before or during the wait, or the timeout passing, ends
// it with a wake.
DisplayEvent web::wait(const DisplayWatch& watch) {
    if (pending_scan >= 0) {
        const int scan = pending_scan;
        pending_scan = -1;
        return display_key(scan);
    }
    for (;;) {
        if (watch.changes && !handed.empty()) {
            return wake_event();
        }
        const int value = watch.changes ? page_next_key(1, watch.timeout_ms) : page_next_key(0, -1);
        if (value >= WEB_SCAN_BASE && value < WEB_SCAN_BASE + 256) {
            pending_scan = value - WEB_SCAN_BASE;
            return display_key(0);
        }
        if (value > 0 && value < WEB_SCAN_BASE) {
            const int code = unicode_to_cp437(static_cast<std::uint32_t>(value));
            if (code > 0) {
                return display_key(code);
            }
        }
        if (watch.changes) {
            return wake_event(); // WEB_FILES_HANDED_IN, or the timeout passed
        }
        // A value with no key code: wait again.
    }
}
