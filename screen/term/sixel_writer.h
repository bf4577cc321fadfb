// Sixel data (DEC's DCS ... q ... ST) of an indexed picture, each pixel enlarged to a
// scale x scale block: one colour register per table colour.
#pragma once

#include <cstdint>
#include <string>

#include "screen/term/colour_index.h"

// The sixel percent value (0 to 100) nearest to an 8-bit component.
constexpr int sixel_percent(std::uint32_t component) {
    return static_cast<int>((component * 100U + 127U) / 255U);
}

// Appends the DCS sequence that paints picture (1 to 256 colours) enlarged scale times. The
// caller has checked the sizes. Pixels are painted over what is there (no background fill),
// and registers 0 to colours - 1 are defined first.
void append_sixel(const IndexedPicture& picture, int scale, std::string& out);
