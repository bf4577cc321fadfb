// Key input of the window display: window events turned into the PC console's key codes, or,
// without a window, keys read from the terminal. Printable characters come from text input
// (so that they follow the keyboard layout and count once), Esc, Enter, Backspace, Tab and
// the extended keys from key-down events by scancode.
#include <SDL.h>
#include <poll.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "displays/window/window_display.h"
#include "displays/window/window_internal.h"
#include "screen/display.h"
#include "screen/scan_codes.h"
#include "text/cp437.h"
#include "tty/tty.h"
#include "tty/tty_keys.h"

namespace {

constexpr int NO_KEY = -2; // an event that is not a key
constexpr int END = -1;

bool ended = false;
int pending_scan = -1;            // scan code owed after the 0 of an extended key
std::string pending_text;         // CP437 bytes of a text input event not yet returned
bool drop_text = false;           // the next event may be the text of a stale key repeat: drop it
std::vector<std::string> dropped; // paths of files dropped since the last wake

// PC scan code of each SDL scancode that is an extended key; 0 for every other.
constexpr std::array<std::uint8_t, 128> EXTENDED = [] {
    std::array<std::uint8_t, 128> t{};
    for (int i = 0; i < 10; ++i) {
        t[SDL_SCANCODE_F1 + i] = static_cast<std::uint8_t>(scan_of_function_key(i + 1));
    }
    t[SDL_SCANCODE_F11] = SCAN_F11;
    t[SDL_SCANCODE_F12] = SCAN_F12;
    t[SDL_SCANCODE_HOME] = SCAN_HOME;
    t[SDL_SCANCODE_UP] = SCAN_UP;
    t[SDL_SCANCODE_PAGEUP] = SCAN_PGUP;
    t[SDL_SCANCODE_LEFT] = SCAN_LEFT;
    t[SDL_SCANCODE_RIGHT] = SCAN_RIGHT;
    t[SDL_SCANCODE_END] = SCAN_END;
    t[SDL_SCANCODE_DOWN] = SCAN_DOWN;
    t[SDL_SCANCODE_PAGEDOWN] = SCAN_PGDN;
    t[SDL_SCANCODE_INSERT] = SCAN_INSERT;
    t[SDL_SCANCODE_DELETE] = SCAN_DELETE;
    // The keypad's navigation keys, which count only while NumLock is off.
    t[SDL_SCANCODE_KP_7] = SCAN_HOME;
    t[SDL_SCANCODE_KP_8] = SCAN_UP;
    t[SDL_SCANCODE_KP_9] = SCAN_PGUP;
    t[SDL_SCANCODE_KP_4] = SCAN_LEFT;
    t[SDL_SCANCODE_KP_6] = SCAN_RIGHT;
    t[SDL_SCANCODE_KP_1] = SCAN_END;
    t[SDL_SCANCODE_KP_2] = SCAN_DOWN;
    t[SDL_SCANCODE_KP_3] = SCAN_PGDN;
    t[SDL_SCANCODE_KP_0] = SCAN_INSERT;
    t[SDL_SCANCODE_KP_PERIOD] = SCAN_DELETE;
    return t;
}();

bool is_keypad_digit_or_point(SDL_Scancode code) {
    return code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_PERIOD;
}

// PC scan code of an extended key, or 0 when the key is none (or a keypad key with NumLock
// on, which types its digit instead).
int scan_code_of(const SDL_Keysym& key) {
    const auto index = static_cast<std::size_t>(key.scancode);
    if (index >= EXTENDED.size()) {
        return 0;
    }
    if (is_keypad_digit_or_point(key.scancode) && (key.mod & KMOD_NUM) != 0) {
        return 0;
    }
    return EXTENDED[index];
}

// True when a repeat of a held key is stale: a later repeat of the same key is already
// queued, or the key's release is. Taking only the newest repeat keeps a held key from
// running ahead of the repaints, and dropping those that came before the release makes the
// viewer stop once the repaint under way when the key was let go is done.
bool stale_repeat(SDL_Scancode code) {
    SDL_PumpEvents(); // take in what arrived while the last key was being handled
    SDL_Event queued[64];
    const int count = SDL_PeepEvents(queued, 64, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP);
    for (int i = 0; i < count; ++i) {
        const SDL_KeyboardEvent& key = queued[i].key;
        if (key.keysym.scancode == code && (key.type == SDL_KEYUP || key.repeat != 0)) {
            return true;
        }
    }
    return false;
}

// Key code of a key-down event: 27, 13, 8, 9, or 0 with the scan code kept for the next
// read; NO_KEY for keys that arrive as text input, Alt+Enter (which switches full screen) and
// stale repeats.
int key_of_key_down(const SDL_KeyboardEvent& event) {
    const SDL_Keysym& key = event.keysym;
    if (event.repeat != 0 && stale_repeat(key.scancode)) {
        drop_text = true;
        return NO_KEY;
    }
    drop_text = false;
    const bool enter = key.scancode == SDL_SCANCODE_RETURN ||
                       key.scancode == SDL_SCANCODE_KP_ENTER ||
                       key.scancode == SDL_SCANCODE_RETURN2;
    if (enter && (key.mod & KMOD_ALT) != 0) {
        if (event.repeat == 0) {
            window::toggle_fullscreen();
        }
        return NO_KEY;
    }
    if (enter) {
        return KEY_ENTER;
    }
    switch (key.scancode) {
    case SDL_SCANCODE_ESCAPE:
        return KEY_ESC;
    case SDL_SCANCODE_BACKSPACE:
        return KEY_BACKSPACE;
    case SDL_SCANCODE_TAB:
        return KEY_TAB;
    default:
        break;
    }
    const int scan = scan_code_of(key);
    if (scan == 0) {
        return NO_KEY;
    }
    pending_scan = scan;
    return 0;
}

// First CP437 byte of a text input event (the rest kept for the next reads); NO_KEY when
// none of its characters exists in CP437.
int key_of_text(const char* utf8) {
    if (drop_text) {
        drop_text = false;
        return NO_KEY;
    }
    for (const char byte : utf8_to_cp437(utf8)) {
        if (byte != '\0') { // a 0 would read as the prefix of an extended key
            pending_text.push_back(byte);
        }
    }
    if (pending_text.empty()) {
        return NO_KEY;
    }
    const auto first = static_cast<unsigned char>(pending_text.front());
    pending_text.erase(0, 1);
    return first;
}

// The watched files' descriptor turned readable: an event SDL_WaitEvent returns for, pushed
// by a thread that polls the descriptor (SDL can't wait on one itself). The thread polls once
// per arming and then parks until the descriptor has been drained, so it never spins.
constexpr int WATCH_EVENT = -4; // key_of_event's code for it
Uint32 watch_event_type = 0;    // registered with SDL when the thread starts
std::mutex watch_mutex;
std::condition_variable watch_armed_cv;
bool watch_armed = false;   // the thread may poll (guarded by watch_mutex)
bool watch_polling = false; // armed and no event seen since: the main thread's view

void watch_thread_body(int fd) {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(watch_mutex);
            watch_armed_cv.wait(lock, [] { return watch_armed; });
            watch_armed = false;
        }
        pollfd watched{fd, POLLIN, 0};
        while (poll(&watched, 1, -1) < 0 && errno == EINTR) {
        }
        SDL_Event event{};
        event.type = watch_event_type;
        SDL_PushEvent(&event);
    }
}

