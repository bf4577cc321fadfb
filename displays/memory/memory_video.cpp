// The in-memory machine's display: it only remembers whether and how it is open.
#include "displays/memory/memory_state.h"

// Records the open state and size in the shared machine; while the flag is set, memory::wait
// leaves "<key>" out of the transcript.
void memory::open(int width, int height) {
    MemoryMachine& machine = memory_machine();
    machine.display_open = true;
    machine.width = width;
    machine.height = height;
    ++machine.opens;
}

void memory::close() {
    MemoryMachine& machine = memory_machine();
    machine.display_open = false;
    // A closed display reads as 0 x 0, but opens keeps counting until memory_reset.
    machine.width = 0;
    machine.height = 0;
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
