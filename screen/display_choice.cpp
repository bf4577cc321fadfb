// The viewer's display, chosen at adapter detection: a window when one can be opened, else
// the terminal when standard input and output are both one; MORVEL_DISPLAY=window or
// MORVEL_DISPLAY=terminal allows only that one. Every backend operation then goes to the
// display chosen. Before a choice, and when none could start, text goes to standard output
// and keys come from the terminal as a window-less run reads them.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "formats/printable.h"
#include "screen/backend.h"
#include "screen/sdl/sdl_display.h"
#include "screen/settings.h"
#include "screen/term/term_display.h"

namespace {

enum class Display { NONE, WINDOW, TERMINAL };
Display chosen = Display::NONE;
std::string failure; // why no display could start, told at exit after the viewer's message

void tell_failure() {
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", printable(failure).c_str());
    }
}

// MORVEL_DISPLAY from the settings: which displays may be tried. A bad value is reported on
// stderr and allows both.
void allowed_displays(bool& window, bool& terminal) {
    const Settings& s = settings();
    window = s.display != DisplayAllowed::TERMINAL;
    terminal = s.display != DisplayAllowed::WINDOW;
    settings_tell(s.display_warning);
}

// True when something names a desktop to open a window on: DISPLAY, WAYLAND_DISPLAY or an
// SDL video driver. Without one SDL's drivers would only fail, and some of them (or the
// libraries under them) say so on stderr.
bool desktop_named() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

} // namespace

// Chooses the display once; true when one started. Otherwise the reasons are kept and
// written to stderr, one line, when the program exits: the window's, or the terminal's when
// the terminal was asked for by name, or both when no desktop is named.
bool backend_start() {
    static bool started = false;
    if (started) {
        return chosen != Display::NONE;
    }
    started = true;
    bool window = true;
    bool terminal = true;
    allowed_displays(window, terminal);
    std::string why_window;
    std::string why_terminal;
    // Unless a window is asked for by name, SDL is not even started without a desktop: the
    // terminal is then the display, or there is none, with the reason in the viewer's words.
    if (window && terminal && !desktop_named()) {
        window = false;
        why_window = "no window: DISPLAY and WAYLAND_DISPLAY are not set";
    }
    if (window && sdl_start(&why_window)) {
        chosen = Display::WINDOW;
        return true;
    }
    if (terminal && term_start(&why_terminal)) {
        chosen = Display::TERMINAL;
        return true;
    }
    failure = window ? why_window : "terminal: " + why_terminal;
    if (!window && !why_window.empty()) {
        failure = why_window + "; terminal: " + why_terminal;
    }
    std::atexit(tell_failure);
    return false;
}

int backend_video_memory_kb() {
    return 1024;
}

void backend_terminal_write(const char* text, std::size_t length) {
    if (chosen == Display::TERMINAL) {
        term_terminal_write(text, length);
    } else {
        sdl_terminal_write(text, length);
    }
}

void backend_open_display(int width, int height) {
    if (chosen == Display::NONE) {
        backend_start();
    }
    if (chosen == Display::TERMINAL) {
        term_open_display(width, height);
    } else if (chosen == Display::WINDOW) {
        sdl_open_display(width, height);
    }
}

void backend_close_display() {
    if (chosen == Display::TERMINAL) {
        term_close_display();
    } else if (chosen == Display::WINDOW) {
        sdl_close_display();
    }
}

void backend_present() {
    if (chosen == Display::TERMINAL) {
        term_present();
    } else if (chosen == Display::WINDOW) {
        sdl_present();
    }
}

int backend_read_key() {
    return chosen == Display::TERMINAL ? term_read_key() : sdl_read_key();
}

int backend_read_key_or_change(int& changes) {
    if (chosen == Display::TERMINAL) {
        return term_read_key_or_change(changes);
    }
    return sdl_read_key_or_change(changes);
}