// Starts the thread once there is a watch, and lets it poll unless it already does. The thread
// is detached: it sleeps in poll or on the condition and ends with the process.
void arm_watch_thread(int fd) {
    if (fd < 0 || watch_polling) {
        return;
    }
    if (watch_event_type == 0) {
        watch_event_type = SDL_RegisterEvents(1);
        if (watch_event_type == static_cast<Uint32>(-1)) {
            return;
        }
        std::thread(watch_thread_body, fd).detach();
    }
    watch_polling = true;
    {
        const std::lock_guard<std::mutex> lock(watch_mutex);
        watch_armed = true;
    }
    watch_armed_cv.notify_one();
}

// The mouse wheel browses shapes: a step away from the user (up) is Left, the previous shape,
// one towards the user (down) Right, the next; a wheel that turns sideways only, nothing.
int key_of_wheel(const SDL_MouseWheelEvent& wheel) {
    const int away = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
    if (away == 0) {
        return NO_KEY;
    }
    pending_scan = away > 0 ? SCAN_LEFT : SCAN_RIGHT;
    return 0;
}

// Key code of any event: as above, END for the end of input (quit, window closed), NO_KEY
// for everything else, after redrawing the window where the event asks for it.
int key_of_event(const SDL_Event& event) {
    // The text of a key comes right after its key-down event; anything else in between means
    // the dropped repeat had none (an arrow key), and the next text belongs to another key.
    if (event.type != SDL_TEXTINPUT && event.type != SDL_KEYDOWN) {
        drop_text = false;
    }
    if (watch_event_type != 0 && event.type == watch_event_type) {
        watch_polling = false;
        return WATCH_EVENT;
    }
    switch (event.type) {
    case SDL_QUIT:
        return END;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            return END;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            window::redraw();
            break;
        default:
            break;
        }
        return NO_KEY;
    case SDL_RENDER_TARGETS_RESET:
        window::redraw();
        return NO_KEY;
    case SDL_KEYDOWN:
        return key_of_key_down(event.key);
    case SDL_MOUSEWHEEL:
        return key_of_wheel(event.wheel);
    case SDL_DROPFILE:
        // Handed to the screen with the wake, for the browsing loop's wait.
        if (event.drop.file != nullptr) {
            dropped.emplace_back(event.drop.file);
        }
        SDL_free(event.drop.file);
        return WATCH_EVENT;
    case SDL_TEXTINPUT:
        return key_of_text(event.text.text);
    default:
        return NO_KEY;
    }
}

