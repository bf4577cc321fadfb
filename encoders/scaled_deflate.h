// zlib streams of enlarged pictures, written directly rather than searched for matches: a
// pixel repeated across its block is one literal and one match, a run of equal pixels one
// match, a stretch equal to the row above one match, and each repeated row one match per
// 258 bytes, in one block with Huffman codes made for its symbols. Much faster than a
// general compressor on these pictures (no search; the checksum taken from the runs), and
// about as small.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The rows of a picture: width x height pixel values (row y at values + y * pitch), each
// written as bytes_per_pixel bytes (3: 0x00RRGGBB as red, green, blue; 1: the low byte).
template <typename Value> struct PixelRows {
    const Value* values;
    int width;
    int height;
    std::ptrdiff_t pitch;
    int bytes_per_pixel;
};

// Appends the zlib stream of the picture enlarged scale times (each pixel a scale x scale
// block), row by row, each row led by a 0 byte when filter_byte (PNG's filter type None).
// The caller has checked the sizes (sides positive, scaled sides within the encoders'
// limit). At scale 1 zlib (level 1) writes it, smaller and faster there; from scale 2 on
// the runs described above, except rows longer than deflate's 32 KB window, which go to
// zlib too. False when zlib failed (out then as before).
bool append_scaled_zlib(const PixelRows<std::uint32_t>& rows, int scale, bool filter_byte,
                        std::string& out);
bool append_scaled_zlib(const PixelRows<std::uint8_t>& rows, int scale, bool filter_byte,
                        std::string& out);
// The two ways append_scaled_zlib chooses between, each by itself (for the benchmarks): the
// runs (rows past the window still to zlib), and zlib's search at level 1.
bool append_runs_zlib(const PixelRows<std::uint32_t>& rows, int scale, bool filter_byte,
                      std::string& out);
bool append_runs_zlib(const PixelRows<std::uint8_t>& rows, int scale, bool filter_byte,
                      std::string& out);
bool append_searched_zlib(const PixelRows<std::uint32_t>& rows, int scale, bool filter_byte,
                          std::string& out);
bool append_searched_zlib(const PixelRows<std::uint8_t>& rows, int scale, bool filter_byte,
                          std::string& out);
