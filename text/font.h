// The console fonts, indexed by code page 437 code. The arrays are generated at build time
// from the system's bitmap console fonts (see tools/psf2c.cpp).
#pragma once

#include <cstdint>

extern const std::uint8_t FONT_8X8[256][8];
extern const std::uint8_t FONT_8X16[256][16];
