// The file watch in the browser (screen/file_watch.h): the files are the page's, written into
// the program's in-memory file system when the user chooses or drops them, so the page itself
// tells which file it wrote (web_file_handed_in) and nothing needs watching. A file is written
// whole before it is told of, so a change is due at once: there is no debounce to wait out.
#include <emscripten.h>

#include <array>
#include <cstring>
#include <string>

#include "screen/file_watch.h"
#include "screen/tick_timer.h"

namespace {

constexpr int TARGETS = 3;

struct WatchState {
    std::array<std::string, TARGETS> paths; // as given, empty when the target isn't watched
    int pending = 0;
};

WatchState& state() {
    static WatchState watch;
    return watch;
}

int debounce_ms = WATCH_DEBOUNCE_MS;

// The slot of a WatchTarget bit, or -1.
int slot_of(int target) {
    for (int slot = 0; slot < TARGETS; ++slot) {
        if (target == 1 << slot) {
            return slot;
        }
    }
    return -1;
}

// Whether path names the file the page wrote as name in the current folder: the same name,
// perhaps after "./".
bool names_file(const std::string& path, const char* name) {
    std::size_t at = 0;
    while (path.compare(at, 2, "./") == 0) {
        at += 2;
    }
    return path.compare(at, std::string::npos, name) == 0;
}

} // namespace

// Called by the page after it wrote the file called name into the current folder; a null or
// empty name is ignored. The targets watching that file are due at the next drain.
extern "C" EMSCRIPTEN_KEEPALIVE void web_file_handed_in(const char* name) {
    if (name == nullptr || *name == '\0') {
        return;
    }
    WatchState& watch = state();
    for (int slot = 0; slot < TARGETS; ++slot) {
        const std::string& path = watch.paths[static_cast<std::size_t>(slot)];
        if (!path.empty() && names_file(path, name)) {
            watch.pending |= 1 << slot;
        }
    }
}

void screen_watch_set_debounce_ms(int ms) {
    debounce_ms = ms < 0 ? 0 : ms;
}

int screen_watch_debounce_ms() {
    return debounce_ms;
}

void screen_watch_file(int target, const char* path) {
    const int slot = slot_of(target);
    if (slot < 0 || path == nullptr) {
        return;
    }
    state().paths[static_cast<std::size_t>(slot)] = path;
}

const char* screen_watch_path(int target) {
    const int slot = slot_of(target);
    if (slot < 0 || state().paths[static_cast<std::size_t>(slot)].empty()) {
        return nullptr;
    }
    return state().paths[static_cast<std::size_t>(slot)].c_str();
}

// No descriptor: the page's key wait also ends when a file is handed in.
int screen_watch_fd() {
    return -1;
}

int screen_watch_drain() {
    const int due = state().pending;
    state().pending = 0;
    return screen_tick_take() ? due | WATCH_TICK : due;
}

int screen_watch_timeout_ms() {
    return state().pending != 0 ? 0 : screen_tick_timeout_ms();
}

void screen_watch_stop() {
    state() = WatchState{};
}
