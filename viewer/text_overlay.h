// The viewer's text over the picture: its two operations that wipe text, the two status
// lines and the help screen. Its prompts are viewer/prompts.h.
#pragma once

// 39 spaces and "\n": wipes columns 0-38 of the row and moves to the next. 39, not 40: the
// viewer's texts stay within 39 columns, so that none wraps in the 40 of 320 x 200.
void blank_line();
// The same 39 spaces without the newline.
void blank_field();

// Wipes columns 0-38 of rows 23 and 24.
void clear_status();
// Rows 23 and 24: shape, last shape, rotation; frame, box and palette. Nothing when the
// status lines are off.
void show_status();
// The 14 help lines at the top; waits for a key, then wipes them.
void show_help();
