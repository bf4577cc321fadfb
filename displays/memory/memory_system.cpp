// The in-memory machine's system side: detection, video memory, the captured terminal.
#include "displays/memory/memory_state.h"
#include "screen/display.h"
#include "screen/tick_timer.h"

MemoryMachine& memory_machine() {
    static MemoryMachine machine;
    return machine;
}

void memory_reset() {
    memory_machine() = MemoryMachine{};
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

bool memory_ops::start(std::string* /*why*/) {
    // Time passes where the key script says, never by the clock, so runs are repeatable.
    screen_tick_scripted(true);
    return !memory_machine().fail_detection;
}

int memory_ops::video_memory_kb() {
    return memory_machine().video_memory_kb;
}

void memory_ops::terminal_write(const char* text, std::size_t length) {
    memory_machine().terminal.append(text, length);
    memory_machine().transcript.append(text, length);
}
