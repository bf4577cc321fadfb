// The viewer's entry, start-up and shutdown, the browsing loop and its key commands.
#pragma once

#include <cstdint>

// One whole run of the viewer over the command line: returns the exit status (0, or 1 when
// no display can be driven or no shape archive can be opened). Only main ends the process.
int run_viewer(int argc, char** argv);

// The three banner lines and the usage text.
void print_banner();
void print_usage();

// Closes the archive, sets the video mode found at start again, prints the banner and
// returns status for the caller to exit with.
int quit_viewer(int status);

// Asks for a shape number on rows 0 and 1 and returns it as a signed 16-bit value; a line
// with no number gives 0.
std::int16_t prompt_shape_number();
// Asks for a shape number and fits it to the open archive: sets viewer.last_shape, and lowers
// a number above it to it.
void choose_shape();

// Repaints and reads keys until Esc (or the end of input).
void browse_loop();
// Carries out one key command: changes the state and sets redraw for the next repaint.
void run_key_command(int key, int& redraw);

// The value a line starts with, read as "%d" reads it: blanks skipped, an optional sign,
// digits up to the first other character (0 when there are none; saturated when too long).
std::int32_t parse_decimal(const char* text);
