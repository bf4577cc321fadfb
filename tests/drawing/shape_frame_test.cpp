// The drawing on its own: draw_shape_frame onto a canvas of the test's, no screen or viewer
// record anywhere, from a request to a result.
#include <gtest/gtest.h>

#include <vector>

#include "drawing/shape_frame.h"
#include "tests/support/test_support.h"
#include "writer/flx_writer.h"
#include "writer/shape_encoder.h"

namespace {

constexpr int SIDE = 32;
constexpr std::uint8_t UNTOUCHED = 200;

// A frame 10 wide and 4 high, hot spot 4 from the left and 1 from the top, one raw span of
// 3 pixels of colour on each row.
Frame small_frame(std::uint8_t colour) {
    Frame frame{6, 4, 1, 3, {}};
    for (int row = 0; row < 4; ++row) {
        Span span;
        span.dx = -4;
        span.dy = static_cast<std::int16_t>(row - 1);
        span.pixels.assign(3, colour);
        frame.spans.push_back(span);
    }
    return frame;
}

Tile tile_of(std::uint8_t colour) {
    Tile tile{};
    tile.fill(colour);
    return tile;
}

// The archive: 0 two span-coded frames (colours 10, 11), 1 empty, 2 three tiles (21-23).
class ShapeFrame : public ::testing::Test {
  protected:
    ScratchDir dir;
    OwnedArchive file;
    DrawBuffer buffer;
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(SIDE * SIDE, UNTOUCHED);
    Canvas canvas{pixels.data(), nullptr, SIDE, SIDE, SIDE, false, nullptr};

    void SetUp() override {
        dir.write("shapes.vga",
                  flx_build({encode_span_shape({small_frame(10), small_frame(11)}),
                             {},
                             encode_tile_shape({tile_of(21), tile_of(22), tile_of(23)})}));
        file.reset(archive_open((dir.path() + "/shapes.vga").c_str()));
        ASSERT_NE(file, nullptr);
    }
    [[nodiscard]] std::uint8_t at(int x, int y) const { return pixels[y * SIDE + x]; }
};

struct FrameCase {
    const char* name;
    std::int16_t shape;
    std::int16_t frame;
    bool transposed;
    DrawStatus status;
    std::int16_t drawn_frame;
    std::int16_t last_frame;
    std::int16_t box_width;
    std::int16_t box_height;
    bool record_read;
    std::uint8_t colour_at_origin; // the pixel at (0, 0) of the box, after the draw
};

TEST_F(ShapeFrame, RequestsGiveTheirResults) {
    const FrameCase cases[] = {
        {"span frame 0", 0, 0, false, DrawStatus::drawn, 0, 1, 10, 4, true, 10},
        {"span frame 1", 0, 1, false, DrawStatus::drawn, 1, 1, 10, 4, true, 11},
        {"span frame past the last draws 0", 0, 7, false, DrawStatus::drawn, 0, 1, 10, 4, true, 10},
        {"span frame transposed turns the box", 0, 1, true, DrawStatus::drawn, 1, 1, 4, 10, true,
         11},
        {"empty entry", 1, 3, false, DrawStatus::empty, 3, 0, 0, 0, true, UNTOUCHED},
        {"negative shape reads no record", -1, 0, false, DrawStatus::empty, 0, 0, 0, 0, false,
         UNTOUCHED},
        {"tile 2", 2, 2, false, DrawStatus::drawn, 2, 2, 8, 8, true, 23},
        {"tile past the last draws 0", 2, 3, true, DrawStatus::drawn, 0, 2, 8, 8, true, 21},
    };
    for (const FrameCase& c : cases) {
        std::fill(pixels.begin(), pixels.end(), UNTOUCHED);
        DrawRequest request;
        request.shape = c.shape;
        request.frame = c.frame;
        request.transposed = c.transposed;
        request.x0 = 0;
        request.y0 = 0;
        const DrawResult result = draw_shape_frame(file.get(), request, canvas, buffer);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.frame, c.drawn_frame) << c.name;
        EXPECT_EQ(result.last_frame, c.last_frame) << c.name;
        EXPECT_EQ(result.box_width, c.box_width) << c.name;
        EXPECT_EQ(result.box_height, c.box_height) << c.name;
        EXPECT_EQ(result.record_read, c.record_read) << c.name;
        EXPECT_EQ(at(0, 0), c.colour_at_origin) << c.name;
        EXPECT_EQ(at(SIDE - 1, SIDE - 1), UNTOUCHED) << c.name << ": no corner asked for there";
    }
}

// The corner plots come before the frame: (0, 0) keeps the frame's pixel, the far corner
// asked for gets colour 0, a corner outside the canvas is dropped, and an empty entry plots
// nothing.
TEST_F(ShapeFrame, CornersArePlottedBeforeADrawnFrameOnly) {
    DrawRequest request;
    request.corner_x = SIDE - 1;
    request.corner_y = SIDE - 2;
    draw_shape_frame(file.get(), request, canvas, buffer);
    EXPECT_EQ(at(SIDE - 1, SIDE - 2), 0);
    EXPECT_EQ(at(0, 0), 10);

    std::fill(pixels.begin(), pixels.end(), UNTOUCHED);
    request.shape = 1;
    draw_shape_frame(file.get(), request, canvas, buffer);
    EXPECT_EQ(at(SIDE - 1, SIDE - 2), UNTOUCHED) << "an empty entry draws nothing";

    std::fill(pixels.begin(), pixels.end(), UNTOUCHED);
    request.shape = 0;
    request.corner_x = 639;
    request.corner_y = 479;
    draw_shape_frame(file.get(), request, canvas, buffer);
    for (int y = 1; y < SIDE; ++y) {
        EXPECT_EQ(at(SIDE - 1, y), UNTOUCHED) << "row " << y;
    }
}

// The backdrop: a span-coded frame over a box of colour 255, upright or turned with it.
TEST_F(ShapeFrame, BackdropFillsTheFramesBoxAsDrawn) {
    for (const bool transposed : {false, true}) {
        std::fill(pixels.begin(), pixels.end(), UNTOUCHED);
        DrawRequest request;
        request.backdrop = true;
        request.transposed = transposed;
        request.x0 = 5;
        request.y0 = 5;
        const DrawResult result = draw_shape_frame(file.get(), request, canvas, buffer);
        // The box's far corner is filled too (both corners included), its spans' pixels not.
        EXPECT_EQ(at(5 + result.box_width, 5 + result.box_height), 255) << transposed;
        EXPECT_EQ(at(5 + result.box_width + 1, 5), UNTOUCHED) << transposed;
        EXPECT_EQ(at(5, 5), 10) << transposed;
    }
}

} // namespace
