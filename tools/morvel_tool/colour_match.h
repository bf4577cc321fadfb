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
    // The index of this colour; exact is set when the palette holds it as it is, distance to
    // the CIE76 distance from the palette's colour (0 when exact).
    std::uint8_t index_of(std::uint8_t r, std::uint8_t g, std::uint8_t b, bool& exact,
                          float& distance);

  private:
    struct Match {
        std::uint8_t index = 0;
        bool exact = false;
        float distance = 0;
    };
    const std::uint8_t* rgb_;
    float lab_[256][3] = {};
    std::unordered_map<std::uint32_t, Match> cache_; // 0xRRGGBB -> its match
};

// One colour of a picture that the palette doesn't hold, and what it became.
struct ColourSubstitution {
    std::uint32_t rgb = 0; // 0xRRGGBB
    std::uint8_t index = 0;
    float distance = 0;      // CIE76, in CIELAB
    std::int64_t pixels = 0; // covered pixels of this colour
};

struct MatchedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // colour indices, row by row
    std::vector<std::uint8_t> covered; // 1 where a span covers the pixel
    std::int64_t approximated = 0;     // covered pixels given the nearest colour, not their own
    std::int64_t faded = 0;            // pixels partly transparent (alpha 1 to 127), left uncovered
    std::vector<ColourSubstitution> substitutions; // their colours, most pixels first
    const std::uint8_t* palette_rgb = nullptr;     // the target palette
    bool kept_indices = false;                     // the picture's palette was the target's
};

// Matches picture to the target palette. A pixel is uncovered when its alpha is below half, or,
// in an indexed picture with the target palette, when its index is transparent_index (-1:
// none). Never fails.
MatchedPicture match_picture(const PngPicture& picture, PaletteMatcher& matcher,
                             const std::uint8_t* target_rgb, int transparent_index);

// Coverage from a mask picture of the same size: covered where the mask is light (red, green
// and blue averaging half or more) and opaque; the picture's own alpha then counts for nothing
// (faded is 0). Returns false when the sizes differ.
bool apply_mask(const PngPicture& mask, MatchedPicture& matched);
