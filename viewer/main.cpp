// The morvel viewer in a window, or in the terminal it runs in when no window can open.
#include "displays/terminal/terminal_entry.h"
#include "displays/window/window_entry.h"
#include "screen/display.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
    // Tried in this order: the window first, the terminal when no window can open.
    static const Display* const displays[] = {&WINDOW_DISPLAY, &TERMINAL_DISPLAY};
    screen_use_displays(displays);
    return run_viewer(argc, argv);
}
