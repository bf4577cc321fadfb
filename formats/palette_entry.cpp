/*
 * Brings both stored palette layouts to the same 768 component bytes.
 */
#include "formats/palette_entry.h"

#include <cstring>

void decode_palette(const std::uint8_t* raw, PaletteLayout layout,
                    std::uint8_t out[PALETTE_COMPONENTS]) {
    if (layout == PaletteLayout::main) {
        std::memcpy(out, raw, PALETTE_COMPONENTS);
        return;
    }
    for (std::size_t i = 0; i < PALETTE_COMPONENTS; ++i) {
        // Byte 2i is the low half of value i.
        out[i] = raw[2 * i];
    }
}
