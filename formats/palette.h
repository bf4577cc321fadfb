// Palette files: FLX archives (formats/flx.h) whose entry k is palette k, 256 colours of red,
// green and blue 6-bit components in one of two layouts: one byte each (main, as in
// "palettes.flx") or one 16-bit little-endian value each whose low byte counts (intro, as in
// "intropal.dat"). The layouts, the decoding of an entry, the reading of palette k out of a
// file, and a 6-bit component widened to 8 bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/flx.h"

constexpr int PALETTE_COLOURS = 256;
constexpr std::size_t PALETTE_COMPONENTS = 768;
constexpr std::size_t MAIN_PALETTE_SIZE = PALETTE_COMPONENTS;
constexpr std::size_t INTRO_PALETTE_SIZE = 2 * PALETTE_COMPONENTS;

enum class PaletteLayout { main, intro };

// The bytes of one palette entry: 768 (main) or 1536 (intro).
constexpr std::size_t palette_entry_size(PaletteLayout layout) {
    return layout == PaletteLayout::intro ? INTRO_PALETTE_SIZE : MAIN_PALETTE_SIZE;
}

// The 768 components of the entry at raw (palette_entry_size(layout) bytes) into out, red,
// green and blue per colour, as stored: never checked against 63.
void decode_palette(const std::uint8_t* raw, PaletteLayout layout,
                    std::uint8_t out[PALETTE_COMPONENTS]);

// A 6-bit component widened to 8 bits (0 stays 0, 63 becomes 255); the two bits above the six
// are dropped, as the DAC drops them.
constexpr std::uint8_t dac_to_8bit(std::uint8_t v) {
    const unsigned six = v & 0x3FU;
    return static_cast<std::uint8_t>((six << 2U) | (six >> 4U));
}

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
