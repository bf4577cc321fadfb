// The in-memory machine's keyboard: a scripted queue. An empty queue is the end of input.
#include <cstring>

#include "screen/backend.h"
#include "screen/console_grid.h"
#include "screen/framebuffer.h"
#include "screen/memory/memory_state.h"

namespace keys {
// Gives the two codes in the order two successive reads must return them: extended(SCAN_UP) is {0,
// 72}.
std::vector<int> extended(int scan) {
    return {0, scan};
}

std::vector<int> line(const std::string& text) {
    std::vector<int> codes;
    for (const char c : text) {
        // Without the cast, a byte above 127 would turn negative where char is signed: 0x82 would
        // be queued as -126 instead of 130.
        codes.push_back(static_cast<unsigned char>(c));
    }
    codes.push_back(ENTER);
    return codes;
}
} // namespace keys

void memory_push_keys(const std::vector<int>& codes) {
    for (const int code : codes) {
        memory_machine().keys.push_back(code);
    }
}

void memory_push_key(int code) {
    memory_machine().keys.push_back(code);
}
int memory_keys_read() {
    return memory_machine().keys_read;
}
void memory_snapshot_pixels(bool on) {
    memory_machine().snapshot_pixels = on;
}
const std::vector<KeySnapshot>& memory_snapshots() {
    return memory_machine().snapshots;
}

namespace {
void take_snapshot(MemoryMachine& machine) {
    KeySnapshot shot;
    for (int row = 0; row < console_rows(); ++row) {
        shot.rows.push_back(console_row_text(row));
    }
    const Canvas& screen = screen_canvas();
    shot.width = screen.width;
    shot.height = screen.height;
    shot.repainted = screen.dirty;
    // 256 entries of three components make 768 bytes.
    shot.dac.assign(screen_dac(), screen_dac() + 768);
    if (machine.snapshot_pixels) {
        // In text mode the canvas is 0 x 0, so both copies come out empty.
        shot.pixels.assign(screen.pixels, screen.pixels + screen.width * screen.height);
        shot.text.assign(screen.text_mask, screen.text_mask + screen.width * screen.height);
    }
    machine.snapshots.push_back(std::move(shot));
}
} // namespace

// Each call records a snapshot, even one that finds the queue empty, and does so before
// presenting, so repainted holds the dirty flag as drawing left it.
int backend_read_key() {
    MemoryMachine& machine = memory_machine();
    take_snapshot(machine);
    backend_present();
    if (machine.keys.empty()) {
        return -1;
    }
    const int code = machine.keys.front();
    machine.keys.pop_front();
    // Counts codes, not keystrokes: an extended key adds 2.
    ++machine.keys_read;
    if (!machine.display_open) {
        machine.transcript += "<key>";
    }
    return code;
}
