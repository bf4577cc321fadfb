// The file watch's system side where the system tells nothing of changed files (the browser):
// the watch is on without a descriptor, and only the files the display reports it wrote
// (screen_watch_written) count as changed.
#include "screen/file_watch_system.h"

bool watch_system_open() {
    return true;
}

void watch_system_watch(int /*n*/, const std::string& /*path*/) {}

int watch_system_fd() {
    return -1;
}

int watch_system_read() {
    return 0;
}

void watch_system_stop() {}
