// The colours the console fonts' text (text/font.h) is shown in over the picture, 0xAARRGGBB:
// fixed, so that it stays readable whatever palette is loaded.
#pragma once

#include <cstdint>

constexpr std::uint32_t TEXT_INK_RGB = 0xFFE0E0E0U;
constexpr std::uint32_t TEXT_PAPER_RGB = 0xFF000000U;
