// The window display's system side: starting SDL's video, and the terminal the program was
// started from, whose signals (SIGINT, SIGTERM and SIGHUP end input instead of killing the
// program, so that the viewer leaves through its own shutdown) the terminal layer handles.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "displays/window/window_display.h"
#include "displays/window/window_internal.h"
#include "tty/tty.h"

namespace {

// Runs on the terminal layer's thread once SIGINT, SIGTERM or SIGHUP came: queues SDL_QUIT, so
// that a blocked SDL_WaitEvent returns and the viewer sees the end of input.
void push_quit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

// True for the drivers SDL falls back to without a display, which draw nowhere: a window
// there would leave the user waiting in front of nothing. They count only when asked for by
// name in SDL_VIDEODRIVER.
bool draws_nowhere(const char* driver) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    return (chosen == nullptr || *chosen == '\0') &&
           (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Starts SDL's video and returns the driver's name, or null when SDL_Init failed. When a
// display is named (DISPLAY or WAYLAND_DISPLAY) but SDL could only fall back to a driver that
// draws nowhere, it tries again twice, 150 ms apart: a display server that
// is just starting, or busy, can refuse a connection for a moment.
const char* start_video() {
    const bool display_named =
        std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    constexpr int ATTEMPTS = 3;
    for (int attempt = 1;; ++attempt) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            return nullptr;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver == nullptr || !display_named || !draws_nowhere(driver) || attempt == ATTEMPTS) {
            return driver != nullptr ? driver : "";
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Delay(150);
    }
}

} // namespace

// Starts SDL's video once. True when it runs and has at least one display; otherwise false
// with the reason in *why (at the first call).
bool window::start(const DisplaySettings& settings, std::string* why) {
    keep_settings(settings);
    static bool started = false;
    static bool usable = false;
    if (started) {
        return usable;
    }
    started = true;
    // The terminal layer handles SIGINT, SIGTERM and SIGHUP; SDL must not replace them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const char* driver = start_video();
    if (driver == nullptr) {
        *why = std::string("SDL: ") + SDL_GetError();
        return false;
    }
    if (draws_nowhere(driver)) {
        *why = std::string("SDL: no display to open a window on (only the ") + driver +
               " video driver started; is DISPLAY set?)";
        return false;
    }
    const int displays = SDL_GetNumVideoDisplays();
    if (displays <= 0) {
        *why = std::string("SDL: no video display found") +
               (displays < 0 ? std::string(" (") + SDL_GetError() + ")" : "");
        return false;
    }
    // SDL is not shut down at exit: the process ends right after, which closes the display
    // connections and frees all, and SDL_Quit would only risk a wrong exit status. SDL wakes
    // its blocking event wait by sending the window a message over a second X connection;
    // the X server may take the last such message (from the key that ended the viewer) after
    // SDL_Quit destroyed the window, and SDL_Quit then waits for that connection's answers,
    // gets BadWindow, and Xlib's default handler prints it and exits with status 1. Nothing
    // SDL_Quit would undo outlives the process: the window is a desktop full-screen one at
    // most (no video mode is changed) and the server drops the rest of a client's state when
    // it disconnects.
    tty_catch_signals();
    tty_call_on_end(push_quit);
    usable = true;
    return true;
}

void window::terminal_write(const char* text, std::size_t length) {
    tty_write(text, length);
    note_unseen_text(text, length);
}
