// The palette files: FLX archives whose entry k is palette k, 256 colours of red, green and
// blue 6-bit components; one byte each in "palettes.flx", a 16-bit value each (low byte used)
// in "intropal.dat". Each is looked for in the current directory, then in the folder of the
// shape archive open.
#pragma once

#include <cstdint>
#include <string>

// The path a palette file is read from: name in the current folder when it can be opened
// there, else the file of that name in the open shape archive's folder when that one can,
// else name (whose open then fails with the usual message).
std::string palette_file_path(const char* name);
// palette_file_path of "palettes.flx" and of "intropal.dat".
std::string main_palette_path();
std::string intro_palette_path();

// Loads palette k of "palettes.flx" into viewer.palette_buffer and the display, and sets
// viewer.palette_count. Returns 0, or -1 with a message at the cursor when the file can't be
// opened (then nothing changes). k is not checked: bytes outside the file read as 0.
int load_main_palette(std::int32_t k);
// The same for "intropal.dat".
int load_intro_palette(std::int32_t k);
// Loads viewer.palette_index from the file viewer.palette_source names, with its message at
// the top-left: 0 on success; on failure waits for a key, wipes the top row and returns 1.
int reload_palette();
