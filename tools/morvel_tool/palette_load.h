// Palettes for the images the tool writes: one entry of a main palette file (768 bytes, one per
// component) or of an intro palette file (1536 bytes, 16-bit components of which the low byte
// counts), its 6-bit components widened to 8 bits as the viewer's display does.
#pragma once

#include <cstdint>
#include <string>

#include "formats/palette.h"

struct PaletteChoice {
    std::string file;
    std::int64_t index = 0;
    bool intro = false; // 16-bit components
};

// Parses "FILE" or "FILE:K" (K decimal; a colon not followed by digits alone belongs to the
// path). Returns false with a reason for an empty path or an index out of range.
bool parse_palette_option(const std::string& text, bool intro, PaletteChoice& choice,
                          std::string& error);

struct ToolPalette {
    std::uint8_t rgb[PALETTE_COMPONENTS] = {}; // red, green, blue of colours 0 to 255, 8-bit
    std::string file;                          // empty for the built-in grey ramp
    std::int64_t index = 0;
    bool intro = false;
};

// Loads palette choice.index of choice.file. Returns false with a reason when the file can't
// be read, has no such entry, or the entry's bytes don't lie inside the file.
bool load_tool_palette(const PaletteChoice& choice, ToolPalette& palette, std::string& error);

// Colour i is grey i: the palette used when none is given and none is found.
ToolPalette grey_palette();

// The palette when none is chosen: entry 0 of "palettes.flx" beside the archive, else in the
// current directory, else the grey ramp. note tells which (for standard error).
ToolPalette default_palette(const std::string& archive_path, std::string& note);
