// Pictures turned into the colour indices and coverage of a frame: an indexed picture whose
// palette is the target palette keeps its indices; every other picture has each colour
// matched to the target palette, an exact colour to its (lowest) index and any other to the
// nearest by the CIE76 distance in CIELAB.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "tools/morvel_tool/png_read.h"

class PaletteMatcher {
  public:
    // rgb: the 256 colours of the target palette, 8-bit red, green, blue.
    explicit PaletteMatcher(const std::uint8_t* rgb);
    // The index of this colour; exact is set when the palette holds it as it is.
    std::uint8_t index_of(std::uint8_t r, std::uint8_t g, std::uint8_t b, bool& exact);

  private:
    const std::uint8_t* rgb_;
    float lab_[256][3] = {};
    std::unordered_map<std::uint32_t, std::uint16_t> cache_; // colour -> index | exact << 8
};

struct MatchedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // colour indices, row by row
    std::vector<std::uint8_t> covered; // 1 where a span covers the pixel
    std::int64_t approximated = 0;     // covered pixels given the nearest colour, not their own
    bool kept_indices = false;         // the picture's palette was the target's
};

// Matches picture to the target palette. A pixel is uncovered when its alpha is below half, or,
// in an indexed picture with the target palette, when its index is transparent_index (-1:
// none). Never fails.
MatchedPicture match_picture(const PngPicture& picture, PaletteMatcher& matcher,
                             const std::uint8_t* target_rgb, int transparent_index);

// Coverage from a mask picture of the same size: covered where the mask is light (red, green
// and blue averaging half or more) and opaque. Returns false when the sizes differ.
bool apply_mask(const PngPicture& mask, MatchedPicture& matched);
