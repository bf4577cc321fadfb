// PNG files of enlarged pictures, each source pixel a scale x scale block, their image data
// written by the scaled-picture deflater: the pictures of iTerm2's inline images.
#pragma once

#include <string>

#include "encoders/colour_index.h"
#include "encoders/pixel_encoders.h"

// An 8-bit indexed PNG of picture (1 to 256 colours) enlarged scale times, appended to out.
// The caller has checked the sizes (each scaled side 1 to TERM_IMAGE_MAX_SIDE). False when
// zlib failed (out then as before).
bool append_indexed_png(const IndexedPicture& picture, int scale, std::string& out);
// An 8-bit RGB PNG of img (alpha ignored), enlarged scale times; as append_indexed_png.
bool append_rgb_png(const TermImage& img, int scale, std::string& out);
