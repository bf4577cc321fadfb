// PNG files read for pack with libpng, under limits: at most MAX_PNG_SIDE pixels a side, bounded
// ancillary chunks, every libpng error a message instead of a crash. Indexed images keep their
// indices and palette; every other kind (grey, grey and alpha, RGB, RGBA, any bit depth) comes
// out as 8-bit RGBA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest width and height accepted.
constexpr int MAX_PNG_SIDE = 4096;

struct PngPicture {
    int width = 0;
    int height = 0;
    bool indexed = false;
    std::vector<std::uint8_t> palette; // indexed: red, green, blue of each entry (1 to 256)
    std::vector<std::uint8_t> alpha;   // indexed: alpha of each palette entry (tRNS, else 255)
    std::vector<std::uint8_t> indices; // indexed: width * height palette indices, row by row
    std::vector<std::uint8_t> rgba;    // others: width * height * 4 bytes, row by row
};

// The width and height an IHDR chunk gives, where libpng requires it (the first chunk); false
// when the data is too short or has none. libpng decodes a picture of that size or none, so a
// picture's cost is known before it is decoded.
bool png_header_size(const std::uint8_t* data, std::size_t size, std::uint32_t& width,
                     std::uint32_t& height);

// Decodes size bytes of PNG data. Returns false with a reason for data that is not a PNG, is
// truncated or corrupt (libpng's message), larger than MAX_PNG_SIDE a side, or holds a palette
// index past its palette.
bool decode_png_picture(const std::uint8_t* data, std::size_t size, PngPicture& picture,
                        std::string& error);
