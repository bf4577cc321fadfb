// The web display's keys: the page queues its keydown events (and its on-screen keys) as key
// values, and the viewer's key wait awaits the next one without any timer, the program's
// stack unwound meanwhile (asyncify), so that an idle page uses no CPU. A file the page hands
// in while the browsing loop waits ends that wait as a watched file's change does.
#include <emscripten.h>

#include "displays/web/web_keys.h"
#include "displays/web/web_ops.h"
#include "screen/display.h"
#include "screen/file_watch.h"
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

int pending_scan = -1; // scan code owed after the 0 of an extended key

// The next key code: 1-255, or 0 with the scan code kept for the next read. Key values the
// viewer has no code for (a character outside code page 437, or an unknown value) are
// dropped. With changes given, a watched change due before or during the wait ends it with
// DISPLAY_FILES_CHANGED.
int next_key(int* changes) {
    if (pending_scan >= 0) {
        const int scan = pending_scan;
        pending_scan = -1;
        return scan;
    }
    web_ops::present();
    for (;;) {
        if (changes != nullptr) {
            *changes = screen_watch_drain();
            if (*changes != 0) {
                return DISPLAY_FILES_CHANGED;
            }
        }
        const int value =
            changes != nullptr ? page_next_key(1, screen_watch_timeout_ms()) : page_next_key(0, -1);
        if (value >= WEB_SCAN_BASE && value < WEB_SCAN_BASE + 256) {
            pending_scan = value - WEB_SCAN_BASE;
            return 0;
        }
        if (value > 0 && value < WEB_SCAN_BASE) {
            const int code = unicode_to_cp437(static_cast<std::uint32_t>(value));
            if (code > 0) {
                return code;
            }
        }
        // WEB_FILES_HANDED_IN (or the tick's time), or a value with no key code: drain (above)
        // and wait again.
    }
}

} // namespace

int web_ops::read_key() {
    return next_key(nullptr);
}

int web_ops::read_key_or_change(int& changes) {
    changes = 0;
    return next_key(&changes);
}
