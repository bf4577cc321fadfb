// The session harness's files: the archives and palette files the viewer finds in its
// private directory, and the changes a script makes to them between keys, with what the
// viewer must show after each.
#pragma once

#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "writer/demo/demo_data.h"

namespace session_fuzz {

// Another good archive of 40 tile shapes: a different count from most fuzzed ones.
std::vector<std::uint8_t> other_archive();

// The memory files behind the names the viewer opens, and where the names point now.
struct Files {
    MemoryFile archive = memory_file_create("shapes.vga");
    MemoryFile half = memory_file_create("half.vga");
    MemoryFile other = memory_file_create("other.vga");
    MemoryFile good_main = memory_file_create("palettes.flx");
    MemoryFile good_intro = memory_file_create("intropal.dat");
    std::vector<std::uint8_t> main = demo_palettes_flx();
    std::vector<std::uint8_t> intro = demo_intropal_dat();
    std::vector<std::uint8_t> other_bytes = other_archive();
    std::uint8_t main_state = 0xFF;
    std::uint8_t intro_state = 0xFF;
    bool archive_linked = false;
    bool changed = false; // a change of the last run left links to put back

    Files();
    // Links the archive's names: "shapes.vga", "half.vga", the 79-character path and the one
    // with non-ASCII letters.
    void link_archives();
    // Puts back what the last run's changes moved, and "shapes.vga" unless has_archive.
    void prepare(bool has_archive);
    // Points a palette file at the good file, at the archive's bytes, or at nothing; the link
    // is only changed when the choice differs from the previous input's.
    void set_palette(const char* name, std::uint8_t choice, std::uint8_t& state,
                     const MemoryFile& good);
};

// The files of the process, made at the first call.
Files& files();

// Starts the model of file changes for a run over the input's archive, with the palette
// files as set for it.
void start_live_model(const ByteView& archive);

// Whether the script being queued changes a file between keys.
extern bool script_changes_files;
// Queues a change of the files (what chooses it) between two keys, and the check of what the
// viewer shows at the key wait after it.
void push_file_change(std::uint8_t what);

} // namespace session_fuzz
