// Every frame of every demo shape, drawn by the viewer, against a plain decoder written here
// that plots one pixel at a time with the clipping of a plot call: both views, both modes.
#include <gtest/gtest.h>

#include <cstring>

#include "formats/flx.h"
#include "framebuffer/framebuffer.h"
#include "screen/platform.h"
#include "screen/video_mode.h"
#include "tests/support/test_support.h"
#include "viewer/shape_draw.h"
#include "viewer/state.h"
#include "writer/demo/demo_data.h"

namespace {

// Decodes each non-empty demo entry a second time and compares the result with the viewer's screen
// byte for byte. The test sets the viewer's state, has draw_shape paint the screen, then has the
// tile or the span decoder fill a zeroed Reference of the same size. Reference drops plots outside
// its bounds, so the decoders pass coordinates on unchecked. Both sides must start from colour 0,
// so the screen is cleared before each draw.
struct Reference {
    int width;
    int height;
    std::vector<std::uint8_t> pixels;

    void plot(int x, int y, std::uint8_t colour) {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            pixels[static_cast<std::size_t>(y) * width + x] = colour;
        }
    }
};

// Takes the highest byte first, so the byte at `at` ends up lowest: 12, 0, 0, 0 gives 12. Bytes
// past the end count as 0.
std::int32_t u32_at(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8U) | (at + i < b.size() ? b[at + i] : 0U);
    }
    return static_cast<std::int32_t>(v);
}

// The cast makes the value signed: bytes 0xFF, 0xFF give -1. Past the end it gives 0, which the
// span loop takes as its end mark.
std::int16_t i16_at(const Bytes& b, std::size_t at) {
    const unsigned lo = at < b.size() ? b[at] : 0U;
    const unsigned hi = at + 1 < b.size() ? b[at + 1] : 0U;
    return static_cast<std::int16_t>(lo | (hi << 8U));
}

// One frame of a well-formed span-coded entry, pixel by pixel.
void reference_span_frame(const Bytes& entry, int frame, bool transposed, Reference& out) {
    const std::int32_t offset0 = u32_at(entry, 4);
    const std::size_t start = frame == 0 ? static_cast<std::size_t>(offset0)
                                         : static_cast<std::size_t>(u32_at(entry, 4 + 4 * frame));
    const int left = i16_at(entry, start + 2);
    const int up = i16_at(entry, start + 4);
    std::size_t at = start + 8;
    for (;;) {
        const int header = i16_at(entry, at);
        if (header == 0) {
            return;
        }
        const int length = header >> 1;
        // Span positions are relative to the hot spot, so a span at -4 in a frame with left 4
        // starts at column 0. The cast wraps the sum to 16 bits.
        const int u = static_cast<std::int16_t>(i16_at(entry, at + 2) + left);
        const int v = static_cast<std::int16_t>(i16_at(entry, at + 4) + up);
        at += 6;
        auto put = [&](int j, std::uint8_t colour) {
            if (transposed) {
                out.plot(v, u + j, colour);
            } else {
                out.plot(u + j, v, colour);
            }
        };
        if ((header & 1) == 0) {
            // A byte is consumed even when its plot is clipped; otherwise the next header would be
            // read from the wrong place.
            for (int j = 0; j < length; ++j) {
                put(j, entry[at++]);
            }
            continue;
        }
        int j = 0;
        while (j < length) {
            const int run = entry[at++];
            // The low bit picks the kind and the rest is the count: 7 repeats the next byte 3
            // times, 6 copies the next 3 bytes.
            const int n = run >> 1;
            if ((run & 1) != 0) {
                const std::uint8_t colour = entry[at++];
                for (int k = 0; k < n; ++k) {
                    put(j + k, colour);
                }
            } else {
                for (int k = 0; k < n; ++k) {
                    put(j + k, entry[at++]);
                }
            }
            j += n;
        }
    }
}

void reference_tile_frame(const Bytes& entry, int frame, bool rotated, Reference& out) {
    for (int r = 0; r < 8; ++r) {
        for (int i = 0; i < 8; ++i) {
            // Rotation swaps row and column in the read, not in the plot: pixel (3, 2) comes from
            // byte 19 upright and byte 26 rotated.
            const std::size_t at = 64 * static_cast<std::size_t>(frame) +
                                   static_cast<std::size_t>(rotated ? 8 * i + r : 8 * r + i);
            out.plot(i, r, entry[at]);
        }
    }
}

class DemoOracle : public ScreenWithArchive, public ::testing::WithParamInterface<bool> {};

TEST_P(DemoOracle, EveryFrameMatchesAPlotPerPixel) {
    const bool svga = GetParam();
    open(demo_shapes_vga(), svga);
    const std::vector<DemoShape> shapes = demo_shapes();
    // Ties index s in the list to the same shape number in the archive.
    ASSERT_EQ(viewer.last_shape + 1, static_cast<std::int32_t>(shapes.size()));
    const Canvas& screen = screen_canvas();
    int frames_checked = 0;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
        const Bytes& entry = shapes[s].entry;
        if (entry.empty()) {
            continue;
        }
        const bool tiles = shapes[s].tiles;
        // The offset table starts at byte 4 and ends where frame 0 begins, so a first offset of 12
        // means (12 - 4) / 4 = 2 frames.
        const int frames = tiles ? static_cast<int>(entry.size() / 64) : (u32_at(entry, 4) - 4) / 4;
        for (int f = 0; f < frames; ++f) {
            for (const bool rotated : {false, true}) {
                // Colour 0 also hides the corner plots draw_shape makes in that colour, which the
                // reference leaves out.
                gfx_fill_box(PIXEL_SET, 0, 0, 0, 639, 479);
                viewer.shape = static_cast<std::int16_t>(s);
                viewer.frame = static_cast<std::int16_t>(f);
                viewer.rotated = rotated;
                ASSERT_EQ(draw_shape(0, 0), 0);
                Reference expected{screen.width, screen.height,
                                   std::vector<std::uint8_t>(
                                       static_cast<std::size_t>(screen.width * screen.height), 0)};
                if (tiles) {
                    reference_tile_frame(entry, f, rotated, expected);
                } else {
                    reference_span_frame(entry, f, rotated, expected);
                }
                // Compares the screen as one block, which relies on its rows lying exactly width
                // bytes apart.
                ASSERT_EQ(
                    std::memcmp(screen.pixels, expected.pixels.data(), expected.pixels.size()), 0)
                    << shapes[s].name << " (shape " << s << ") frame " << f
                    << (rotated ? " rotated" : "");
                ++frames_checked;
            }
        }
    }
    // Keeps the test from passing on an almost empty archive; each frame counts twice, so at least
    // 251 are needed.
    EXPECT_GT(frames_checked, 500);
}

INSTANTIATE_TEST_SUITE_P(Modes, DemoOracle, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "640x480" : "320x200"; });

} // namespace
