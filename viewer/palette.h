// The viewer's palette files: "palettes.flx" (one byte a component) and "intropal.dat" (a
// 16-bit value a component, its low byte used), each looked for in the current folder, then
// in the folder of the shape archive open.
#pragma once

#include <cstdint>
#include <string>

// Where the palette file of that name is read from: the one given with use_palette_file, else
// name in the current folder when it can be opened there, else the file of that name in the
// folder of the open archive when that one can, else name (whose open then fails as it would
// have).
std::string palette_file_path(const char* name);
// A palette file named "palettes.flx" or "intropal.dat" (a path ending in that name), used
// from now on as the file of its name. False, changing nothing, for any other name.
bool use_palette_file(const std::string& path);
// Back to the palette files the rule finds, for a new run.
void forget_palette_files();
// palette_file_path of "palettes.flx" and of "intropal.dat".
std::string main_palette_path();
std::string intro_palette_path();

// Loads palette k of "palettes.flx" into viewer.palette_buffer and the DAC, and sets
// viewer.palette_count and the entry record. Returns 0, or -1 with a message at the cursor
// when the file can't be opened (then nothing changes). k is not checked: bytes outside the
// file read as 0.
int load_main_palette(std::int32_t k);
// The same for "intropal.dat".
int load_intro_palette(std::int32_t k);
// Loads viewer.palette_index from the file viewer.palette_source names, with its message at
// the top-left: 0 on success; on failure waits for a key, wipes the top row and returns 1.
int reload_palette();
