/*
 * Builds a complete PNG in memory by appending it to the caller's string: signature and header, a
 * palette for indexed pictures, one compressed data chunk, then the end chunk. The two public
 * functions differ in colour type, palette and the callback that widens one source row; the shared
 * image-data template repeats rows downwards and compresses them. Each chunk is opened with a zero
 * length that is patched once its data is in place, so a chunk must be closed before the next one
 * opens. When compression fails, the string is cut back to its size on entry.
 */
#include "screen/term/png_writer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include <zlib.h>

#include "screen/term/zlib_stream.h"

namespace {

constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t FILTER_NONE = 0;
constexpr std::uint8_t FILTER_UP = 2;
constexpr std::uint8_t COLOUR_RGB = 2;
constexpr std::uint8_t COLOUR_INDEXED = 3;

// Most significant byte first, the order PNG uses for its integers: 13 is written as 0, 0, 0, 13.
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
    // The 8 is the length field and the type, neither of which PNG counts: the header chunk has
    // grown out by 21 bytes here, giving a length of 13.
    const std::size_t data = out.size() - at - 8;
    const auto length = static_cast<std::uint32_t>(data);
    out[at] = static_cast<char>(length >> 24U);
    out[at + 1] = static_cast<char>((length >> 16U) & 255U);
    out[at + 2] = static_cast<char>((length >> 8U) & 255U);
    out[at + 3] = static_cast<char>(length & 255U);
    const auto* typed = reinterpret_cast<const Bytef*>(out.data() + at + 4);
    // The CRC is computed before put_u32 runs, so typed is no longer needed when the appended
    // bytes make out reallocate.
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
    end_chunk(out, begin_chunk(out, "IEND"));
}

// The IDAT chunk: rows(y, row) fills row (filter byte first) with source row y enlarged;
// each is stored once unfiltered and then scale - 1 times as an Up-filtered row of zeros.
template <typename FillRow>
bool put_image_data(std::string& out, int rows, std::size_t row_bytes, int scale,
                    FillRow fill_row) {
    const std::size_t start = out.size();
    const std::size_t at = begin_chunk(out, "IDAT");
    std::vector<std::uint8_t> row(row_bytes + 1);
    std::vector<std::uint8_t> repeat(row_bytes + 1, 0);
    // Up adds the byte above to each stored byte, so a row of zeros reproduces the row before it.
    // With scale 3 each source row becomes one real row and two of these.
    repeat[0] = FILTER_UP;
    ZlibAppender z(out, TERM_ZLIB_LEVEL, (row_bytes + 1) * static_cast<std::size_t>(rows));
    for (int y = 0; y < rows; ++y) {
        row[0] = FILTER_NONE;
        fill_row(y, row.data() + 1);
        z.write(row.data(), row.size());
        for (int k = 1; k < scale; ++k) {
            z.write(repeat.data(), repeat.size());
        }
    }
    // The stream has to be finished before end_chunk, which measures the chunk by out's size.
    if (!z.finish()) {
        out.resize(start);
        return false;
    }
    end_chunk(out, at);
    return true;
}

} // namespace

bool append_indexed_png(const IndexedPicture& picture, int scale, std::string& out) {
    const std::size_t start = out.size();
    const int width = picture.width * scale;
    put_header(out, width, picture.height * scale, COLOUR_INDEXED);
    // PNG wants the palette ahead of the image data; a colour's position here is the index value
    // that selects it.
    const std::size_t at = begin_chunk(out, "PLTE");
    for (const std::uint32_t rgb : picture.colours) {
        out.push_back(static_cast<char>((rgb >> 16U) & 255U));
        out.push_back(static_cast<char>((rgb >> 8U) & 255U));
        out.push_back(static_cast<char>(rgb & 255U));
    }
    end_chunk(out, at);
    const bool ok = put_image_data(
        out, picture.height, static_cast<std::size_t>(width), scale, [&](int y, std::uint8_t* row) {
            // The indices are packed without padding, so the pitch is the width itself.
            const std::uint8_t* src =
                picture.index.data() + static_cast<std::ptrdiff_t>(y) * picture.width;
            for (int x = 0; x < picture.width; ++x) {
                // Indices 5, 7 at scale 3 become 5, 5, 5, 7, 7, 7.
                for (int k = 0; k < scale; ++k) {
                    *row++ = src[x];
                }
            }
        });
    if (!ok) {
        // put_image_data has removed only its own chunk; this also drops the header and palette.
        out.resize(start);
        return false;
    }
    put_end(out);
    return true;
}

bool append_rgb_png(const TermImage& img, int scale, std::string& out) {
    const std::size_t start = out.size();
    const int width = img.width * scale;
    put_header(out, width, img.height * scale, COLOUR_RGB);
    const bool ok = put_image_data(
        out, img.height, static_cast<std::size_t>(width) * 3, scale, [&](int y, std::uint8_t* row) {
            // The pitch counts pixels, not bytes, and may exceed the width; pixels past the width
            // are not read.
            const std::uint32_t* src = img.argb + static_cast<std::ptrdiff_t>(y) * img.pitch;
            for (int x = 0; x < img.width; ++x) {
                for (int k = 0; k < scale; ++k) {
                    *row++ = static_cast<std::uint8_t>((src[x] >> 16U) & 255U);
                    *row++ = static_cast<std::uint8_t>((src[x] >> 8U) & 255U);
                    *row++ = static_cast<std::uint8_t>(src[x] & 255U);
                }
            }
        });
    if (!ok) {
        out.resize(start);
        return false;
    }
    put_end(out);
    return true;
}
