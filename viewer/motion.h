// Frames in motion: the current shape's frames played in a loop, each placed by its hot spot
// so that the point they share stays put, at a speed of a few steps.
#pragma once

// Where the browsing loop draws the current frame and erases the one on the screen: (0, 0)
// unless frames are in motion.
struct Placement {
    int draw_x = 0; // the draw's origin (for a transposed draw, screen y)
    int draw_y = 0;
    int screen_x = 0; // where that puts the frame's box on the screen
    int screen_y = 0;
};

// The motion's keys: "A" plays and stops, "[" and "]" set the speed. Returns true when key is
// one of them (redraw is then set for the next pass); false for every other key.
bool motion_key_command(int key, int& redraw);
bool motion_playing();
// Stops the motion, if it plays: the frame shown is put back at the top-left and the status
// lines written again, so that the screen is the one the viewer shows without motion.
void motion_stop();
// One step of the motion: the next frame (after the last, the first). Returns the redraw.
int motion_step();
// The motion after the archive changed under it: its hot spots are read again.
void motion_follow_archive();
// Where the next draw goes, for the current frame.
Placement motion_placement();
// Where the frame on the screen was drawn (what an erase wipes), and the record of a draw.
Placement motion_shown();
void motion_record_draw(const Placement& place);
// Frames per second of the motion (kept when it stops).
int motion_frames_per_second();
// Back to no motion at the first speed, for a new run.
void motion_reset();
