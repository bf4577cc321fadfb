// morvel-termshot: the picture a terminal shows in symbols, from what tmux's capture-pane -e
// printed, as a binary PPM, for comparison with the in-memory screen.
//
// Usage: morvel-termshot CAPTURE.txt COLUMNS ROWS WIDTH HEIGHT OUT.ppm
// The capture is read on a terminal of COLUMNS x ROWS; the top-left WIDTH x HEIGHT pixels of
// its half blocks (two pixels per cell, one above the other) are written.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/term/term_screen.h"

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: morvel-termshot CAPTURE.txt COLUMNS ROWS WIDTH HEIGHT OUT.ppm\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "morvel-termshot: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    const int columns = std::atoi(argv[2]);
    const int rows = std::atoi(argv[3]);
    const int width = std::atoi(argv[4]);
    const int height = std::atoi(argv[5]);
    if (columns <= 0 || rows <= 0 || width <= 0 || height <= 0 || width > columns ||
        height > 2 * rows || columns > 4096 || rows > 4096) {
        std::fprintf(stderr, "morvel-termshot: sizes out of range\n");
        return 2;
    }
    const TermScreen screen = term_screen_read(text.str(), columns, rows);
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
            const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16U),
                                          static_cast<unsigned char>(p >> 8U),
                                          static_cast<unsigned char>(p)};
            std::fwrite(rgb, 1, 3, out);
        }
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
