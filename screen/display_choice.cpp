// The choice of display over the table the program hands in (screen/display.h): with one
// display there is nothing to choose; with more, the first of them that starts, in the
// table's order, MORVEL_DISPLAY allowing only the one it names. Every display operation then
// goes to the display chosen. Before a choice, and when none could start, text and keys go to
// the table's first display.
#include "screen/display_choice.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "screen/display.h"
#include "screen/settings.h"
#include "screen/tick_timer.h"
#include "text/printable.h"

namespace {

std::span<const Display* const> table;
const Display* chosen = nullptr;
bool choice_made = false;
std::string failure; // why no display could start, told at exit after the viewer's message

void tell_failure() {
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", printable(failure).c_str());
    }
}

// "window nor terminal": the table's names as the warning of a bad MORVEL_DISPLAY lists them,
// after "neither" (two names), or after "none of" (more).
std::string names_listed() {
    std::string names;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i > 0) {
            names += i + 1 < table.size() ? ", " : table.size() == 2 ? " nor " : " or ";
        }
        names += table[i]->name;
    }
    return names;
}

// The display MORVEL_DISPLAY allows alone, or null when it allows any. A value that names no
// display of the table is reported on stderr and allows any.
const Display* asked_display() {
    const std::string& asked = settings().display;
    if (asked.empty()) {
        return nullptr;
    }
    for (const Display* display : table) {
        if (asked == display->name) {
            return display;
        }
    }
    std::fprintf(stderr, "morvel: MORVEL_DISPLAY=%s is %s %s; choosing the display\n",
                 printable(asked).c_str(), table.size() == 2 ? "neither" : "none of",
                 names_listed().c_str());
    return nullptr;
}

// The settings a display starts with: the displays' part of the record.
const DisplaySettings& display_settings() {
    return settings();
}

// Starts a display with the user's settings; a display whose time is scripted gets its ticks
// from its waits from then on.
bool start_display(const Display& display, std::string* why) {
    if (!display.start(display_settings(), why)) {
        return false;
    }
    screen_tick_scripted(display.scripted_time);
    return true;
}

// True when something names a desktop to open a window on: DISPLAY, WAYLAND_DISPLAY or an
// SDL video driver. Without one a window's drivers would only fail, and some of them (or the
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

// A display's reason as told: in its own words when it needs a desktop, else after its name.
// Nothing for an empty reason.
void add_reason(std::string& reasons, const Display& display, const std::string& why) {
    if (why.empty()) {
        return;
    }
    if (!reasons.empty()) {
        reasons += "; ";
    }
    reasons += display.needs_desktop ? why : std::string(display.name) + ": " + why;
}

// The first display of the table that starts, or null. The reasons kept for the exit: those
// of the displays skipped for want of a desktop, then that of the first display tried (the
// later ones' failures are its fallbacks and go untold).
const Display* choose(std::string& reasons) {
    if (table.size() == 1) {
        std::string why;
        const bool started = start_display(*table.front(), &why);
        add_reason(reasons, *table.front(), why);
        return started ? table.front() : nullptr;
    }
    const Display* asked = asked_display();
    bool tried = false;
    for (const Display* display : table) {
        if (asked != nullptr && asked != display) {
            continue;
        }
        // Unless it is asked for by name, a display that needs a desktop is not even started
        // without one.
        if (asked == nullptr && display->needs_desktop && !desktop_named()) {
            add_reason(reasons, *display,
                       std::string("no ") + display->name +
                           ": DISPLAY and WAYLAND_DISPLAY are not set");
            continue;
        }
        std::string why;
        if (start_display(*display, &why)) {
            return display;
        }
        if (!tried) {
            add_reason(reasons, *display, why);
        }
        tried = true;
    }
    return nullptr;
}

} // namespace

const Display* display_for_keys() {
    if (chosen != nullptr) {
        return chosen;
    }
    return table.empty() ? nullptr : table.front();
}

void screen_use_displays(std::span<const Display* const> displays) {
    table = displays;
    chosen = nullptr;
    choice_made = false;
    failure.clear();
}

bool display_start() {
    if (choice_made) {
        return chosen != nullptr;
    }
    choice_made = true;
    std::string reasons;
    chosen = choose(reasons);
    if (chosen == nullptr) {
        static bool told_at_exit = false;
        failure = reasons;
        if (!told_at_exit) {
            told_at_exit = true;
            std::atexit(tell_failure);
        }
    }
    return chosen != nullptr;
}

int display_video_memory_kb() {
    return chosen != nullptr ? chosen->video_memory_kb() : 0;
}

void display_terminal_write(const char* text, std::size_t length) {
    if (const Display* display = display_for_keys()) {
        display->terminal_write(text, length);
    }
}

void display_open(int width, int height) {
    if (chosen == nullptr) {
        display_start();
    }
    if (chosen != nullptr) {
        chosen->open(width, height);
    }
}

void display_close() {
    if (chosen != nullptr) {
        chosen->close();
    }
}

void display_set_title(const char* text) {
    if (chosen != nullptr && chosen->set_title != nullptr) {
        chosen->set_title(text);
    }
}

void display_set_note(const char* text) {
    if (chosen != nullptr && chosen->set_note != nullptr) {
        chosen->set_note(text);
    }
}
