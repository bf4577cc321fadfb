// What the viewer shows, in words, outside the screen (a window's title): the archive, the
// shape and frame, the palette file and palette in use, frames in motion, and a message the
// screen lost to what was written over it.
#pragma once

#include <string>

// A message of the viewer's that the screen may lose (the palette loader's, which the shape
// prompt writes over at start-up): kept for the title, and given to the display as its note
// (screen_set_note), until a palette loads. The trailing newline is dropped; null is taken as
// none.
void note_palette_failure(const char* message);
// A palette loaded: the note goes.
void note_palette_loaded();
// The title for the state now, e.g. "shapes.vga: shape 15/123, frame 2/3, palettes.flx 0/11 -
// morvel"; names from outside are made printable.
std::string viewer_title();
// Gives the display viewer_title().
void show_title();
// Back to no note, for a new run.
void reset_title();
