// PNG files written straight with zlib, each source pixel enlarged to a scale x scale block:
// the pictures of iTerm2's inline images. Repeated rows are stored with the Up filter (all
// zeros), which costs deflate next to nothing.
#pragma once

#include <string>

#include "screen/term/colour_index.h"
#include "screen/term/pixel_encoders.h"

// zlib level of the pictures: the fastest, since a present must take a few milliseconds and
// scaled screens compress well at any level.
constexpr int TERM_ZLIB_LEVEL = 1;

// An 8-bit indexed PNG of picture (1 to 256 colours) enlarged scale times, appended to out.
// The caller has checked the sizes (each scaled side 1 to TERM_IMAGE_MAX_SIDE). False when
// zlib failed (out then as before).
bool append_indexed_png(const IndexedPicture& picture, int scale, std::string& out);
// An 8-bit RGB PNG of img (alpha ignored), enlarged scale times; as append_indexed_png.
bool append_rgb_png(const TermImage& img, int scale, std::string& out);
