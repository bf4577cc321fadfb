// morvel-window-fixtures DIR: writes the small data set the window tests run the viewer on:
//
//   DIR/shapes.vga    260 entries:
//                       0   four frames of different sizes, raw and run-coded spans, with a
//                           transparent stripe (the backdrop shows through it)
//                       1   a tile shape of three tiles, none of them symmetric
//                       2   every colour 0-255 once, in 3 x 3 cells, hot spot inside the image
//                       3   a block with transparent holes, hot spot in its middle
//                       4   an empty entry
//                       5-257  bars 1-253 pixels wide and 2-8 high, one colour each
//                       258 a 400 x 250 picture: clipped at 320 x 200, whole at 640 x 480
//                       259 a 320 x 190 picture under the status lines
//   DIR/other.vga     three entries, for opening another archive: two frames, tiles, a bar
//   DIR/palettes.flx  four palettes; palette 0 gives every colour its own value (colour 0 is
//                     not black) and between them they use every 6-bit component value
//   DIR/intropal.dat  two palettes, with junk in the high bytes that a reader ignores
//
// Exit status 0 on success, 1 when a file can't be built or written, 2 on a bad command line.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "writer/flx_writer.h"
#include "writer/palette_writer.h"
#include "writer/shape_encoder.h"

namespace {

// Image value for "no pixel here"; outside 0-255, so every colour stays drawable.
constexpr int CLEAR = 256;

bool failed = false; // a frame or shape could not be encoded

struct Image {
    int width = 0;
    int height = 0;
    std::vector<int> px;
    Image(int w, int h) : width(w), height(h), px(static_cast<std::size_t>(w) * h, CLEAR) {}
    int& at(int x, int y) { return px[static_cast<std::size_t>(y) * width + x]; }
};

// One frame of an image, with its hot spot at (hot_x, hot_y) in image coordinates. The
// writer takes 8-bit pixels, so CLEAR goes in as a colour the image does not use.
Frame frame_of(const Image& image, int hot_x, int hot_y, bool run_coded) {
    std::vector<bool> used(256, false);
    for (const int v : image.px) {
        if (v != CLEAR) {
            used[static_cast<std::size_t>(v)] = true;
        }
    }
    int transparent = -1; // every pixel opaque when the image has no CLEAR pixel
    for (const int v : image.px) {
        if (v == CLEAR) {
            transparent = 0;
            while (transparent < 256 && used[static_cast<std::size_t>(transparent)]) {
                ++transparent;
            }
            break;
        }
    }
    if (transparent == 256) {
        std::fprintf(stderr, "morvel-window-fixtures: an image with holes uses every colour\n");
        failed = true;
        return Frame{};
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(image.px.size());
    for (const int v : image.px) {
        bytes.push_back(static_cast<std::uint8_t>(v == CLEAR ? transparent : v));
    }
    Frame frame = frame_from_image(image.width, image.height, bytes.data(), hot_x, hot_y,
                                   transparent, run_coded);
    if (frame.spans.empty()) {
        // Every image here has pixels: no spans means the writer refused the image.
        std::fprintf(stderr, "morvel-window-fixtures: an image could not be made a frame\n");
        failed = true;
    }
    return frame;
}

std::vector<std::uint8_t> span_shape(const std::vector<Frame>& frames) {
    std::vector<std::uint8_t> entry = encode_span_shape(frames);
    if (entry.empty()) {
        std::fprintf(stderr, "morvel-window-fixtures: a shape could not be encoded\n");
        failed = true;
    }
    return entry;
}

// Four frames of different boxes, so that each step of "+" and "-" has to erase a larger or
// smaller box; each has a transparent diagonal stripe.
std::vector<std::uint8_t> frames_shape() {
    std::vector<Frame> frames;
    for (int f = 0; f < 4; ++f) {
        Image image(24 + 12 * f, 40 - 6 * f);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const bool stripe = (x + y) % 11 < 2;
                image.at(x, y) = stripe ? CLEAR : 16 * (f + 1) + (x / 3 + y / 2) % 16;
            }
        }
        frames.push_back(frame_of(image, 0, 0, f % 2 == 1));
    }
    return span_shape(frames);
}

// A tile shape; the writer refuses tiles that would read as span-coded, so the first pixel
// is nudged until it doesn't.
std::vector<std::uint8_t> tile_shape(int tiles, int seed) {
    std::vector<Tile> list(static_cast<std::size_t>(tiles));
    for (int t = 0; t < tiles; ++t) {
        for (int i = 0; i < 64; ++i) {
            const int x = i % 8;
            const int y = i / 8;
            // Lower left half in one ramp, upper right in another: transposing swaps them.
            const int colour = x < y ? seed + 40 * t + x : seed + 128 + 17 * t + 3 * y + x;
            list[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(colour & 255);
        }
    }
    std::vector<std::uint8_t> entry = encode_tile_shape(list);
    while (entry.empty()) {
        list[0][0] = static_cast<std::uint8_t>(list[0][0] + 1);
        entry = encode_tile_shape(list);
    }
    return entry;
}

// Colour c in the 3 x 3 cell at column c % 16, row c / 16; one spare column at the right
// keeps the image from being symmetric about its diagonal.
std::vector<std::uint8_t> chart_shape() {
    Image image(49, 48);
    for (int c = 0; c < 256; ++c) {
        for (int dy = 0; dy < 3; ++dy) {
            for (int dx = 0; dx < 3; ++dx) {
                image.at(3 * (c % 16) + dx, 3 * (c / 16) + dy) = c;
            }
        }
    }
    for (int y = 0; y < 48; ++y) {
        image.at(48, y) = y % 2 == 0 ? 255 : 0;
    }
    return span_shape({frame_of(image, 10, 5, true)});
}

std::vector<std::uint8_t> holes_shape() {
    Image image(50, 30);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const bool hole = (x / 5 + y / 5) % 2 == 0 && x > 4 && y > 4;
            image.at(x, y) = hole ? CLEAR : 96 + (x + 2 * y) % 32;
        }
    }
    return span_shape({frame_of(image, 25, 15, true)});
}

