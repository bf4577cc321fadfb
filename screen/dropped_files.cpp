/*
 * Passes paths first in, first out through one function-local deque, built on first use and shared
 * by every function here.
 */
#include "screen/dropped_files.h"

#include <deque>

namespace {

constexpr std::size_t MAX_QUEUED = 64;

std::deque<std::string>& queue() {
    static std::deque<std::string> paths;
    return paths;
}

} // namespace

void screen_drop_file(const char* path) {
    // Null is tested first because path[0] would dereference it.
    if (path == nullptr || path[0] == '\0' || queue().size() >= MAX_QUEUED) {
        return;
    }
    queue().emplace_back(path);
}

bool screen_drops_pending() {
    return !queue().empty();
}

std::string screen_take_dropped_file() {
    if (queue().empty()) {
        return {};
    }
    // Taken before pop_front, which destroys the front element.
    std::string path = std::move(queue().front());
    queue().pop_front();
    return path;
}

void screen_drops_clear() {
    queue().clear();
}
