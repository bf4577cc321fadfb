// morvel-picture-match: compares a screenshot with the in-memory screen enlarged by a whole
// scale, pixel for pixel, each colour component within a tolerance (0: exact).
//
// Usage: morvel-picture-match EXPECTED.ppm SEEN.ppm SCALE TOLERANCE [X Y]
// EXPECTED is the screen at 1x (morvel-memshot's PPM), SEEN a binary PPM of the screenshot;
// the picture must sit at (X, Y) of SEEN (default 0, 0). Exit status 0 when every pixel
// matches, 1 when some differ (how many, and the first few, on standard output), 2 on bad
// arguments or files.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Ppm {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// A P6 file with maxval 255 and sides of 1 to 16384 (comments after the magic number allowed,
// as ImageMagick writes them).
bool read_ppm(const char* path, Ppm& ppm) {
    std::FILE* in = std::fopen(path, "rb");
    if (in == nullptr) {
        return false;
    }
    int maxval = 0;
    const int magic = std::fgetc(in);
    const int kind = std::fgetc(in);
    bool ok = magic == 'P' && kind == '6';
    int fields[3] = {0, 0, 0};
    for (int i = 0; ok && i < 3; ++i) {
        int c = std::fgetc(in);
        while (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '#') {
            if (c == '#') {
                while (c != '\n' && c != EOF) {
                    c = std::fgetc(in);
                }
            }
            c = std::fgetc(in);
        }
        ok = c >= '0' && c <= '9';
        while (ok && c >= '0' && c <= '9' && fields[i] < 100000) {
            fields[i] = fields[i] * 10 + (c - '0');
            c = std::fgetc(in);
        }
    }
    ppm.width = fields[0];
    ppm.height = fields[1];
    maxval = fields[2];
    ok = ok && maxval == 255 && ppm.width > 0 && ppm.height > 0 && ppm.width <= 16384 &&
         ppm.height <= 16384;
    if (ok) {
        ppm.rgb.resize(static_cast<std::size_t>(ppm.width) * ppm.height * 3);
        ok = std::fread(ppm.rgb.data(), 1, ppm.rgb.size(), in) == ppm.rgb.size();
    }
    std::fclose(in);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 7) {
        std::fprintf(stderr,
                     "usage: morvel-picture-match EXPECTED.ppm SEEN.ppm SCALE TOLERANCE [X Y]\n");
        return 2;
    }
    Ppm expected;
    Ppm seen;
    const int scale = std::atoi(argv[3]);
    const int tolerance = std::atoi(argv[4]);
    const int left = argc == 7 ? std::atoi(argv[5]) : 0;
    const int top = argc == 7 ? std::atoi(argv[6]) : 0;
    if (!read_ppm(argv[1], expected) || !read_ppm(argv[2], seen) || scale < 1 || scale > 16 ||
        tolerance < 0 || left < 0 || top < 0) {
        std::fprintf(stderr, "morvel-picture-match: bad arguments or unreadable pictures\n");
        return 2;
    }
    const int width = expected.width * scale;
    const int height = expected.height * scale;
    if (left + width > seen.width || top + height > seen.height) {
        std::printf("the %dx%d screenshot can't hold the %dx%d picture at (%d, %d)\n", seen.width,
                    seen.height, width, height, left, top);
        return 1;
    }
    long differ = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* e =
                &expected
                     .rgb[(static_cast<std::size_t>(y / scale) * expected.width + x / scale) * 3];
            const unsigned char* s =
                &seen.rgb[(static_cast<std::size_t>(top + y) * seen.width + left + x) * 3];
            bool same = true;
            for (int k = 0; k < 3; ++k) {
                same =
                    same && std::abs(static_cast<int>(e[k]) - static_cast<int>(s[k])) <= tolerance;
            }
            if (!same && ++differ <= 5) {
                std::printf("pixel (%d, %d): seen %02x%02x%02x, expected %02x%02x%02x\n", x, y,
                            s[0], s[1], s[2], e[0], e[1], e[2]);
            }
        }
    }
    if (differ > 0) {
        std::printf("%ld of %d pixels differ by more than %d\n", differ, width * height, tolerance);
        return 1;
    }
    return 0;
}
