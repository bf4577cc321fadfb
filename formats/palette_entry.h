// Palette entries over bytes: the two layouts of 256 colours of red, green and blue 6-bit
// components, one byte each (main) or one 16-bit little-endian value each whose low byte
// counts (intro).
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/layout.h"

enum class PaletteLayout { main, intro };

// The bytes of one palette entry: 768 (main) or 1536 (intro).
constexpr std::size_t palette_entry_size(PaletteLayout layout) {
    return layout == PaletteLayout::intro ? INTRO_PALETTE_SIZE : MAIN_PALETTE_SIZE;
}

// The 768 components of the entry at raw (palette_entry_size(layout) bytes) into out, red,
// green and blue per colour, as stored: never checked against 63.
void decode_palette(const std::uint8_t* raw, PaletteLayout layout,
                    std::uint8_t out[PALETTE_COMPONENTS]);
