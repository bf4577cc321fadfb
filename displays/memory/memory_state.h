// Shared state of the memory display's files.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "displays/memory/memory_display.h"

struct MemoryMachine {
    int video_memory_kb = 1024;
    bool fail_detection = false;
    // FILE_CHANGE_MARK where the next of file_changes happens, TICK_MARK where time passes
    std::deque<int> keys;
    std::deque<std::function<void()>> file_changes;
    bool change_watched = false; // a change runs in a key wait that watches the files
    // A change ran in the browsing loop's wait: its report is waited for until this time.
    bool awaiting_report = false;
    std::chrono::steady_clock::time_point report_deadline{};
    std::string terminal;
    std::string transcript;
    bool display_open = false;
    int width = 0;
    int height = 0;
    int opens = 0;
    int keys_read = 0;
    bool take_snapshots = true;
    bool snapshot_pixels = false;
    std::vector<KeySnapshot> snapshots;
    std::string title;
};

MemoryMachine& memory_machine();

// The operations of the memory display's entry (memory_entry.cpp), as screen/display.h
// describes them.
namespace memory {
bool start(const DisplaySettings& settings, std::string* why);
int video_memory_kb();
void terminal_write(const char* text, std::size_t length);
void open(int width, int height);
void close();
bool present(const DisplayFrame& frame);
DisplayEvent wait(const DisplayWatch& watch);
void set_title(const char* text);
} // namespace memory

// In the key queue: a change of files happens here (memory_push_file_change).
constexpr int FILE_CHANGE_MARK = -1000;
// In the key queue: one period of the tick passes here (memory_push_tick).
constexpr int TICK_MARK = keys::TICK;
