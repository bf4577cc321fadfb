// The in-memory machine's keyboard: a scripted queue. An empty queue is the end of input.
#include <poll.h>

#include <chrono>
#include <cstring>

#include "displays/memory/memory_state.h"
#include "formats/palette.h"
#include "framebuffer/framebuffer.h"
#include "screen/console_grid.h"
#include "screen/display.h"
#include "screen/file_watch.h"
#include "screen/tick_timer.h"

namespace keys {
std::vector<int> extended(int scan) {
    return {0, scan};
}

std::vector<int> line(const std::string& text) {
    std::vector<int> codes;
    for (const char c : text) {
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
void take_snapshot(MemoryMachine& machine) {
    KeySnapshot shot;
    for (int row = 0; row < console_rows(); ++row) {
        shot.rows.push_back(console_row_text(row));
    }
    const Canvas& screen = screen_canvas();
    shot.width = screen.width;
    shot.height = screen.height;
    shot.repainted = screen.dirty;
    shot.title = machine.title;
    shot.dac.assign(screen_dac(), screen_dac() + 768);
    if (machine.snapshot_pixels) {
        shot.pixels.assign(screen.pixels, screen.pixels + screen.width * screen.height);
        shot.text.assign(screen.marks, screen.marks + screen.width * screen.height);
    }
    machine.snapshots.push_back(std::move(shot));
}
} // namespace

namespace {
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

// The watch's report after a change, waited for on its descriptor as a window's key wait
// does: the changed targets, or 0 when none came within 5 s (or there is no watch). Without a
// debounce there is nothing to wait for: the change's events were queued by the writes that
// made it, so one drain reads them or shows there are none.
int wait_for_watch() {
    if (screen_watch_debounce_ms() == 0) {
        return screen_watch_fd() >= 0 ? screen_watch_drain() : 0;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (screen_watch_fd() >= 0 && std::chrono::steady_clock::now() < deadline) {
        const int pending = screen_watch_timeout_ms();
        pollfd watch{screen_watch_fd(), POLLIN, 0};
        ::poll(&watch, 1, pending >= 0 ? pending : 100);
        if (const int changes = screen_watch_drain(); changes != 0) {
            return changes;
        }
    }
    return 0;
}

// The next key code; file changes on the way are run, and, when changes is not null, the
// first one the watch reports ends the read with DISPLAY_FILES_CHANGED.
int next_key(int* changes) {
    MemoryMachine& machine = memory_machine();
    if (machine.take_snapshots) {
        take_snapshot(machine);
    }
    memory_ops::present();
    while (!machine.keys.empty() &&
           (machine.keys.front() == FILE_CHANGE_MARK || machine.keys.front() == TICK_MARK)) {
        if (machine.keys.front() == TICK_MARK) {
            machine.keys.pop_front();
            if (changes != nullptr && screen_tick_period_ms() > 0) {
                screen_tick_fire();
                *changes = screen_watch_drain();
                return DISPLAY_FILES_CHANGED;
            }
            continue;
        }
        run_file_change(machine, changes != nullptr);
        if (changes != nullptr) {
            *changes = wait_for_watch();
            if (*changes != 0) {
                return DISPLAY_FILES_CHANGED;
            }
        }
    }
    if (machine.keys.empty()) {
        return -1;
    }
    const int code = machine.keys.front();
    machine.keys.pop_front();
    ++machine.keys_read;
    if (!machine.display_open) {
        machine.transcript += "<key>";
    }
    return code;
}
} // namespace

void memory_ops::set_title(const char* text) {
    memory_machine().title = text;
}

int memory_ops::read_key() {
    return next_key(nullptr);
}

int memory_ops::read_key_or_change(int& changes) {
    changes = 0;
    return next_key(&changes);
}
