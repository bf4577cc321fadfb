/*
 * Builds the inputs of the tool's tests and reads back what the tool writes. Images, tiles and
 * palettes follow simple formulas from a seed or shift, and the fixture keeps them beside the
 * encoded archive, so a test can work out each expected pixel itself. Inputs go through a TempDir
 * to disk, the tool runs in-process with its streams captured, and PNG output is decoded by
 * libpng. Failures while building the fixture or its scratch files throw, whereas a PNG that can't
 * be decoded is reported in the result, since that may be what a test is checking.
 */
#include "tests/tools/morvel_tool/tool_test_support.h"

#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "formats/palette.h"
#include "tools/morvel_tool/tool.h"
#include "writer/flx_writer.h"

ToolRun run_tool_args(const std::vector<std::string>& args, bool err_is_tty) {
    std::ostringstream out;
    std::ostringstream err;
    ToolIo io{out, err, err_is_tty};
    ToolRun run;
    run.status = run_tool(args, io);
    run.out = out.str();
    run.err = err.str();
    return run;
}

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "morvel-tool-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and pattern
    // holds the real directory name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The overload with an error code doesn't throw on a file system error, which would end the
    // program if it escaped a destructor.
    std::filesystem::remove_all(path_, ec);
}

// Only joins the names: nothing is created, so a test can use it for an output that must not exist
// yet.
std::string TempDir::file(const std::string& name) const {
    return path_ + "/" + name;
}

std::string TempDir::write(const std::string& name, const Bytes& bytes) const {
    std::string path = file(name);
    if (!write_file(path, bytes)) {
        throw std::runtime_error("can't write " + path);
    }
    return path;
}

OpenArchive::OpenArchive(const Bytes& archive_bytes) {
    std::string error;
    // dir is declared before archive, so it is ready here and is destroyed after it; the file
    // therefore stays on disk for as long as the archive object lives.
    if (!open_shape_archive(dir.write("test.vga", archive_bytes), archive, error)) {
        throw std::runtime_error("can't open the test archive: " + error);
    }
}

EntryInfo OpenArchive::entry(std::int64_t k, SpanListCheck check) {
    // Every call passes the same bytes member, so finish with one entry's bytes before inspecting
    // the next.
    return inspect_entry(archive, k, bytes, check);
}

// A file that can't be opened gives an empty vector and no error; decode_png_file then reports it
// as lacking a PNG signature.
Bytes read_file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_text(const std::string& path, const std::string& text) {
    write_file(path, Bytes(text.begin(), text.end()));
}

TestImage pattern_image(int width, int height, int hot_x, int hot_y, int seed, bool holes) {
    TestImage image;
    image.width = width;
    image.height = height;
    image.hot_x = hot_x;
    image.hot_y = hot_y;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // With seed 1 the first hole of row 0 is at x = 4, since 4 + 0 + 1 = 5, and that of
            // row 1 is at x = 2; each row's holes lie two pixels further left.
            const bool hole = holes && (x + 2 * y + seed) % 5 == 0;
            image.hole.push_back(hole);
            image.pixels.push_back(
                hole ? 0 : static_cast<std::uint8_t>((seed + 7 * x + 13 * y) % 240 + 1));
        }
    }
    return image;
}

Frame frame_of(const TestImage& image, bool run_coded) {
    // The 0 is the transparent colour. This works because pattern_image gives covered pixels 1 to
    // 240 and keeps 0 for holes.
    return frame_from_image(image.width, image.height, image.pixels.data(), image.hot_x,
                            image.hot_y, 0, run_coded);
}

