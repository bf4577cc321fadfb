// Reading one palette out of a palette file: an FLX archive whose entry k is palette k, 256
// colours of red, green and blue 6-bit components in one of the two layouts.
#pragma once

#include <cstdint>
#include <string>

#include "formats/archive_file.h"
#include "formats/flx_file.h"
#include "formats/palette_entry.h"

// The path a palette file is read from: name in the current folder when it can be opened
// there, else the file of that name in shapes_folder (a folder path ending in '/', or empty)
// when that one can, else name (whose open then fails as it would have).
std::string palette_file_path(const char* name, const std::string& shapes_folder);

struct PaletteRead {
    bool opened = false;    // false: the file couldn't be opened, nothing else is set
    std::int32_t count = 0; // the file's entry count, as stored
    EntryRecord record{};   // the record of the entry read
    std::uint8_t components[PALETTE_COMPONENTS] = {};
};

// Palette k of the file at path. k is taken as a 16-bit value, as the file's table is
// indexed; it is not checked against the count: a record or components outside the file
// read as 0.
PaletteRead read_palette(const char* path, std::int32_t k, PaletteLayout layout);
