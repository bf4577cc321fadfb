// The in-memory machine's display: it only remembers whether and how it is open.
#include "displays/memory/memory_state.h"
#include "framebuffer/framebuffer.h"

void memory_ops::open_display(int width, int height) {
    MemoryMachine& machine = memory_machine();
    machine.display_open = true;
    machine.width = width;
    machine.height = height;
    ++machine.opens;
}

void memory_ops::close_display() {
    MemoryMachine& machine = memory_machine();
    machine.display_open = false;
    machine.width = 0;
    machine.height = 0;
}

// Nothing shows this display but the snapshots: without them a present shows nothing, so
// text put since the last one isn't painted for it (the next write or read of the screen
// paints what is still wanted then).
void memory_ops::present() {
    if (memory_machine().take_snapshots) {
        screen_canvas().dirty = false;
    }
}

bool memory_display_open() {
    return memory_machine().display_open;
}
int memory_display_width() {
    return memory_machine().width;
}
int memory_display_height() {
    return memory_machine().height;
}
int memory_display_opens() {
    return memory_machine().opens;
}
