/*
 * Builds a PNG in memory at the end of a string: signature, IHDR, a PLTE for indexed pictures,
 * IDAT, IEND. Chunk data is appended straight to the string between opening and closing the chunk,
 * so nothing else may be appended in between. An open chunk is remembered as an offset, not a
 * pointer, because the string may reallocate as it grows.
 */
#include "encoders/png_writer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include <zlib.h>

#include "encoders/scaled_deflate.h"

namespace {

constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t COLOUR_RGB = 2;
constexpr std::uint8_t COLOUR_INDEXED = 3;

// Most significant byte first, as PNG stores its integers: 640 (0x280) becomes 00 00 02 80.
void put_u32(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v >> 24U));
    out.push_back(static_cast<char>((v >> 16U) & 255U));
    out.push_back(static_cast<char>((v >> 8U) & 255U));
    out.push_back(static_cast<char>(v & 255U));
}

// Starts a chunk: its length (patched by end_chunk) and type. Returns where it starts.
std::size_t begin_chunk(std::string& out, const char* type) {
    const std::size_t at = out.size();
    put_u32(out, 0);
    out.append(type, 4);
    return at;
}

// Patches the chunk's length and appends its CRC (over type and data).
void end_chunk(std::string& out, std::size_t at) {
    // The 8 bytes taken off are the length and type fields: a two-colour PLTE spans 14 bytes here,
    // giving 6.
    const std::size_t data = out.size() - at - 8;
    const auto length = static_cast<std::uint32_t>(data);
    out[at] = static_cast<char>(length >> 24U);
    out[at + 1] = static_cast<char>((length >> 16U) & 255U);
    out[at + 2] = static_cast<char>((length >> 8U) & 255U);
    out[at + 3] = static_cast<char>(length & 255U);
    const auto* typed = reinterpret_cast<const Bytef*>(out.data() + at + 4);
    // The CRC is computed before put_u32 appends, which may reallocate and leave typed dangling.
    // The + 4 takes in the type.
    put_u32(out, static_cast<std::uint32_t>(crc32_z(crc32(0, nullptr, 0), typed, data + 4)));
}

void put_header(std::string& out, int width, int height, std::uint8_t colour_type) {
    out.append(reinterpret_cast<const char*>(SIGNATURE), sizeof SIGNATURE);
    const std::size_t at = begin_chunk(out, "IHDR");
    put_u32(out, static_cast<std::uint32_t>(width));
    put_u32(out, static_cast<std::uint32_t>(height));
    out.push_back(8); // bits per sample
    out.push_back(static_cast<char>(colour_type));
    out.push_back(0); // deflate
    out.push_back(0); // adaptive filters
    out.push_back(0); // no interlace
    end_chunk(out, at);
}

void put_end(std::string& out) {
    // No data in between: the length stays 0 and the CRC covers the type alone.
    end_chunk(out, begin_chunk(out, "IEND"));
}

// The IDAT chunk of rows enlarged scale times (each row with filter type None), then IEND.
// On failure out is cut back to start, the beginning of the file.
template <typename Value>
bool put_image_data(std::string& out, std::size_t start, const PixelRows<Value>& rows, int scale) {
    const std::size_t at = begin_chunk(out, "IDAT");
    if (!append_scaled_zlib(rows, scale, true, out)) {
        // Also drops the signature, header and any palette already written, but keeps what the
        // caller had in out before.
        out.resize(start);
        return false;
    }
    end_chunk(out, at);
    put_end(out);
    return true;
}

} // namespace

bool append_indexed_png(const IndexedPicture& picture, int scale, std::string& out) {
    const std::size_t start = out.size();
    put_header(out, picture.width * scale, picture.height * scale, COLOUR_INDEXED);
    const std::size_t at = begin_chunk(out, "PLTE");
    // Kept in table order, since the pixel bytes written below are positions in this palette.
    for (const std::uint32_t rgb : picture.colours) {
        out.push_back(static_cast<char>((rgb >> 16U) & 255U));
        out.push_back(static_cast<char>((rgb >> 8U) & 255U));
        out.push_back(static_cast<char>(rgb & 255U));
    }
    end_chunk(out, at);
    const PixelRows<std::uint8_t> rows{picture.index.data(), picture.width, picture.height,
                                       picture.width, 1};
    return put_image_data(out, start, rows, scale);
}

bool append_rgb_png(const TermImage& img, int scale, std::string& out) {
    const std::size_t start = out.size();
    put_header(out, img.width * scale, img.height * scale, COLOUR_RGB);
    // The pitch may exceed the width; pixels past the width are not written.
    const PixelRows<std::uint32_t> rows{img.argb, img.width, img.height, img.pitch, 3};
    return put_image_data(out, start, rows, scale);
}
