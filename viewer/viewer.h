// The viewer's entry, start-up and shutdown, the browsing loop and its key commands.
#pragma once

// One whole run of the viewer over the command line: returns the exit status (0, or 1 when
// no display can be driven or no shape archive can be opened). Only main ends the process.
int run_viewer(int argc, char** argv);

// The three banner lines and the usage text.
void print_banner();
void print_usage();

// Closes the archive, sets the video mode found at start again, prints the banner and
// returns status for the caller to exit with.
int quit_viewer(int status);

// Repaints and reads keys until Esc (or the end of input).
void browse_loop();
// Carries out one key command: changes the state and sets redraw for the next repaint.
void run_key_command(int key, int& redraw);
