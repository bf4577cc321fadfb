// morvel-term-picture: writes a binary PPM picture to standard output as the bytes of one
// terminal picture protocol, at the top-left of the screen, for checking the encoders in
// real terminals (the PPM is what morvel-memshot writes).
//
// Usage: morvel-term-picture kitty|sixel|iterm SCALE IN.ppm [REGISTERS]
// REGISTERS (sixel only, 1 to 256, default 256): the colour registers the picture may use.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "encoders/pixel_encoders.h"

namespace {

// A P6 file with maxval 255 and sides of 1 to 4096; false otherwise.
bool read_ppm(const char* path, int& width, int& height, std::vector<std::uint32_t>& argb) {
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) {
        return false;
    }
    int maxval = 0;
    const bool header = std::fscanf(in, "P6 %d %d %d", &width, &height, &maxval) == 3 &&
                        std::fgetc(in) != EOF && maxval == 255 && width > 0 && height > 0 &&
                        width <= 4096 && height <= 4096;
    std::vector<unsigned char> rgb;
    if (header) {
        rgb.resize(static_cast<std::size_t>(width) * height * 3);
    }
    const bool ok = header && std::fread(rgb.data(), 1, rgb.size(), in) == rgb.size();
    std::fclose(in);
    if (!ok) {
        return false;
    }
    argb.resize(rgb.size() / 3);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        argb[i] = 0xFF000000U | (std::uint32_t{rgb[3 * i]} << 16U) |
                  (std::uint32_t{rgb[3 * i + 1]} << 8U) | rgb[3 * i + 2];
    }
    return true;
}

bool write_all(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr,
                     "usage: morvel-term-picture kitty|sixel|iterm SCALE IN.ppm [REGISTERS]\n");
        return 2;
    }
    const int registers = argc == 5 ? std::atoi(argv[4]) : 256;
    if (registers < 1 || registers > 256) {
        std::fprintf(stderr, "morvel-term-picture: REGISTERS must be 1 to 256\n");
        return 2;
    }
    const std::string protocol = argv[1];
    const int scale = std::atoi(argv[2]);
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    if (!read_ppm(argv[3], width, height, argb)) {
        std::fprintf(stderr, "morvel-term-picture: can't read %s as a binary PPM\n", argv[3]);
        return 1;
    }
    const TermImage image{argb.data(), width, height, width};
    // Home the cursor; hide it so that it does not cover a pixel of the picture.
    std::string out = "\x1b[?25l\x1b[H";
    const std::size_t start = out.size();
    KittyState state;
    if (protocol == "kitty") {
        encode_kitty(image, scale, state, out);
    } else if (protocol == "sixel") {
        encode_sixel(image, scale, out, registers);
    } else if (protocol == "iterm") {
        encode_iterm(image, scale, out);
    } else {
        std::fprintf(stderr, "morvel-term-picture: unknown protocol %s\n", argv[1]);
        return 2;
    }
    if (out.size() == start) {
        std::fprintf(stderr, "morvel-term-picture: the picture can't be encoded at scale %d\n",
                     scale);
        return 1;
    }
    return write_all(out) ? 0 : 1;
}