Tile pattern_tile(int seed) {
    Tile tile{};
    for (int i = 0; i < 64; ++i) {
        tile[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((seed + 3 * i) % 256);
    }
    return tile;
}

Fixture standard_fixture() {
    Fixture fixture;
    // images is indexed by entry number, so entries 1 and 2 keep empty lists and shape 3's image
    // stays at index 3.
    fixture.images.resize(4);
    fixture.images[0] = {pattern_image(6, 4, 2, 3, 1), pattern_image(5, 3, 0, 0, 2, false)};
    fixture.images[3] = {pattern_image(4, 5, -2, 7, 3)};
    fixture.tiles = {pattern_tile(10), pattern_tile(20), pattern_tile(30)};
    const Bytes shape0 = encode_span_shape(
        {frame_of(fixture.images[0][0], false), frame_of(fixture.images[0][1], true)});
    const Bytes shape3 = encode_span_shape({frame_of(fixture.images[3][0], true)});
    const Bytes tiles = encode_tile_shape(fixture.tiles);
    // An empty result means that encoding failed. Without this check the shape would go into the
    // archive looking just like the deliberately empty entry 1.
    if (shape0.empty() || shape3.empty() || tiles.empty()) {
        throw std::runtime_error("fixture shapes could not be encoded");
    }
    fixture.archive = flx_build({shape0, {}, tiles, shape3});
    return fixture;
}

Palette test_palette(int shift) {
    Palette palette{};
    for (int i = 0; i < 256; ++i) {
        // The mask keeps each component within 6 bits: with shift 5, colour 20 is (25, 45, 1), as
        // 60 + 5 = 65 wraps to 1. Colours 64 apart come out equal.
        palette[static_cast<std::size_t>(i)] =
            Rgb6{static_cast<std::uint8_t>((i + shift) & 63),
                 static_cast<std::uint8_t>((2 * i + shift) & 63),
                 static_cast<std::uint8_t>((3 * i + shift) & 63)};
    }
    return palette;
}

Bytes main_palettes(const std::vector<int>& shifts) {
    std::vector<Palette> palettes;
    palettes.reserve(shifts.size());
    for (int shift : shifts) {
        palettes.push_back(test_palette(shift));
    }
    return palettes_flx(palettes);
}

Bytes fixture_palettes() {
    return main_palettes({0, 5});
}

Bytes intro_palettes(const std::vector<int>& shifts) {
    std::vector<Palette> palettes;
    palettes.reserve(shifts.size());
    for (int shift : shifts) {
        palettes.push_back(test_palette(shift));
    }
    return intro_flx(palettes, {0xA5});
}

// Gives 768 bytes, with colour i starting at 3 * i.
std::vector<std::uint8_t> expanded_rgb(const Palette& palette) {
    std::vector<std::uint8_t> rgb;
    for (const Rgb6& c : palette) {
        rgb.push_back(dac_to_8bit(c.r));
        rgb.push_back(dac_to_8bit(c.g));
        rgb.push_back(dac_to_8bit(c.b));
    }
    return rgb;
}

namespace {

// The state shared by the libpng callbacks, as both their read and their error pointer. message is
// a plain array, so a longjmp has no destructor to skip.
struct Source {
    const Bytes* bytes;
    std::size_t at;
    char message[200];
};

void read_fn(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // libpng expects exactly length bytes. png_error doesn't return, so the copy below runs only
    // when they are all there.
    if (source->at + length > source->bytes->size()) {
        png_error(png, "read past the end of the file");
    }
    std::memcpy(out, source->bytes->data() + source->at, length);
    source->at += length;
}

void error_fn(png_structp png, png_const_charp message) {
    auto* source = static_cast<Source*>(png_get_error_ptr(png));
    std::snprintf(source->message, sizeof source->message, "%s", message);
    // libpng requires that an error handler never return; this jumps back to the setjmp in
    // read_png.
    png_longjmp(png, 1);
}

// Does nothing, so that warnings neither fail the decoding nor reach standard error, where
// libpng's default handler prints them.
void warning_fn(png_structp /*png*/, png_const_charp /*message*/) {}

// No object with a destructor lives here, in reach of the longjmp of an error.
bool read_png(png_structp png, png_infop info, DecodedPng& image) {
    // setjmp returns 0 at first and 1 when error_fn jumps here. The vectors being filled belong to
    // the caller's image, so they are still freed normally.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_read_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    image.bit_depth = png_get_bit_depth(png, info);
    image.colour_type = png_get_color_type(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) != 0) {
        image.palette.resize(static_cast<std::size_t>(count) * 3);
        for (int i = 0; i < count; ++i) {
            image.palette[3 * static_cast<std::size_t>(i)] = colours[i].red;
            image.palette[3 * static_cast<std::size_t>(i) + 1] = colours[i].green;
            image.palette[3 * static_cast<std::size_t>(i) + 2] = colours[i].blue;
        }
    }
    png_bytep alpha = nullptr;
    int alphas = 0;
    if (png_get_tRNS(png, info, &alpha, &alphas, nullptr) != 0 && alpha != nullptr) {
        // tRNS may list fewer alphas than the palette has colours; the colours left over are
        // opaque.
        image.alpha.assign(alpha, alpha + alphas);
    }
    // Rows keep the file's own packing: an RGBA row of 52 pixels takes 208 bytes, and a 4-bit row
    // of 5 pixels takes 3.
    const std::size_t row = png_get_rowbytes(png, info);
    image.pixels.resize(row * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        // The rows are read in a single pass, so the file must not be interlaced.
        png_read_row(png, image.pixels.data() + row * static_cast<std::size_t>(y), nullptr);
    }
    // Reads on to the end chunk, so a file cut off after its pixels fails too.
    png_read_end(png, nullptr);
    return true;
}

} // namespace

DecodedPng decode_png(const Bytes& bytes) {
    DecodedPng image;
    // The length is tested first because png_sig_cmp reads 8 bytes. It consumes nothing, so source
    // starts at 0 and libpng reads the signature again.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        image.error = "not a PNG signature";
        return image;
    }
    Source source{&bytes, 0, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, error_fn, warning_fn);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &source, read_fn);
    image.ok = read_png(png, info, image);
    // Reached after success and failure alike, since read_png turns the jump into an ordinary
    // return.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!image.ok) {
        image.error = source.message;
    }
    return image;
}

DecodedPng decode_png_file(const std::string& path) {
    return decode_png(read_file_bytes(path));
}

Bytes repeated_record_archive(std::uint32_t records, std::uint32_t frames) {
    // The entry is a size field, one offset per frame, 8 bytes of frame header and 2 of span data.
    // For 3 frames table_end is 8 + 4 * 2 = 16 and the entry has 26 bytes.
    const std::uint32_t table_end = 8 + 4 * (frames - 1);
    Bytes entry(table_end + 8 + 2, 0);
    set_u32(entry, 0, static_cast<std::uint32_t>(entry.size()));
    for (std::uint32_t k = 0; k < frames; ++k) {
        set_u32(entry, 4 * (k + 1), table_end); // frame k's offset (offset0 for k = 0)
    }
    entry[table_end + 8] = 2; // a raw span of one pixel, cut off by the end of the entry
    const auto at = static_cast<std::int32_t>(flx_data_start(records));
    // Every record points at the one copy of the entry, placed right after the table: 1000 records
    // of 3 frames claim 3000 frames from 26 bytes of data.
    const std::vector<FlxRecord> table(records,
                                       FlxRecord{at, static_cast<std::int32_t>(entry.size())});
    return flx_build_raw(records, table, entry);
}
