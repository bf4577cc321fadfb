// What the viewer says in text mode when nobody reads its terminal (started from a desktop's
// menu or file manager: neither standard input nor standard output is a terminal, and the
// launcher said so): kept, and shown in a message box where the viewer waits for a key on it,
// or before its window opens. Started otherwise without a terminal (a script's </dev/null),
// the viewer behaves as ever: the key wait ends with the input.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "displays/window/window_internal.h"

namespace {

// At most this much is kept: a message box is no place for more.
constexpr std::size_t UNSEEN_LIMIT = 4096;

std::string unseen;

// A desktop's launcher names itself in the environment: GLib's (GNOME, and "gio launch")
// with the desktop entry it started, those with startup notification (KDE's, among others)
// with the start-up's id.
bool started_by_a_desktop() {
    for (const char* name :
         {"GIO_LAUNCHED_DESKTOP_FILE", "DESKTOP_STARTUP_ID", "XDG_ACTIVATION_TOKEN"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') {
            return true;
        }
    }
    return false;
}

bool nobody_reads_the_terminal() {
    return ::isatty(STDIN_FILENO) == 0 && ::isatty(STDOUT_FILENO) == 0 && started_by_a_desktop();
}

} // namespace

void window::note_unseen_text(const char* text, std::size_t length) {
    if (text == nullptr || !nobody_reads_the_terminal()) {
        return;
    }
    unseen.append(text, std::min(length, UNSEEN_LIMIT - std::min(unseen.size(), UNSEEN_LIMIT)));
}

bool window::show_unseen_text(bool error) {
    // Only text with something to read in it, and only on a desktop SDL's video runs on.
    if (unseen.find_first_not_of(" \n") == std::string::npos || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        unseen.clear();
        return false;
    }
    std::string text = unseen;
    unseen.clear();
    const std::string first = text.substr(0, text.find('\n'));
    const std::string title = "morvel: " + first;
    const Uint32 flags = error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    return SDL_ShowSimpleMessageBox(flags, title.c_str(), text.c_str(), nullptr) == 0;
}
