// The console fonts, indexed by code page 437 code. The arrays are generated at build time
// from the system's bitmap console fonts (see tools/psf2c.cpp).
#pragma once

#include <cstdint>

extern const std::uint8_t FONT_8X8[256][8];
extern const std::uint8_t FONT_8X16[256][16];

// The colours text in these fonts is shown in, 0xAARRGGBB: fixed, so that it stays readable
// whatever palette is loaded.
constexpr std::uint32_t TEXT_INK_RGB = 0xFFE0E0E0U;
constexpr std::uint32_t TEXT_PAPER_RGB = 0xFF000000U;