DisplayEvent end_event() {
    ended = true;
    return DisplayEvent{};
}

} // namespace

// Next key: 1-255, or 0 and then the scan code of an extended key, or the end once input has
// ended (the window was closed, SIGINT, SIGTERM or SIGHUP came, the terminal's input ended or
// failed); from then on the end at once, for ever. Without a window the key comes from the
// terminal, as the terminal display reads it in text mode. With a window open it blocks in
// SDL_WaitEvent until an event comes; any event but a key (the watch's descriptor turning
// readable, a file dropped, a redraw) or the watch's timeout passing ends it with a wake.
DisplayEvent window::wait(const DisplayWatch& watch) {
    // Started from a desktop, the key wait after a message is its message box.
    if (!is_open() && show_unseen_text(true)) {
        return display_key(KEY_ENTER);
    }
    if (ended || tty_ended()) {
        return end_event();
    }
    if (pending_scan >= 0) {
        const int scan = pending_scan;
        pending_scan = -1;
        return display_key(scan);
    }
    if (!pending_text.empty()) {
        const auto first = static_cast<unsigned char>(pending_text.front());
        pending_text.erase(0, 1);
        return display_key(first);
    }
    if (!is_open()) {
        const int key = tty_text_key();
        return key < 0 ? end_event() : display_key(key);
    }
    if (watch.changes) {
        arm_watch_thread(watch.fd);
    }
    SDL_Event event;
    const int got = watch.timeout_ms >= 0 ? SDL_WaitEventTimeout(&event, watch.timeout_ms)
                                          : SDL_WaitEvent(&event);
    if (tty_ended() || (got == 0 && watch.timeout_ms < 0)) {
        return end_event();
    }
    DisplayEvent woke = display_wake();
    if (got == 0) {
        return woke; // the timeout passed
    }
    const int key = key_of_event(event);
    if (key == END) {
        return end_event();
    }
    if (key != NO_KEY && key != WATCH_EVENT) {
        return display_key(key);
    }
    woke.dropped = std::move(dropped);
    dropped.clear();
    return woke;
}