std::vector<std::uint8_t> bar_shape(int width, int height, int colour) {
    Image image(width, height);
    for (int& v : image.px) {
        v = colour;
    }
    return span_shape({frame_of(image, 0, 0, width % 2 == 0)});
}

// A picture of horizontal and vertical gradients with a frame around it.
std::vector<std::uint8_t> picture_shape(int width, int height, bool run_coded) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool edge = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            image.at(x, y) = edge ? 250 : ((x / 4) ^ (y / 4)) & 255;
        }
    }
    return span_shape({frame_of(image, width / 2, height - 1, run_coded)});
}

std::vector<std::uint8_t> two_frame_shape() {
    std::vector<Frame> frames;
    for (int f = 0; f < 2; ++f) {
        Image image(30 + 30 * f, 60 - 20 * f);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                image.at(x, y) = 200 + f * 20 + (x * y) % 20;
            }
        }
        frames.push_back(frame_of(image, 0, 0, f == 0));
    }
    return span_shape(frames);
}

// Palette p: colour i gets components from i and p such that palette 0 gives every colour its
// own value and the four palettes together use each of 0-63 in every component.
Palette fixture_palette(int p) {
    Palette palette{};
    for (int i = 0; i < 256; ++i) {
        const int low = i & 63;
        const int high = i >> 6;
        Rgb6& c = palette[static_cast<std::size_t>(i)];
        switch (p) {
        case 0:
            c = {static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(high * 21),
                 static_cast<std::uint8_t>(63 - low)};
            break;
        case 1:
            c = {static_cast<std::uint8_t>(63 - low), static_cast<std::uint8_t>(low),
                 static_cast<std::uint8_t>(high * 21)};
            break;
        case 2:
            c = {static_cast<std::uint8_t>(high * 21), static_cast<std::uint8_t>(63 - low),
                 static_cast<std::uint8_t>(low)};
            break;
        default:
            c = {static_cast<std::uint8_t>((low * 5) & 63), static_cast<std::uint8_t>(low / 2),
                 static_cast<std::uint8_t>((i * 7) & 63)};
            break;
        }
    }
    return palette;
}

Palette intro_palette(int p) {
    Palette palette{};
    for (int i = 0; i < 256; ++i) {
        const auto grey = static_cast<std::uint8_t>((i / 4 + 16 * p) & 63);
        palette[static_cast<std::size_t>(i)] = {grey, static_cast<std::uint8_t>(grey / 2),
                                                static_cast<std::uint8_t>(63 - grey)};
    }
    return palette;
}

bool write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty() || !write_file(path, bytes)) {
        std::fprintf(stderr, "morvel-window-fixtures: couldn't build or write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: morvel-window-fixtures DIR\n");
        return 2;
    }
    const std::string dir = argv[1];

    std::vector<std::vector<std::uint8_t>> shapes;
    shapes.push_back(frames_shape());
    shapes.push_back(tile_shape(3, 20));
    shapes.push_back(chart_shape());
    shapes.push_back(holes_shape());
    shapes.emplace_back(); // the empty entry
    for (int k = 5; k <= 257; ++k) {
        shapes.push_back(bar_shape(k - 4, 2 + k % 7, (k * 37) & 255));
    }
    shapes.push_back(picture_shape(400, 250, false));
    shapes.push_back(picture_shape(320, 190, true));
    const std::vector<std::vector<std::uint8_t>> others = {two_frame_shape(), tile_shape(2, 60),
                                                           bar_shape(100, 20, 7)};
    std::vector<Palette> main_palettes;
    main_palettes.reserve(4);
    for (int p = 0; p < 4; ++p) {
        main_palettes.push_back(fixture_palette(p));
    }
    const std::vector<Palette> intro_palettes = {intro_palette(0), intro_palette(1)};
    if (failed) {
        return 1;
    }

    const bool ok = write(dir + "/shapes.vga", flx_build(shapes, "window test shapes")) &&
                    write(dir + "/other.vga", flx_build(others, "window test other")) &&
                    write(dir + "/palettes.flx", palettes_flx(main_palettes)) &&
                    write(dir + "/intropal.dat", intro_flx(intro_palettes, {0xA5, 0x01, 0x00}));
    return ok ? 0 : 1;
}
