#include "screen/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "screen/dropped_files.h"
#include "screen/settings.h"
#include "screen/tick_timer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Changes that count: written in place, created, renamed over, removed, renamed away.
constexpr std::uint32_t EVENTS =
    IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ATTRIB;
constexpr int TARGETS = 3;

struct Watched {
    std::string path;   // as given
    std::string folder; // the folder watched, "." for a bare name
    std::string name;   // the file's name in it
    int descriptor = -1;
};

struct WatchState {
    bool started = false;
    int fd = -1;
    std::array<Watched, TARGETS> files;
    int pending = 0;
    Clock::time_point last_event{};
};

int debounce_ms = WATCH_DEBOUNCE_MS;

WatchState& state() {
    static WatchState watch;
    return watch;
}

int slot_of(int target) {
    switch (target) {
    case WATCH_ARCHIVE:
        return 0;
    case WATCH_MAIN_PALETTE:
        return 1;
    case WATCH_INTRO_PALETTE:
        return 2;
    default:
        return -1;
    }
}

// Opens the inotify descriptor once, unless MORVEL_WATCH=0.
void start() {
    WatchState& watch = state();
    if (watch.started) {
        return;
    }
    watch.started = true;
    if (!settings().watch) {
        return;
    }
    watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

} // namespace

void screen_watch_file(int target, const char* path) {
    const int slot = slot_of(target);
    start();
    WatchState& watch = state();
    if (slot < 0 || watch.fd < 0 || path == nullptr) {
        return;
    }
    Watched& file = watch.files[static_cast<std::size_t>(slot)];
    file = Watched{};
    file.path = path;
    const std::size_t slash = file.path.rfind('/');
    file.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.path.substr(0, slash);
    file.name = slash == std::string::npos ? file.path : file.path.substr(slash + 1);
    file.descriptor = inotify_add_watch(watch.fd, file.folder.c_str(), EVENTS | IN_ONLYDIR);
}

const char* screen_watch_path(int target) {
    const int slot = slot_of(target);
    if (slot < 0 || state().files[static_cast<std::size_t>(slot)].path.empty()) {
        return nullptr;
    }
    return state().files[static_cast<std::size_t>(slot)].path.c_str();
}

int screen_watch_fd() {
    const WatchState& watch = state();
    for (const Watched& file : watch.files) {
        if (file.descriptor >= 0) {
            return watch.fd;
        }
    }
    return -1;
}

namespace {

// How long until a pending change has been quiet for the debounce time: -1 when none is
// pending.
int files_timeout_ms() {
    const WatchState& watch = state();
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
    if (watch.fd < 0) {
        return 0;
    }
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(watch.fd, buffer, sizeof buffer);
        if (n <= 0) {
            break; // EAGAIN: all read
        }
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            inotify_event event{};
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof(inotify_event);
            const ssize_t next = at + static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            if (next > n) {
                break;
            }
            for (std::size_t slot = 0; slot < watch.files.size(); ++slot) {
                const Watched& file = watch.files[slot];
                const bool overflow = (event.mask & IN_Q_OVERFLOW) != 0;
                const bool ours = event.wd == file.descriptor && event.len > 0 &&
                                  file.name == std::string(name, strnlen(name, event.len));
                if (file.descriptor >= 0 && (overflow || ours)) {
                    watch.pending |= 1 << slot;
                    watch.last_event = Clock::now();
                }
            }
            at = next;
        }
    }
    if (watch.pending == 0 || files_timeout_ms() > 0) {
        return 0;
    }
    const int due = watch.pending;
    watch.pending = 0;
    return due;
}

} // namespace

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

int screen_watch_debounce_ms() {
    return debounce_ms;
}

void screen_watch_stop() {
    WatchState& watch = state();
    if (watch.fd >= 0) {
        ::close(watch.fd);
    }
    watch = WatchState{};
}
