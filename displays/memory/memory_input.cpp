// The in-memory machine's keyboard: a scripted queue. An empty queue is the end of input.
#include <poll.h>

#include <chrono>
#include <cstring>

#include "displays/memory/memory_state.h"
#include "formats/palette.h"
#include "framebuffer/framebuffer.h"
#include "screen/display.h"

namespace keys {
std::vector<int> extended(int scan) {
    return {0, scan};
}

std::vector<int> line(const std::string& text) {
    std::vector<int> codes;
    for (const char c : text) {
        codes.push_back(static_cast<unsigned char>(c));
    }
    codes.push_back(KEY_ENTER);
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

void memory_push_file_change(std::function<void()> change) {
    memory_machine().keys.push_back(FILE_CHANGE_MARK);
    memory_machine().file_changes.push_back(std::move(change));
}
void memory_push_tick() {
    memory_machine().keys.push_back(TICK_MARK);
}
bool memory_change_is_watched() {
    return memory_machine().change_watched;
}
int memory_keys_read() {
    return memory_machine().keys_read;
}
void memory_snapshot_pixels(bool on) {
    memory_machine().snapshot_pixels = on;
}
void memory_take_snapshots(bool on) {
    memory_machine().take_snapshots = on;
}
const std::vector<KeySnapshot>& memory_snapshots() {
    return memory_machine().snapshots;
}

std::vector<std::uint32_t> snapshot_argb(const KeySnapshot& shot) {
    if (shot.text.size() != shot.pixels.size() || shot.dac.size() != 768) {
        return {};
    }
    std::vector<std::uint32_t> argb(shot.pixels.size());
    for (std::size_t i = 0; i < shot.pixels.size(); ++i) {
        if (shot.text[i] != TEXT_NONE) {
            argb[i] = shot.text[i] == TEXT_INK ? TEXT_INK_RGB : TEXT_PAPER_RGB;
            continue;
        }
        const std::uint8_t* c = &shot.dac[3 * static_cast<std::size_t>(shot.pixels[i])];
        argb[i] = 0xFF000000U | (static_cast<std::uint32_t>(dac_to_8bit(c[0])) << 16U) |
                  (static_cast<std::uint32_t>(dac_to_8bit(c[1])) << 8U) | dac_to_8bit(c[2]);
    }
    return argb;
}

namespace {
// The screen as the frame shows it now, with the title last given.
void take_snapshot(MemoryMachine& machine, const DisplayFrame& frame) {
    KeySnapshot shot;
    for (int row = 0; row < frame.rows; ++row) {
        shot.rows.push_back(frame.row_text(row));
    }
    const Canvas& screen = frame.canvas();
    shot.width = screen.width;
    shot.height = screen.height;
    shot.repainted = frame.changed();
    shot.title = machine.title;
    shot.dac.assign(frame.dac(), frame.dac() + 768);
    if (machine.snapshot_pixels) {
        shot.pixels.assign(screen.pixels, screen.pixels + screen.width * screen.height);
        shot.text.assign(screen.marks, screen.marks + screen.width * screen.height);
    }
    machine.snapshots.push_back(std::move(shot));
}

// Runs the change a FILE_CHANGE_MARK stands for and drops the mark.
void run_file_change(MemoryMachine& machine, bool watching) {
    machine.keys.pop_front();
    const std::function<void()> change = std::move(machine.file_changes.front());
    machine.file_changes.pop_front();
    if (change) {
        machine.change_watched = watching;
        change();
        machine.change_watched = false;
    }
}

// While a change's report is awaited: the wait on the watch's descriptor, as a window's key
// wait does it, for as long as a change the watch read waits out its debounce. Once none does
// (the change's events were all read, and reported or not counted), or after 5 s, the script
// goes on: the change's events were queued by the writes that made it.
bool await_report(MemoryMachine& machine, const DisplayWatch& watch) {
    if (!machine.awaiting_report) {
        return false;
    }
    if (watch.changes && watch.fd >= 0 && watch.timeout_ms >= 0 &&
        std::chrono::steady_clock::now() < machine.report_deadline) {
        pollfd watched{watch.fd, POLLIN, 0};
        ::poll(&watched, 1, watch.timeout_ms);
        return true;
    }
    machine.awaiting_report = false;
    return false;
}
} // namespace

// Nothing shows this display but the snapshots: without them a present shows nothing, so
// text put since the last one isn't painted for it (the next write or read of the screen
// paints what is still wanted then).
bool memory::present(const DisplayFrame& frame) {
    MemoryMachine& machine = memory_machine();
    if (!machine.take_snapshots) {
        return false;
    }
    take_snapshot(machine, frame);
    return true;
}

void memory::set_title(const char* text) {
    memory_machine().title = text;
}

// The next key code; file changes on the way are run, and in the browsing loop's wait each
// one ends the wait with a wake, as does each tick of the script.
DisplayEvent memory::wait(const DisplayWatch& watch) {
    MemoryMachine& machine = memory_machine();
    if (await_report(machine, watch)) {
        return display_wake();
    }
    while (!machine.keys.empty() &&
           (machine.keys.front() == FILE_CHANGE_MARK || machine.keys.front() == TICK_MARK)) {
        if (machine.keys.front() == TICK_MARK) {
            machine.keys.pop_front();
            if (watch.changes) {
                DisplayEvent tick = display_wake();
                tick.tick = true;
                return tick;
            }
            continue;
        }
        run_file_change(machine, watch.changes);
        if (watch.changes) {
            machine.awaiting_report = true;
            machine.report_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            return display_wake();
        }
    }
    if (machine.keys.empty()) {
        return DisplayEvent{};
    }
    DisplayEvent key = display_key(machine.keys.front());
    machine.keys.pop_front();
    ++machine.keys_read;
    if (!machine.display_open) {
        machine.transcript += "<key>";
    }
    return key;
}
