// Helpers of the morvel-tool tests: runs of the tool in-process, scratch directories, fixture
// archives and palettes built with the project's writer, and PNG files read back with libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/morvel_tool/entry_inspect.h"
#include "writer/palette_writer.h"
#include "writer/shape_encoder.h"

using Bytes = std::vector<std::uint8_t>;

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs morvel-tool with these arguments (program name added), capturing both streams;
// err_is_tty says whether the tool may take standard error for a terminal.
ToolRun run_tool_args(const std::vector<std::string>& args, bool err_is_tty = false);

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::string& path() const { return path_; }
    // path/name
    [[nodiscard]] std::string file(const std::string& name) const;
    // Writes bytes to path/name and returns that path.
    std::string write(const std::string& name, const Bytes& bytes) const;

  private:
    std::string path_;
};

// An archive written to a scratch file and opened; entry() inspects an entry and keeps its
// bytes in `bytes` for render_frame.
struct OpenArchive {
    explicit OpenArchive(const Bytes& archive_bytes);
    EntryInfo entry(std::int64_t k, SpanListCheck check = SpanListCheck::walk);
    TempDir dir;
    ShapeArchive archive;
    Bytes bytes;
};

Bytes read_file_bytes(const std::string& path);
std::string read_file_text(const std::string& path);
// Writes text to path through write_file, whose result it ignores: what a test then reads
// back tells whether it was written.
void write_text(const std::string& path, const std::string& text);

// A test image: width x height colour indices, row by row, with `hole` marking pixels that no
// span covers (frame_from_image leaves those out).
struct TestImage {
    int width = 0;
    int height = 0;
    int hot_x = 0;
    int hot_y = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<bool> hole;
};

// A width x height image whose pixel (x, y) has colour (seed + 7x + 13y) % 240 + 1 (never 0
// and never 255), with the pixels where (x + 2y + seed) % 5 == 0 left as holes.
TestImage pattern_image(int width, int height, int hot_x, int hot_y, int seed, bool holes = true);
// The frame of such an image (holes as the transparent colour 0 of frame_from_image).
Frame frame_of(const TestImage& image, bool run_coded);
// The 64 bytes of a tile whose byte i is (seed + 3i) % 256.
Tile pattern_tile(int seed);

// The standard fixture archive:
//   0  span-coded, 2 frames: 6x4 raw with holes, hot (2, 3); 5x3 run coded, no holes, hot (0, 0)
//   1  empty
//   2  tile, 3 tiles (seeds 10, 20, 30)
//   3  span-coded, 1 frame: 4x5 run coded with holes, hot spot (-2, 7) outside the image
struct Fixture {
    Bytes archive;
    std::vector<std::vector<TestImage>> images; // per span-coded entry index, else empty
    std::vector<Tile> tiles;                    // of entry 2
};
Fixture standard_fixture();

// An archive of records entries, all the same record, to one span-coded entry whose frame
// offsets all lead to one frame whose span list never closes: a small file whose table claims
// records * frames damaged frames.
Bytes repeated_record_archive(std::uint32_t records, std::uint32_t frames);

// A main palette whose colour i has components ((i + shift) & 63, (2i + shift) & 63,
// (3i + shift) & 63), and the archives of several of them.
Palette test_palette(int shift);
Bytes main_palettes(const std::vector<int>& shifts);
// The palettes the pack tests export the standard fixture with: main_palettes({0, 5}).
Bytes fixture_palettes();
// The same as an intro file, with 0xA5 as every high byte.
Bytes intro_palettes(const std::vector<int>& shifts);
// The palette as the tool shows it: 6-bit components widened to 8 bits.
std::vector<std::uint8_t> expanded_rgb(const Palette& palette);

// A PNG file as libpng reads it, untransformed: an indexed file gives its indices, palette
// and tRNS alphas; an RGBA file gives four bytes a pixel.
struct DecodedPng {
    bool ok = false;
    std::string error;
    int width = 0;
    int height = 0;
    int bit_depth = 0;
    int colour_type = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> palette; // red, green, blue per entry
    std::vector<std::uint8_t> alpha;   // tRNS, per palette entry
};
DecodedPng decode_png(const Bytes& bytes);
DecodedPng decode_png_file(const std::string& path);
