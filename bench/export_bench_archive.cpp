/*
 * Computes the benchmark's shapes and palette from the shape number and colour index alone, with
 * no random source, so every call gives the same bytes. Each shape gets a size, is painted by
 * sprite and encoded as a single frame, and the encoded entries are then joined into one archive.
 */
#include "bench/export_bench_archive.h"

#include "writer/flx_writer.h"
#include "writer/shape_encoder.h"

namespace {

// A width x height frame: a shaded disc on a transparent ground (colour 0), with flat bands.
std::vector<std::uint8_t> sprite(int k, int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height, 0);
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = (x - cx) / cx;
            const double dy = (y - cy) / cy;
            const double r = dx * dx + dy * dy;
            if (r > 1.0) {
                continue;
            }
            // The sum stays between 1 and 1 + 208 + 15 = 224, so it fits a byte and never hits the
            // transparent 0.
            const int band = (y / 9 + k) % 7 == 0 ? 200 : 16 * ((k + x / 23) % 14);
            pixels[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>(1 + band + static_cast<int>(15 * (1.0 - r)) % 16);
        }
    }
    return pixels;
}

} // namespace

std::vector<std::uint8_t> export_bench_archive() {
    std::vector<std::vector<std::uint8_t>> entries;
    for (int k = 0; k < EXPORT_BENCH_SHAPES; ++k) {
        // Shape 5, for example, is 160 + 185 % 161 = 184 wide and 100 + 265 % 101 = 163 high.
        const int width = 160 + (k * 37) % 161;
        const int height = 100 + (k * 53) % 101;
        const std::vector<std::uint8_t> pixels = sprite(k, width, height);
        entries.push_back(encode_span_shape({frame_from_image(
            width, height, pixels.data(), width / 2, height - 1, 0, k % 2 == 0)}));
    }
    return flx_build(entries);
}

Palette export_bench_palette() {
    Palette pal{};
    for (int i = 0; i < 256; ++i) {
        // The mask keeps components within 6 bits: colour 100 becomes 36, 44, 60. Colours 64 apart
        // are equal.
        pal[static_cast<std::size_t>(i)] =
            Rgb6{static_cast<std::uint8_t>(i & 63), static_cast<std::uint8_t>((i * 3) & 63),
                 static_cast<std::uint8_t>((i * 7) & 63)};
    }
    return pal;
}
