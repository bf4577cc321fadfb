// PNG encoding in memory with libpng: 8-bit indexed images with their palette (and one
// transparent index when asked), and 8-bit RGBA images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// zlib's own default level, the size a re-compression by another program would reach; level 1
// (--fast) when speed matters more than the last tenth of the size.
constexpr int PNG_DEFAULT_LEVEL = 6;
constexpr int PNG_FAST_LEVEL = 1;

// width x height colour indices (row y at pixels + y * pitch), the 256 colours of rgb (red,
// green, blue, 8-bit), and transparent_index (-1: none) written with alpha 0 in a tRNS chunk.
// Replaces out's contents. Returns false with a reason for a size PNG can't hold or a libpng
// failure.
bool encode_indexed_png(int width, int height, const std::uint8_t* pixels, int pitch,
                        const std::uint8_t* rgb, int transparent_index,
                        std::vector<std::uint8_t>& out, std::string& error,
                        int level = PNG_DEFAULT_LEVEL);

// width x height pixels of red, green, blue and alpha, row by row without padding.
bool encode_rgba_png(int width, int height, const std::uint8_t* rgba,
                     std::vector<std::uint8_t>& out, std::string& error,
                     int level = PNG_DEFAULT_LEVEL);
