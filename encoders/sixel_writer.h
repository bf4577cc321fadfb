// Sixel data (DEC's DCS ... q ... ST) of an indexed picture, each pixel enlarged to a
// scale x scale block: one colour register per table colour.
#pragma once

#include <cstdint>
#include <string>

#include "encoders/colour_index.h"

// The sixel percent value (0 to 100) nearest to an 8-bit component.
constexpr int sixel_percent(std::uint32_t component) {
    return static_cast<int>((component * 100U + 127U) / 255U);
}

// Appends the DCS sequence that paints picture (1 to 256 colours) enlarged scale times. The
// caller has checked the sizes. Pixels are painted over what is there (no background fill),
// and registers 0 to colours - 1 are defined first.
void append_sixel(const IndexedPicture& picture, int scale, std::string& out);
// The same with pad_rows more rows of terminal pixels below, all of register pad_colour (a
// colour of the table): so that the picture ends where a character cell ends, and no terminal
// paints the rest of the cells it covers in its own background. A negative pad_rows or a
// pad_colour outside the table pads nothing.
void append_sixel(const IndexedPicture& picture, int scale, std::string& out, int pad_rows,
                  int pad_colour);
