#include "tools/morvel_tool/png_read.h"

#include <png.h>

#include <cstring>
#include <new>

#include <fmt/format.h>

namespace {

// Ancillary chunks (text, ICC profiles) are not needed: they may not make libpng allocate more
// than this, and no more than this many of them are kept.
constexpr png_alloc_size_t MAX_CHUNK_BYTES = 1U << 20U;
constexpr png_uint_32 MAX_CACHED_CHUNKS = 64;

struct MemoryReader {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t at = 0;
};

struct ErrorSink {
    char message[256] = {};
    bool out_of_memory = false; // the message says so; the file itself may be sound
};

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

void on_warning(png_structp /*png*/, png_const_charp /*message*/) {}

void read_bytes(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->at) {
        png_error(png, "the file ends before the image does (truncated)");
    }
    std::memcpy(out, reader->data + reader->at, count);
    reader->at += count;
}

// Limits libpng's allocations for chunks pack has no use for, and reads from reader. Never
// fails.
void set_limits_and_reader(png_structp png, MemoryReader& reader) {
    png_set_user_limits(png, MAX_PNG_SIDE, MAX_PNG_SIDE);
    png_set_chunk_malloc_max(png, MAX_CHUNK_BYTES);
    png_set_chunk_cache_max(png, MAX_CACHED_CHUNKS);
    // Every chunk but IHDR, PLTE, tRNS, IDAT and IEND (a negative count) is skipped unread:
    // this libpng only warns about an ancillary chunk longer than the limit above, then
    // allocates it whole (an sPLT chunk claiming 976 MB in a file of 1.4 KB did).
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_read_fn(png, &reader, read_bytes);
}

// An indexed picture's palette and tRNS alphas (255 past them) into picture, and its pixels
// unpacked to a byte each. A file without PLTE gives an empty palette.
void take_palette(png_structp png, png_infop info, int depth, PngPicture& picture) {
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    picture.palette.resize(static_cast<std::size_t>(count) * 3);
    picture.alpha.assign(static_cast<std::size_t>(count), 255);
    for (int i = 0; i < count; ++i) {
        picture.palette[3 * i] = entries[i].red;
        picture.palette[3 * i + 1] = entries[i].green;
        picture.palette[3 * i + 2] = entries[i].blue;
    }
    png_bytep trans = nullptr;
    int trans_count = 0;
    if (png_get_tRNS(png, info, &trans, &trans_count, nullptr) != 0 && trans != nullptr) {
        for (int i = 0; i < trans_count && i < count; ++i) {
            picture.alpha[static_cast<std::size_t>(i)] = trans[i];
        }
    }
    if (depth < 8) {
        png_set_packing(png);
    }
}

// Any other picture read as 8-bit RGBA: grey, low depths, 16 bits and tRNS converted. Never
// fails.
void expand_to_rgba(png_structp png, int colour_type, int depth) {
    png_set_expand(png); // grey below 8 bits to 8, tRNS to an alpha channel
    if (depth == 16) {
        png_set_scale_16(png);
    }
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
}

// The width x height pixels of the image into picture's indices or RGBA, through rows. A row
// layout other than the transforms set up is a libpng error; returns false with sink set when
// the memory for the pixels runs out.
bool read_rows(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height,
               PngPicture& picture, std::vector<png_bytep>& rows, ErrorSink& sink) {
    const std::size_t row_bytes = png_get_rowbytes(png, info);
    const std::size_t expected = picture.indexed ? width : static_cast<std::size_t>(width) * 4;
    if (row_bytes != expected) {
        png_error(png, "unexpected row layout");
    }
    std::vector<std::uint8_t>& pixels = picture.indexed ? picture.indices : picture.rgba;
    try {
        pixels.resize(row_bytes * height);
        rows.resize(height);
    } catch (const std::bad_alloc&) {
        sink.out_of_memory = true;
        std::snprintf(sink.message, sizeof sink.message, "not enough memory for its %ux%u pixels",
                      static_cast<unsigned>(width), static_cast<unsigned>(height));
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = pixels.data() + y * row_bytes;
    }
    png_read_image(png, rows.data());
    return true;
}

// The libpng part, kept free of objects with destructors between setjmp and longjmp: picture
// and rows are the caller's, and so are those of the functions it calls. Returns false with
// sink.message set.
bool read_with_libpng(MemoryReader& reader, PngPicture& picture, std::vector<png_bytep>& rows,
                      ErrorSink& sink) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
    if (png == nullptr) {
        std::snprintf(sink.message, sizeof sink.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    set_limits_and_reader(png, reader);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colour_type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    picture.indexed = colour_type == PNG_COLOR_TYPE_PALETTE;
    if (picture.indexed) {
        take_palette(png, info, depth, picture);
    } else {
        expand_to_rgba(png, colour_type, depth);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (!read_rows(png, info, width, height, picture, rows, sink)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

bool png_header_size(const std::uint8_t* data, std::size_t size, std::uint32_t& width,
                     std::uint32_t& height) {
    if (size < 24 || png_sig_cmp(data, 0, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0) {
        return false;
    }
    const auto be32 = [&](std::size_t at) {
        return (static_cast<std::uint32_t>(data[at]) << 24U) |
               (static_cast<std::uint32_t>(data[at + 1]) << 16U) |
               (static_cast<std::uint32_t>(data[at + 2]) << 8U) | data[at + 3];
    };
    width = be32(16);
    height = be32(20);
    return true;
}

bool decode_png_picture(const std::uint8_t* data, std::size_t size, PngPicture& picture,
                        std::string& error) {
    picture = PngPicture{};
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    // The size from the header, so that an image too large is told as such (libpng's limits
    // refuse it too, as invalid header data).
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (png_header_size(data, size, width, height) &&
        (width > MAX_PNG_SIDE || height > MAX_PNG_SIDE)) {
        error = fmt::format("{}x{} pixels, larger than {}x{}", width, height, MAX_PNG_SIDE,
                            MAX_PNG_SIDE);
        return false;
    }
    MemoryReader reader{data, size, 0};
    std::vector<png_bytep> rows;
    ErrorSink sink;
    if (!read_with_libpng(reader, picture, rows, sink)) {
        const std::string message = sink.message;
        error = sink.out_of_memory ? message : fmt::format("truncated or corrupt PNG: {}", message);
        picture = PngPicture{};
        return false;
    }
    if (picture.indexed) {
        const std::size_t count = picture.alpha.size();
        for (std::size_t i = 0; i < picture.indices.size(); ++i) {
            if (picture.indices[i] >= count) {
                error = fmt::format("pixel ({}, {}) has palette index {}, but the palette has {} "
                                    "entries",
                                    i % static_cast<std::size_t>(picture.width),
                                    i / static_cast<std::size_t>(picture.width), picture.indices[i],
                                    count);
                picture = PngPicture{};
                return false;
            }
        }
    }
    return true;
}
