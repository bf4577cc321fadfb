// The system's side of the file watch (screen/file_watch.h), private to it: what tells that a
// watched file may have changed. inotify on Linux (file_watch_inotify.cpp); nothing where the
// system has no such thing (file_watch_none.cpp: in the browser the display tells of the
// files it writes itself).
#pragma once

#include <string>

#include "screen/file_watch.h" // WATCH_FILES

// Opens the system's watch, once: false when it can't (no inotify, out of descriptors).
bool watch_system_open();
// Watches the file at path as file number n (0 to WATCH_FILES - 1), in place of what n
// watched before; a path that can't be watched leaves n unwatched. Nothing before an open.
void watch_system_watch(int n, const std::string& path);
// A descriptor that turns readable with news of the watched files; -1 when nothing is watched.
int watch_system_fd();
// Reads the news without blocking: the targets (watch_file_target) of the files that may have
// changed since the last read.
int watch_system_read();
// Closes the watch: nothing is watched until the next open.
void watch_system_stop();
