// A picture as colour indices into a table of at most 256 colours: what sixel's colour
// registers and an indexed PNG hold.
#pragma once

#include <cstdint>
#include <vector>

#include "encoders/pixel_encoders.h"

struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> index;    // width * height, row by row
    std::vector<std::uint32_t> colours; // 0x00RRGGBB, at most 256, in order of first use
    bool exact = true;                  // every pixel has its own colour in the table
};

constexpr int COLOUR_INDEX_MAX = 256;

// Indexes img (alpha ignored), which must be valid (positive sides, pitch >= width), into at
// most limit colours (limit taken into 1 to 256). With at most limit distinct colours every
// pixel keeps its colour and true is returned. With more: when nearest is false, false is
// returned (picture contents unspecified); when true, the limit most frequent colours (ties:
// the earlier first used) make the table, every other pixel takes the nearest of them
// (squared RGB distance) and picture.exact is false.
bool index_colours(const TermImage& img, bool nearest, IndexedPicture& picture,
                   int limit = COLOUR_INDEX_MAX);
