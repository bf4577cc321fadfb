// Palette entries and the two palette archives. A main palette entry is 768 bytes: red, green and
// blue of colours 0 to 255 in turn, one byte each. An intro palette entry is 1536 bytes: the same
// components, each a 16-bit little-endian value whose low byte is the component; a reader ignores
// the high byte. Components are the display's 6-bit intensities, 0 to 63. Both archives are FLX
// archives whose entry k is palette k.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/palette.h"

struct Rgb6 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

using Palette = std::array<Rgb6, 256>;

// The 768 bytes of a main palette entry. Components are written as given, values above 63
// included; never fails.
std::vector<std::uint8_t> encode_main_palette(const Palette& palette);

// The 1536 bytes of an intro palette entry. Component i (0 to 767, red, green, blue per colour)
// gets the high byte high_bytes[i % high_bytes.size()], or 0 when high_bytes is empty (a reader
// uses only the low byte). Components are written as given; never fails.
std::vector<std::uint8_t> encode_intro_palette(const Palette& palette,
                                               const std::vector<std::uint8_t>& high_bytes = {});

// A "palettes.flx" archive with one main palette entry per palette, in order. No palettes give
// an archive with a count of 0. Returns an empty vector only when flx_build does.
std::vector<std::uint8_t> palettes_flx(const std::vector<Palette>& palettes);

// An "intropal.dat" archive with one intro palette entry per palette, in order, each with the
// high bytes described at encode_intro_palette. Returns an empty vector only when flx_build does.
std::vector<std::uint8_t> intro_flx(const std::vector<Palette>& palettes,
                                    const std::vector<std::uint8_t>& high_bytes = {});
