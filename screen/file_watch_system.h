// The system's side of the file watch (screen/file_watch.h), private to it: what tells that a
// watched file may have changed. inotify on Linux (file_watch_inotify.cpp); nothing where the
// system has no such thing (file_watch_none.cpp: in the browser the display tells of the
// files it writes itself).
#pragma once

#include <string>

// The watched files: one slot each, WatchTarget bit 1 << slot.
constexpr int WATCH_SLOTS = 3;

// Opens the system's watch, once: false when it can't (no inotify, out of descriptors).
bool watch_system_open();
// Watches the file at path for slot (0 to WATCH_SLOTS - 1), in place of what the slot watched
// before; a path that can't be watched leaves the slot unwatched. Nothing before an open.
void watch_system_watch(int slot, const std::string& path);
// A descriptor that turns readable with news of the watched files; -1 when nothing is watched.
int watch_system_fd();
// Reads the news without blocking: the bits (1 << slot) of the slots whose files may have
// changed since the last read.
int watch_system_read();
// Closes the watch: nothing is watched until the next open.
void watch_system_stop();
