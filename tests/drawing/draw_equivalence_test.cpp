// draw_shape sets exactly the pixels that one clipped plot per pixel would, reading the entry
// afresh from the file: seeded random archives, and a file changed between draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "formats/flx.h"
#include "framebuffer/framebuffer.h"
#include "screen/platform.h"
#include "tests/raster/canvas_model.h"
#include "tests/support/test_support.h"
#include "viewer/shape_draw.h"
#include "viewer/state.h"
#include "writer/flx_writer.h"
#include "writer/shape_encoder.h"

namespace {

using namespace canvas_model;

// --- draw_shape: reading the entry afresh from the file, drawn as the model draws it --------

class DrawEquivalence : public ScreenWithArchive {};

// The screen after draw_shape of (shape, frame) of a span-coded shape, made by the model from
// the archive's bytes: backdrop, then the frame's spans from the window the entry allows,
// every pixel one clipped plot; over a screen that held `before`.
std::vector<std::uint8_t> model_screen(const Bytes& file, int shape, int frame, bool rotated,
                                       bool backdrop, int w, int h,
                                       const std::vector<std::uint8_t>& before) {
    auto u32 = [&](std::size_t at) { return get_u32(file, at); };
    const std::uint32_t offset = u32(128 + 8 * static_cast<std::size_t>(shape));
    const std::uint32_t offset0 = u32(offset + 4);
    const std::uint32_t start =
        frame == 0 ? offset0 : u32(offset + 8 + 4 * static_cast<std::size_t>(frame - 1));
    const std::size_t at = offset + start;
    auto i16 = [&](std::size_t i) {
        return static_cast<int>(static_cast<std::int16_t>(file[i] | (file[i + 1] << 8U)));
    };
    const int right = i16(at);
    const int left = i16(at + 2);
    const int up = i16(at + 4);
    const int down = i16(at + 6);
    const int bw = left + std::max(right, 0);
    const int bh = up + std::max(down, 0);
    const std::size_t window = u32(offset) - offset0;
    const std::size_t end = std::min(file.size(), at + 8 + window);
    const std::vector<std::uint8_t> spans(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                          file.begin() + static_cast<std::ptrdiff_t>(end));
    Pair p(w, h, 0);
    p.model_pixels = before;
    p.model.pixels = p.model_pixels.data();
    p.model_plot(0, 639, 479);
    p.model_plot(0, 0, 0);
    if (backdrop) {
        // From the origin to (width, height), corners included, in either order.
        const int bx = rotated ? bh : bw;
        const int by = rotated ? bw : bh;
        for (int y = std::min(0, by); y <= std::max(0, by); ++y) {
            for (int x = std::min(0, bx); x <= std::max(0, bx); ++x) {
                p.model_plot(255, x, y);
            }
        }
    }
    model_decode(p, spans, 0, 0, left, up, rotated);
    return p.model_pixels;
}

std::vector<std::uint8_t> screen_bytes() {
    const Canvas& s = screen_canvas();
    std::vector<std::uint8_t> out;
    for (int y = 0; y < s.height; ++y) {
        out.insert(out.end(), s.pixels + y * s.pitch, s.pixels + y * s.pitch + s.width);
    }
    return out;
}

// Random frames whose hot spots put spans past every edge of both screens.
Bytes random_archive(std::mt19937& rng, int shapes) {
    std::vector<Bytes> entries;
    for (int s = 0; s < shapes; ++s) {
        std::vector<Frame> frames;
        const int count = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < count; ++f) {
            const int w = 1 + static_cast<int>(rng() % 700);
            const int h = 1 + static_cast<int>(rng() % 500);
            std::vector<std::uint8_t> image(static_cast<std::size_t>(w * h));
            for (std::size_t i = 0; i < image.size(); ++i) {
                // Stretches of one colour and of noise, and transparent gaps (colour 0).
                const auto x = static_cast<int>(i % static_cast<std::size_t>(w));
                image[i] = (x / 9 + static_cast<int>(i) / (w * 5)) % 4 == 0
                               ? 0
                               : static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() : 16 + x / 20);
            }
            const int hot_x = static_cast<int>(rng() % static_cast<unsigned>(w + 200)) - 100;
            const int hot_y = static_cast<int>(rng() % static_cast<unsigned>(h + 200)) - 100;
            frames.push_back(frame_from_image(w, h, image.data(), hot_x, hot_y, 0, rng() % 2 == 0));
        }
        entries.push_back(encode_span_shape(frames));
    }
    return flx_build(entries);
}

