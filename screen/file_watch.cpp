// The file watch's own side, the same on every system: the targets' paths, the debounce of
// the changes the system tells of (screen/file_watch_system.h), the files a display wrote,
// and the drops and ticks reported with them.
#include "screen/file_watch.h"

#include <array>
#include <chrono>
#include <string>

#include "screen/dropped_files.h"
#include "screen/file_watch_system.h"
#include "screen/settings.h"
#include "screen/tick_timer.h"

namespace {

using Clock = std::chrono::steady_clock;

struct WatchState {
    bool started = false;
    bool on = false;                            // started, and the system's watch opened
    std::array<std::string, WATCH_FILES> paths; // as given; empty when the target isn't watched
    int pending = 0; // changes the system told of, waiting out the debounce
    int written = 0; // files a display wrote, due at once
    Clock::time_point last_event{};
};

// Kept outside WatchState, so that the reset in screen_watch_stop leaves it alone.
int debounce_ms = WATCH_DEBOUNCE_MS;

WatchState& state() {
    static WatchState watch;
    return watch;
}

// Opens the system's watch once, unless MORVEL_WATCH=0.
void start() {
    WatchState& watch = state();
    if (watch.started) {
        return;
    }
    watch.started = true;
    watch.on = settings().watch && watch_system_open();
}

// Whether path names the file written as name in the current folder: the same name, perhaps
// after "./".
bool names_file(const std::string& path, const char* name) {
    std::size_t at = 0;
    while (path.compare(at, 2, "./") == 0) {
        at += 2;
    }
    return path.compare(at, std::string::npos, name) == 0;
}

// How long until a pending change has been quiet for the debounce time: -1 when none is
// pending.
int files_timeout_ms() {
    const WatchState& watch = state();
    if (watch.written != 0) {
        return 0;
    }
    if (watch.pending == 0) {
        return -1;
    }
    const auto quiet =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - watch.last_event);
    const auto left = debounce_ms - quiet.count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The files' side of the drain: the targets whose changes are due, forgotten once returned.
int drain_files() {
    WatchState& watch = state();
    if (const int news = watch_system_read(); news != 0) {
        watch.pending |= news;
        watch.last_event = Clock::now();
    }
    int due = watch.written;
    watch.written = 0;
    if (watch.pending != 0 && files_timeout_ms() == 0) {
        due |= watch.pending;
        watch.pending = 0;
    }
    return due;
}

} // namespace

void screen_watch_file(int target, const char* path) {
    const int n = watch_file_number(target);
    start();
    WatchState& watch = state();
    if (n < 0 || !watch.on || path == nullptr) {
        return;
    }
    watch.paths[static_cast<std::size_t>(n)] = path;
    watch_system_watch(n, path);
}

const char* screen_watch_path(int target) {
    const int n = watch_file_number(target);
    if (n < 0 || state().paths[static_cast<std::size_t>(n)].empty()) {
        return nullptr;
    }
    return state().paths[static_cast<std::size_t>(n)].c_str();
}

// A null or empty name is ignored.
void screen_watch_written(const char* name) {
    if (name == nullptr || *name == '\0') {
        return;
    }
    WatchState& watch = state();
    for (int n = 0; n < WATCH_FILES; ++n) {
        const std::string& path = watch.paths[static_cast<std::size_t>(n)];
        if (!path.empty() && names_file(path, name)) {
            watch.written |= watch_file_target(n);
        }
    }
}

int screen_watch_fd() {
    return watch_system_fd();
}

int screen_watch_drain() {
    int due = drain_files();
    due |= screen_drops_pending() ? WATCH_DROPPED : 0;
    return screen_tick_take() ? due | WATCH_TICK : due;
}

int screen_watch_timeout_ms() {
    const int files = screen_drops_pending() ? 0 : files_timeout_ms();
    const int tick = screen_tick_timeout_ms();
    return files < 0 || (tick >= 0 && tick < files) ? tick : files;
}

void screen_watch_set_debounce_ms(int ms) {
    debounce_ms = ms < 0 ? 0 : ms;
}

void screen_watch_stop() {
    watch_system_stop();
    state() = WatchState{};
}
