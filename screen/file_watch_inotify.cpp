// The file watch's system side on Linux: inotify on the folders of each watched file's path.
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "screen/file_watch_system.h"

namespace {

// Changes that count: written in place, created, renamed over, removed, renamed away.
constexpr std::uint32_t EVENTS =
    IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ATTRIB;
// In the folders above: a folder of the path made, removed or renamed.
constexpr std::uint32_t PATH_EVENTS = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
constexpr std::size_t MAX_PATH_FOLDERS = 3;

// One folder of a watched file's path: the file's own, or one above it, watched so that the
// path is followed when a folder on it is removed and made again (rm -rf data; mkdir data:
// the old folder's watch sees nothing more, and while the viewer holds the old file open the
// kernel never tells that folder's removal).
struct PathFolder {
    std::string path;
    std::string child; // the name in it of the folder below on the path; the file for the first
    int descriptor = -1;
};

struct Watched {
    std::string path;                // as given
    std::string name;                // the file's name in its folder
    std::vector<PathFolder> folders; // the file's folder first, then each one above it
};

struct WatchState {
    int fd = -1;
    std::array<Watched, WATCH_FILES> files;
};

WatchState& state() {
    static WatchState watch;
    return watch;
}

// The folder that holds folder: "." for a bare name, "" for "." and "/" (none above).
std::string parent_of(const std::string& folder) {
    if (folder == "." || folder == "/") {
        return {};
    }
    const std::size_t slash = folder.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
}

// The last part of a path: what its folder calls it.
std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Drops a watch descriptor that no folder of any watched file uses any more.
void release(WatchState& watch, int descriptor) {
    if (descriptor < 0) {
        return;
    }
    for (const Watched& other : watch.files) {
        for (const PathFolder& folder : other.folders) {
            if (folder.descriptor == descriptor) {
                return;
            }
        }
    }
    inotify_rm_watch(watch.fd, descriptor);
}

// Watches every folder of file's path that exists now, in place of what was watched before.
void arm(WatchState& watch, Watched& file) {
    std::vector<int> old;
    for (PathFolder& folder : file.folders) {
        old.push_back(folder.descriptor);
        // Added to what the folder's watch holds already: another file may watch it for more.
        const std::uint32_t events = &folder == &file.folders.front() ? EVENTS : PATH_EVENTS;
        folder.descriptor =
            inotify_add_watch(watch.fd, folder.path.c_str(), events | IN_ONLYDIR | IN_MASK_ADD);
    }
    for (const int descriptor : old) {
        release(watch, descriptor);
    }
}

// Whether one event changes file: the file itself in its folder; or a folder of its path made,
// removed or renamed in the one above it, after which the path is watched again (a change too:
// the file may have come or gone with its folder).
bool changes_file(WatchState& watch, Watched& file, const inotify_event& event, const char* name) {
    if (event.len == 0) {
        return false;
    }
    const std::string named(name, strnlen(name, event.len));
    for (std::size_t i = 0; i < file.folders.size(); ++i) {
        const PathFolder& folder = file.folders[i];
        if (folder.descriptor < 0 || event.wd != folder.descriptor || named != folder.child) {
            continue;
        }
        if (i > 0) {
            arm(watch, file);
        }
        return true;
    }
    return false;
}

} // namespace

bool watch_system_open() {
    WatchState& watch = state();
    if (watch.fd < 0) {
        watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    }
    return watch.fd >= 0;
}

// The file's folder and at most two above it (rm -rf build/demo, or build with it), never the
// root: every folder watched wakes the viewer for what is made or removed in it.
void watch_system_watch(int n, const std::string& path) {
    WatchState& watch = state();
    if (watch.fd < 0 || n < 0 || n >= WATCH_FILES) {
        return;
    }
    Watched& file = watch.files[static_cast<std::size_t>(n)];
    std::vector<int> old;
    for (const PathFolder& folder : file.folders) {
        old.push_back(folder.descriptor);
    }
    file = Watched{};
    for (const int descriptor : old) {
        release(watch, descriptor);
    }
    file.path = path;
    file.name = name_of(file.path);
    std::string child = file.name;
    for (std::string folder = parent_of(file.path);
         !folder.empty() && file.folders.size() < MAX_PATH_FOLDERS &&
         (folder != "/" || file.folders.empty());
         folder = parent_of(folder)) {
        file.folders.push_back(PathFolder{folder, child, -1});
        child = name_of(folder);
    }
    arm(watch, file);
}

int watch_system_fd() {
    const WatchState& watch = state();
    for (const Watched& file : watch.files) {
        for (const PathFolder& folder : file.folders) {
            if (folder.descriptor >= 0) {
                return watch.fd;
            }
        }
    }
    return -1;
}

int watch_system_read() {
    WatchState& watch = state();
    if (watch.fd < 0) {
        return 0;
    }
    int changed = 0;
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
                Watched& file = watch.files[slot];
                const bool overflow = (event.mask & IN_Q_OVERFLOW) != 0;
                const bool watched = !file.folders.empty();
                if (watched && (overflow || changes_file(watch, file, event, name))) {
                    changed |= watch_file_target(static_cast<int>(slot));
                }
            }
            at = next;
        }
    }
    return changed;
}

void watch_system_stop() {
    WatchState& watch = state();
    if (watch.fd >= 0) {
        ::close(watch.fd);
    }
    watch = WatchState{};
}