TEST_F(DrawEquivalence, SeededRandomArchivesDrawThePixelsOfAPlotPerPixel) {
    std::mt19937 rng(31337);
    const Bytes archive = random_archive(rng, 6);
    for (const bool svga : {false, true}) {
        open(archive, svga);
        const int w = screen_canvas().width;
        const int h = screen_canvas().height;
        for (int shape = 0; shape <= viewer.last_shape; ++shape) {
            for (int frame = 0; frame < 4; ++frame) {
                for (const int mode : {0, 1, 2, 3}) {
                    viewer.shape = static_cast<std::int16_t>(shape);
                    viewer.frame = static_cast<std::int16_t>(frame);
                    viewer.rotated = (mode & 1) != 0;
                    viewer.backdrop_on = (mode >> 1) != 0;
                    gfx_fill_box(PIXEL_SET, 200, 0, 0, 639, 479);
                    const std::vector<std::uint8_t> before = screen_bytes();
                    ASSERT_EQ(draw_shape(0, 0), 0);
                    if (viewer.frame != frame) {
                        break; // past the shape's last frame
                    }
                    ASSERT_EQ(screen_bytes(), model_screen(archive, shape, frame, mode & 1,
                                                           mode >> 1, w, h, before))
                        << "shape " << shape << " frame " << frame << " mode " << mode
                        << (svga ? " 640x480" : " 320x200");
                }
            }
        }
        TearDown();
    }
}

TEST_F(DrawEquivalence, AFileChangedBetweenDrawsIsDrawnAsItIsNow) {
    std::mt19937 rng(4242);
    const Bytes first = random_archive(rng, 3);
    const Bytes longer = random_archive(rng, 5);
    ASSERT_GT(longer.size(), first.size() + 8192);
    open(first, true);
    viewer.last_shape = 4;
    // The file is rewritten in place (same file, new bytes): larger, then cut at a page.
    dir.write("shapes.vga", longer);
    Bytes cut(longer.begin(),
              longer.begin() + static_cast<std::ptrdiff_t>(longer.size() / 4096 / 2 * 4096));
    for (const Bytes* now : std::vector<const Bytes*>{&longer, &cut}) {
        if (now == &cut) {
            dir.write("shapes.vga", cut);
        }
        for (int shape = 0; shape <= 4; ++shape) {
            viewer.shape = static_cast<std::int16_t>(shape);
            viewer.frame = 0;
            gfx_fill_box(PIXEL_SET, 200, 0, 0, 639, 479);
            const std::vector<std::uint8_t> before = screen_bytes();
            ASSERT_EQ(draw_shape(0, 0), 0);
            // The same draw from a file opened afresh is the model of what must show.
            const std::vector<std::uint8_t> drawn = screen_bytes();
            OwnedArchive held = std::move(viewer.shape_file);
            viewer.shape_file.reset(archive_open("shapes.vga"));
            gfx_fill_box(PIXEL_SET, 200, 0, 0, 639, 479);
            viewer.frame = 0;
            draw_shape(0, 0);
            viewer.shape_file = std::move(held);
            ASSERT_EQ(drawn, screen_bytes()) << "shape " << shape << ", file of " << now->size();
            if (now == &longer) {
                ASSERT_EQ(drawn, model_screen(longer, shape, 0, false, false, 640, 480, before));
            }
        }
    }
}

} // namespace
