// Watching the files the program shows, so that a change made by another program (written in
// place, or replaced by a rename as editors and morvel-tool pack do) can be shown without a key.
// The folder of each file is watched (inotify), so a file replaced by a rename or missing for a
// moment is still followed by its name; so are the two folders above it, so that a folder
// removed and made again (rm -rf data; mkdir data) is watched again. Where the system tells
// nothing of changed files (the browser), the display tells of the files it wrote itself
// (screen_watch_written). The screen's key wait (screen/key_wait.h) hands the display
// screen_watch_fd() to wait on and calls screen_watch_drain() when it turns readable or
// screen_watch_timeout_ms() passes. MORVEL_WATCH=0 in the environment turns the watch off.
#pragma once

// Up to WATCH_FILES files are watched at once, file n (0 to WATCH_FILES - 1) as the target
// watch_file_target(n); what each file is, the program that watches it names.
constexpr int WATCH_FILES = 3;
constexpr int watch_file_target(int n) {
    return 1 << n;
}
// The file number of a target, or -1 for a value that is no file's target.
constexpr int watch_file_number(int target) {
    for (int n = 0; n < WATCH_FILES; ++n) {
        if (target == watch_file_target(n)) {
            return n;
        }
    }
    return -1;
}
// The bits screen_watch_drain returns: the targets of the files, and two that are no file:
// WATCH_TICK, the tick of frames in motion (screen/tick_timer.h), and WATCH_DROPPED, files
// dropped on the display (screen/dropped_files.h).
enum WatchTarget : int {
    WATCH_TICK = 8,
    WATCH_DROPPED = 16,
};
static_assert(WATCH_TICK == watch_file_target(WATCH_FILES), "the tick's bit follows the files'");

// A change is reported once its file has been quiet this long, so that a file caught half
// written is read when it is complete.
constexpr int WATCH_DEBOUNCE_MS = 50;

// Sets how long a change must be quiet before it is reported (WATCH_DEBOUNCE_MS until set; kept
// across screen_watch_stop). 0 reports a change at the first drain that reads it: for a caller
// whose writes are complete before it looks (the memory display's scripted changes).
void screen_watch_set_debounce_ms(int ms);

// Watches path as target (watch_file_target of a file number), in place of the path that
// target had; any other target is ignored. Does nothing when the watch is off or the system's
// watch can't be opened; a folder that can't be watched leaves that target unwatched. Never
// fails.
void screen_watch_file(int target, const char* path);
// The path watched as target, or nullptr.
const char* screen_watch_path(int target);
// A display wrote the file called name into the current folder, whole: the targets watching
// that file are due at the next drain, without a debounce. A null or empty name is ignored.
void screen_watch_written(const char* name);
// A descriptor that turns readable when a watched file may have changed; -1 when there is no
// watch (off, or nothing watched).
int screen_watch_fd();
// Reads what the descriptor holds without blocking. Returns the targets whose files changed and
// have been quiet for the debounce time since, and forgets them, with WATCH_TICK when a tick
// is due (and taken); 0 when none is due yet.
int screen_watch_drain();
// How long a key wait may block before screen_watch_drain has a change or a tick due: -1 when
// none is pending, else milliseconds (0 when one is due now).
int screen_watch_timeout_ms();
// Stops watching and closes the descriptor (for a new run in the same process).
void screen_watch_stop();
