/*
 * Encodes pixels in memory as PNG. Both public functions put their arguments into a Layout and
 * hand it to encode, which checks the size, creates the libpng structures and has on_write append
 * the output to the caller's vector. A libpng error goes through on_error, which jumps back to the
 * setjmp in write_image; that returns false, and encode then frees the structures and builds the
 * error text.
 */
#include "tools/morvel_tool/png_encode.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

namespace {

// The largest side the encoders accept (PNG itself allows 2^31 - 1; libpng's default user
// limit is 1,000,000).
constexpr int MAX_SIDE = 1000000;

// Serves libpng as both error pointer and I/O pointer. It lives in encode's frame, so the message
// outlasts the jump out of write_image, and its fixed array lets on_error store text without
// allocating.
struct Sink {
    std::vector<std::uint8_t>* out;
    char message[200];
};

// libpng requires that its error handler never returns, hence the jump. A message longer than 199
// characters is cut.
void on_error(png_structp png, png_const_charp message) {
    auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

void on_warning(png_structp /*png*/, png_const_charp /*message*/) {}

void on_write(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    try {
        sink->out->insert(sink->out->end(), data, data + length);
    } catch (...) {
        png_error(png, "out of memory");
    }
}

// Nothing is buffered here, but a null pointer would make libpng install its own flush, which
// takes the I/O pointer for a FILE.
void on_flush(png_structp /*png*/) {}

// Borrows the caller's pixels and colours, which must stay valid until encode returns.
struct Layout {
    int width;
    int height;
    const std::uint8_t* pixels;
    std::size_t pitch;
    int colour_type;
    const std::uint8_t* rgb; // indexed only
    int transparent_index;
    int level; // zlib's
};

// Everything between png_create_write_struct and the end of the image, with no object that
// needs a destructor in reach of the longjmp of an error.
bool write_image(png_structp png, png_infop info, const Layout& image) {
    // Must come before the other libpng calls here: an error in one of them returns to this point
    // a second time, with a non-zero value.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_compression_level(png, image.level);
    // Indexed pixels compress best unfiltered; RGBA gains from the adaptive filters.
    png_set_filter(png, PNG_FILTER_TYPE_BASE,
                   image.colour_type == PNG_COLOR_TYPE_PALETTE ? PNG_FILTER_NONE : PNG_ALL_FILTERS);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, image.colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (image.colour_type == PNG_COLOR_TYPE_PALETTE) {
        png_color colours[256];
        for (int i = 0; i < 256; ++i) {
            colours[i].red = image.rgb[3 * i];
            colours[i].green = image.rgb[3 * i + 1];
            colours[i].blue = image.rgb[3 * i + 2];
        }
        png_set_PLTE(png, info, colours, 256);
        if (image.transparent_index >= 0 && image.transparent_index < 256) {
            png_byte alpha[256];
            std::memset(alpha, 255, sizeof alpha);
            alpha[image.transparent_index] = 0;
            // tRNS lists alphas from colour 0 on, and colours past its end are opaque, so it can
            // stop at the transparent one: index 5 writes six bytes, five of 255 and a 0.
            png_set_tRNS(png, info, alpha, image.transparent_index + 1, nullptr);
        }
    }
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        // The row number is widened before the product, which int couldn't hold for the largest
        // images.
        png_write_row(png, image.pixels + static_cast<std::size_t>(y) * image.pitch);
    }
    png_write_end(png, info);
    return true;
}

bool encode(const Layout& image, std::vector<std::uint8_t>& out, std::string& error) {
    out.clear();
    if (image.width <= 0 || image.height <= 0 || image.width > MAX_SIDE ||
        image.height > MAX_SIDE) {
        error = "image size out of range for PNG";
        return false;
    }
    Sink sink{&out, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
    if (png == nullptr) {
        error = "libpng: out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        error = "libpng: out of memory";
        return false;
    }
    png_set_write_fn(png, &sink, on_write, on_flush);
    const bool ok = write_image(png, info, image);
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        error = std::string("libpng: ") + sink.message;
        // Rows written before the failure may already be in out; a false return leaves it empty.
        out.clear();
    }
    return ok;
}

} // namespace

bool encode_indexed_png(int width, int height, const std::uint8_t* pixels, int pitch,
                        const std::uint8_t* rgb, int transparent_index,
                        std::vector<std::uint8_t>& out, std::string& error, int level) {
    const Layout image{width,
                       height,
                       pixels,
                       static_cast<std::size_t>(pitch),
                       PNG_COLOR_TYPE_PALETTE,
                       rgb,
                       transparent_index,
                       level};
    return encode(image, out, error);
}

bool encode_rgba_png(int width, int height, const std::uint8_t* rgba,
                     std::vector<std::uint8_t>& out, std::string& error, int level) {
    // Rows have no padding, so a width of 10 gives a pitch of 40. The null colours are never read,
    // as write_image looks at them only for the indexed type.
    const Layout image{
        width,   height, rgba, static_cast<std::size_t>(width) * 4, PNG_COLOR_TYPE_RGB_ALPHA,
        nullptr, -1,     level};
    return encode(image, out, error);
}
