// morvel-termshot: the picture a terminal shows in symbols, from what tmux's capture-pane -e
// printed, as a binary PPM, for comparison with the in-memory screen.
//
// Usage: morvel-termshot CAPTURE.txt COLUMNS ROWS WIDTH HEIGHT OUT.ppm
//        morvel-termshot --cells CAPTURE.txt COLUMNS ROWS OUT.ppm [CELL_WIDTH CELL_HEIGHT]
//        morvel-termshot --psnr CAPTURE.txt COLUMNS ROWS SCREEN.ppm STEP
// The capture is read on a terminal of COLUMNS x ROWS. The first form writes the top-left
// WIDTH x HEIGHT pixels of its half blocks (two pixels per cell, one above the other); the
// second the whole pane as a picture, each cell 8 x 16 pixels (or the size given, 2 x 4 to
// 64 x 128), characters drawn in the console font (the text colour where none is set), for
// the README. The third prints the
// PSNR in dB of the cells, each drawn as its block glyph in its two colours at STEP screen
// columns (2 * STEP rows) per cell, against the screen in SCREEN.ppm (as morvel-memshot
// writes it).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/helpers/term_screen.h"
#include "text/cp437.h"
#include "text/font.h"

namespace {

void put_rgb(std::FILE* out, std::uint32_t p) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16U),
                                  static_cast<unsigned char>(p >> 8U),
                                  static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, out);
}

// The colour of pixel (x, y) of a cell drawn 8 x 16.
std::uint32_t cell_pixel(const TermCell& cell, int x, int y) {
    const std::uint32_t fg = cell.fg == TERM_DEFAULT_COLOUR ? 0xE0E0E0U : cell.fg;
    const std::uint32_t bg = cell.bg == TERM_DEFAULT_COLOUR ? 0x000000U : cell.bg;
    if (const auto shape = term_block_shape(cell.character)) {
        // An eighth of the cell is one pixel across and two down here.
        return (*shape >> static_cast<unsigned>(y / 2 * 8 + x) & 1U) != 0 ? fg : bg;
    }
    const int code = unicode_to_cp437(cell.character);
    const std::uint8_t row = FONT_8X16[code > 0 ? code : '?'][y];
    return (row & (0x80U >> static_cast<unsigned>(x))) != 0 ? fg : bg;
}

// The pane, each cell w x h pixels, each pixel the cell's at the same place when drawn 8 x 16.
int write_cells(const TermScreen& screen, const char* path, int w, int h) {
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "morvel-termshot: cannot write %s\n", path);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", screen.columns * w, screen.rows * h);
    for (int y = 0; y < screen.rows * h; ++y) {
        for (int x = 0; x < screen.columns * w; ++x) {
            put_rgb(out, cell_pixel(screen.at(x / w, y / h), x % w * 8 / w, y % h * 16 / h));
        }
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

std::string read_all(const char* path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The pixels of a binary PPM with 8-bit samples, as 0xRRGGBB; false when it is none or
// larger than 4096 x 4096.
bool read_ppm(const char* path, std::vector<std::uint32_t>& pixels, int& width, int& height) {
    bool ok = false;
    const std::string bytes = read_all(path, ok);
    std::istringstream head(bytes);
    std::string magic;
    int maximum = 0;
    head >> magic >> width >> height >> maximum;
    if (!ok || !head || magic != "P6" || maximum != 255 || width <= 0 || height <= 0 ||
        width > 4096 || height > 4096) {
        return false;
    }
    const auto start = static_cast<std::size_t>(head.tellg()) + 1;
    const std::size_t count = static_cast<std::size_t>(width) * height;
    if (bytes.size() < start + 3 * count) {
        return false;
    }
    pixels.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + start + 3 * i);
        pixels[i] = (static_cast<std::uint32_t>(p[0]) << 16U) |
                    (static_cast<std::uint32_t>(p[1]) << 8U) | p[2];
    }
    return true;
}

int print_psnr(char** argv) {
    bool ok = false;
    const std::string capture = read_all(argv[2], ok);
    const int columns = std::atoi(argv[3]);
    const int rows = std::atoi(argv[4]);
    const int step = std::atoi(argv[6]);
    std::vector<std::uint32_t> screen;
    int width = 0;
    int height = 0;
    if (!ok || columns <= 0 || rows <= 0 || columns > 4096 || rows > 4096 || step <= 0 ||
        step > 4096 || !read_ppm(argv[5], screen, width, height)) {
        std::fprintf(stderr,
                     "morvel-termshot: unreadable capture or screen, or sizes out of range\n");
        return 2;
    }
    const TermScreen cells = term_screen_read(capture, columns, rows);
    std::printf("%.2f\n", term_screen_psnr(cells, screen.data(), width, height, step));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::string(argv[1]) == "--psnr") {
        return print_psnr(argv);
    }
    if ((argc == 6 || argc == 8) && std::string(argv[1]) == "--cells") {
        bool ok = false;
        const std::string capture = read_all(argv[2], ok);
        const int columns = std::atoi(argv[3]);
        const int rows = std::atoi(argv[4]);
        const int w = argc == 8 ? std::atoi(argv[6]) : 8;
        const int h = argc == 8 ? std::atoi(argv[7]) : 16;
        if (!ok || columns <= 0 || rows <= 0 || columns > 1000 || rows > 1000 || w < 2 || h < 4 ||
            w > 64 || h > 128) {
            std::fprintf(stderr, "morvel-termshot: unreadable capture or sizes out of range\n");
            return 2;
        }
        return write_cells(term_screen_read(capture, columns, rows), argv[5], w, h);
    }
    if (argc != 7) {
        std::fprintf(stderr,
                     "usage: morvel-termshot CAPTURE.txt COLUMNS ROWS WIDTH HEIGHT OUT.ppm\n"
                     "       morvel-termshot --cells CAPTURE.txt COLUMNS ROWS OUT.ppm "
                     "[CELL_WIDTH CELL_HEIGHT]\n"
                     "       morvel-termshot --psnr CAPTURE.txt COLUMNS ROWS SCREEN.ppm STEP\n");
        return 2;
    }
    bool ok = false;
    const std::string capture = read_all(argv[1], ok);
    if (!ok) {
        std::fprintf(stderr, "morvel-termshot: cannot read %s\n", argv[1]);
        return 1;
    }
    const int columns = std::atoi(argv[2]);
    const int rows = std::atoi(argv[3]);
    const int width = std::atoi(argv[4]);
    const int height = std::atoi(argv[5]);
    if (columns <= 0 || rows <= 0 || width <= 0 || height <= 0 || width > columns ||
        height > 2 * rows || columns > 4096 || rows > 4096) {
        std::fprintf(stderr, "morvel-termshot: sizes out of range\n");
        return 2;
    }
    const TermScreen screen = term_screen_read(capture, columns, rows);
    const std::vector<std::uint32_t> pixels = term_screen_pixels(screen, columns, rows);
    std::FILE* out = std::fopen(argv[6], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "morvel-termshot: cannot write %s\n", argv[6]);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * columns + x];
            put_rgb(out, p);
        }
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
