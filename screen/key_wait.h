// The key read of every display: the screen's policy, the same whatever the display. The
// frame is presented, then (for the browsing loop's wait) the file watch is looked at, and
// only then does the display wait, for at most as long as the watch lets it.
#pragma once

// The next key code from the display chosen (or the table's first): 1-255, or 0 followed at
// the next call by the PC scan code of an extended key; -1 once input has ended, or when the
// program handed no table. With changes given, a change of a watched file, a file dropped or
// handed in, or a tick that falls due before a key comes ends the wait instead, with
// KEY_FILES_CHANGED and *changes set to the WatchTarget bits (screen/file_watch.h); never
// between the 0 of an extended key and its scan code.
int key_wait(int* changes);
// Forgets an extended key's scan code still owed (for a new run).
void key_wait_reset();
