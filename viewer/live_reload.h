// The open archive and the palette files followed while the viewer runs: a change made by
// another program is shown as after a key, without one.
#pragma once

#include "screen/file_watch.h"

// The files the viewer watches, as targets of the screen's watch: the archive in use and the
// two palette files.
enum ViewerWatch : int {
    WATCH_ARCHIVE = watch_file_target(0),
    WATCH_MAIN_PALETTE = watch_file_target(1),
    WATCH_INTRO_PALETTE = watch_file_target(2),
};
static_assert(watch_file_number(WATCH_INTRO_PALETTE) >= 0, "a file the screen's watch can hold");

// Starts watching the archive at path (as the archive in use) and the two palette files of
// the current folder. Does nothing when the watch is off.
void watch_viewer_files(const char* archive_path);

// Opens again what changed: the archive (entry count read again, `shape` kept when still in
// range, else lowered to the last) and the palette in use. A file that can't be opened just
// now keeps the old one and its picture. Returns the repaint the change needs: REDRAW_ALL, or
// REDRAW_NONE when nothing in use could be read again.
// Files dropped on the display (WATCH_DROPPED) are taken too, as open_dropped_files does.
int reload_changed_files(int changes);
// Takes the files dropped on the display, in order: a file named "palettes.flx" or
// "intropal.dat" becomes the palette file of that name (and is loaded when it is the one in
// use); any other is opened as an archive typed at the load prompt would be, its shape
// prompt included. Stops frames in motion first. Returns the repaint they need.
int open_dropped_files();
