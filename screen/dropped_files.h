// Files dropped on the display (a window's drag and drop), queued until the browsing loop's
// key wait takes them: the watch's drain reports WATCH_DROPPED (screen/file_watch.h) while
// any is queued.
#pragma once

#include <string>

// Queues a dropped file's path (UTF-8). An empty or null path is dropped; at most 64 are
// kept, the later ones are dropped.
void screen_drop_file(const char* path);
bool screen_drops_pending();
// The earliest path queued, taken off the queue; "" when none is.
std::string screen_take_dropped_file();
// Empties the queue, for a new run.
void screen_drops_clear();
