// The in-memory machine's system side: detection, video memory, the captured terminal.
#include "displays/memory/memory_state.h"
#include "screen/display.h"

// Keeps the one machine that the display's operations and the scripting functions share, built at
// the first call; what one run sets or captures stays until memory_reset.
MemoryMachine& memory_machine() {
    static MemoryMachine machine;
    return machine;
}

void memory_reset() {
    // Assigned in place, so references to the machine stay valid while its queues, strings and
    // snapshots are emptied.
    memory_machine() = MemoryMachine{};
    // Static because the screen chooses from this table later, at the next detection.
    static const Display* const displays[] = {&MEMORY_DISPLAY};
    screen_use_displays(displays);
}
void memory_set_video_memory(int kb) {
    memory_machine().video_memory_kb = kb;
}
void memory_fail_detection(bool fail) {
    memory_machine().fail_detection = fail;
}
const std::string& memory_terminal_output() {
    return memory_machine().terminal;
}
const std::string& memory_transcript() {
    return memory_machine().transcript;
}

bool memory::start(const DisplaySettings& /*settings*/, std::string* /*why*/) {
    return !memory_machine().fail_detection;
}

int memory::video_memory_kb() {
    return memory_machine().video_memory_kb;
}

void memory::terminal_write(const char* text, std::size_t length) {
    memory_machine().terminal.append(text, length);
    // Kept apart from terminal because memory::wait adds its "<key>" marks here alone.
    memory_machine().transcript.append(text, length);
}
