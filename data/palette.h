// The palette files: FLX archives whose entry k is palette k, 256 colours of red, green and
// blue 6-bit components; one byte each in "palettes.flx", a 16-bit value each (low byte used)
// in "intropal.dat". Both are looked for in the current directory.
#pragma once

#include <cstdint>

// Loads palette k of "palettes.flx" into viewer.palette_buffer and the display, and sets
// viewer.palette_count. Returns 0, or -1 with a message at the cursor when the file can't be
// opened (then nothing changes). k is not checked: bytes outside the file read as 0.
int load_main_palette(std::int32_t k);
// The same for "intropal.dat".
int load_intro_palette(std::int32_t k);
// Loads viewer.palette_index from the file viewer.palette_source names, with its message at
// the top-left: 0 on success; on failure waits for a key, wipes the top row and returns 1.
int reload_palette();
