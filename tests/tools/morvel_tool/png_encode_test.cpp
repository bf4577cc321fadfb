// The PNG encoders: what libpng reads back is what was given, pixel for pixel, with the
// palette, the transparent index and the sizes PNG can't hold refused.
#include <gtest/gtest.h>
#include <png.h>

#include "tests/tools/morvel_tool/tool_test_support.h"
#include "tools/morvel_tool/png_encode.h"

namespace {

TEST(PngEncode, IndexedRoundTrip) {
    // pitch is the distance in bytes between row starts and may exceed width; transparent is a
    // palette index, or -1 for none.
    struct Case {
        int width, height, pitch, transparent;
    };
    // Pitch 11 with width 7 leaves 4 padding bytes per row. Transparent 0 and 255 are the two ends
    // of the index range, giving the shortest and the longest alpha table.
    const std::vector<Case> cases = {
        {1, 1, 1, -1}, {7, 3, 7, 0}, {7, 3, 11, 255}, {320, 200, 320, 17}, {3, 300, 5, -1},
    };
    std::vector<std::uint8_t> rgb(768);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        // The cast wraps modulo 256. Successive entries start 21 apart, an odd step, so all 256
        // first components differ and a misplaced entry shows.
        rgb[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " pitch " << c.pitch
                                          << " transparent " << c.transparent);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(c.pitch) * c.height);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // Padding bytes get the pattern too, so reading rows at the wrong distance gives wrong
            // pixels: at pitch 11 row 1 starts with 87, while byte 7 holds 218.
            pixels[i] = static_cast<std::uint8_t>((i * 31 + i / 5) % 256);
        }
        std::vector<std::uint8_t> png;
        std::string error;
        ASSERT_TRUE(encode_indexed_png(c.width, c.height, pixels.data(), c.pitch, rgb.data(),
                                       c.transparent, png, error))
            << error;
        const DecodedPng image = decode_png(png);
        ASSERT_TRUE(image.ok) << image.error;
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.bit_depth, 8);
        EXPECT_EQ(image.colour_type, PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(image.palette, rgb);
        if (c.transparent < 0) {
            EXPECT_TRUE(image.alpha.empty());
        } else {
            // PNG lets the alpha table stop early, with later entries opaque, so it needs to reach
            // only the transparent index: 17 gives 18 values, seventeen of 255 and then a 0.
            ASSERT_EQ(image.alpha.size(), static_cast<std::size_t>(c.transparent) + 1);
            for (int i = 0; i <= c.transparent; ++i) {
                EXPECT_EQ(image.alpha[static_cast<std::size_t>(i)], i == c.transparent ? 0 : 255);
            }
        }
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // Decoded rows are packed at width while the source keeps its pitch: for width 7
                // and pitch 11, pixel (2, 1) is byte 9 of one and byte 13 of the other.
                ASSERT_EQ(image.pixels[static_cast<std::size_t>(y) * c.width + x],
                          pixels[static_cast<std::size_t>(y) * c.pitch + x]);
            }
        }
    }
}

TEST(PngEncode, RgbaRoundTrip) {
    const int width = 13;
    const int height = 9;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        // Alpha varies along with the colours. Pixel 9 gets alpha 0 (39 * 13 + 5 = 512) over
        // colour 217, 230, 243, which must come back unchanged although it is invisible.
        rgba[i] = static_cast<std::uint8_t>(i * 13 + 5);
    }
    std::vector<std::uint8_t> png;
    std::string error;
    ASSERT_TRUE(encode_rgba_png(width, height, rgba.data(), png, error)) << error;
    const DecodedPng image = decode_png(png);
    ASSERT_TRUE(image.ok) << image.error;
    EXPECT_EQ(image.colour_type, PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_EQ(image.bit_depth, 8);
    EXPECT_EQ(image.pixels, rgba);
}

TEST(PngEncode, RefusesSizesPngCantHold) {
    const std::uint8_t pixel[4] = {};
    const std::vector<std::uint8_t> rgb(768, 0);
    for (const auto& [w, h] :
         std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {-3, 4}, {2000000, 1}}) {
        // Starts non-empty so that the check below proves a refused call clears the output.
        std::vector<std::uint8_t> png{1, 2, 3};
        std::string error;
        EXPECT_FALSE(encode_indexed_png(w, h, pixel, 1, rgb.data(), -1, png, error));
        EXPECT_TRUE(png.empty());
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(encode_rgba_png(w, h, pixel, png, error));
    }
}

} // namespace
