// draw_shape and erase_shape on archives built in the test, drawn onto the in-memory screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include "formats/flx.h"
#include "framebuffer/framebuffer.h"
#include "screen/console_grid.h"
#include "screen/platform.h"
#include "screen/video_mode.h"
#include "tests/support/test_support.h"
#include "viewer/shape_draw.h"
#include "viewer/state.h"
#include "writer/flx_writer.h"
#include "writer/shape_encoder.h"

namespace {

// A frame 10 wide and 4 high with its hot spot 4 from the left and 1 from the top, and a
// raw span on each row, coloured by row.
Frame sample_frame(std::uint8_t base) {
    Frame frame{6, 4, 1, 3, {}};
    for (int row = 0; row < 4; ++row) {
        Span span;
        span.dx = static_cast<std::int16_t>(-4 + row);
        span.dy = static_cast<std::int16_t>(row - 1);
        span.pixels.assign(3 + static_cast<std::size_t>(row),
                           static_cast<std::uint8_t>(base + row));
        span.run_coded = (row % 2) == 1;
        frame.spans.push_back(span);
    }
    return frame;
}

class DrawShape : public ScreenWithArchive {
  protected:
    static std::uint8_t at(int x, int y) {
        const Canvas& s = screen_canvas();
        return s.pixels[y * s.pitch + x];
    }
    // Fills the screen with a colour no fixture uses, so that untouched pixels show.
    static void paint_screen(std::uint8_t colour) {
        gfx_fill_box(PIXEL_SET, colour, 0, 0, 639, 479);
    }
};

TEST_F(DrawShape, SpanFrameLandsAroundItsHotSpotAndRecordsItsBox) {
    open(flx_build({encode_span_shape({sample_frame(20)})}));
    paint_screen(200);
    ASSERT_EQ(draw_shape(0, 0), 0);
    EXPECT_EQ(viewer.box_width, 10);
    EXPECT_EQ(viewer.box_height, 4);
    EXPECT_EQ(viewer.last_frame, 0);
    // Row r starts at x = r and holds 3 + r pixels of colour 20 + r.
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(at(r, r), 20 + r) << "row " << r;
        EXPECT_EQ(at(r + 2 + r, r), 20 + r);
        EXPECT_EQ(at(r + 3 + r, r), 200) << "one past the span";
    }
}

// The archive shrinks after it was opened, in the middle of the frame's spans: the draw uses
// the bytes the file still has and no more, as it would for a file that short from the start.
TEST_F(DrawShape, FileThatShrankAfterOpeningDrawsWhatItStillHolds) {
    const Bytes archive = flx_build({encode_span_shape({sample_frame(20)})});
    open(archive);
    // The entry at 136: length and frame 0 offset, the frame header, then the spans of rows 0
    // (raw, 6 + 3 bytes) and 1 (run-coded, 6 + 2 bytes); the cut leaves those two.
    const std::size_t cut = flx_data_start(1) + 8 + 8 + 9 + 8;
    ASSERT_LT(cut, archive.size());
    ASSERT_EQ(::truncate("shapes.vga", static_cast<off_t>(cut)), 0);
    paint_screen(200);
    ASSERT_EQ(draw_shape(0, 0), 0);
    EXPECT_EQ(viewer.box_width, 10) << "the header was still there";
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(at(2 * r, r), r < 2 ? 20 + r : 200) << "row " << r;
    }
}

// A frame whose span list is far longer than its box suggests (a 1 x 1 box, 600 or 3,000 spans
// of ten pixels, the second more than a draw reads of an entry at first): every span is
// drawn, also those whose bytes lie past the first part read.
TEST_F(DrawShape, SpanListLongerThanItsBoxIsDrawnWhole) {
    for (const int spans : {600, 3000}) {
        Frame frame{1, 0, 0, 1, {}};
        for (int i = 0; i < spans; ++i) {
            Span span;
            span.dx = static_cast<std::int16_t>((i / 100) * 10);
            span.dy = static_cast<std::int16_t>(i % 100);
            span.pixels.assign(10, static_cast<std::uint8_t>(1 + i % 7));
            frame.spans.push_back(span);
        }
        open(flx_build({encode_span_shape({frame, sample_frame(20)})}), true);
        paint_screen(200);
        ASSERT_EQ(draw_shape(0, 0), 0);
        for (const int i : {0, 299, spans - 1}) {
            EXPECT_EQ(at((i / 100) * 10 + 9, i % 100), 1 + i % 7) << spans << " spans, span " << i;
        }
        EXPECT_EQ(at((spans / 100) * 10, 0), 200) << "nothing past the last column of spans";
        EXPECT_EQ(viewer.box_width, 1);
        TearDown();
    }
}

// A frame of pixel (x, y) = 1 + (x + 2y + k) % 250, w x h, raw spans, hot spot at its top-left.
Frame patterned_frame(int w, int h, int k) {
    Frame frame{static_cast<std::int16_t>(w), 0, 0, static_cast<std::int16_t>(h), {}};
    for (int y = 0; y < h; ++y) {
        Span span;
        span.dy = static_cast<std::int16_t>(y);
        for (int x = 0; x < w; ++x) {
            span.pixels.push_back(static_cast<std::uint8_t>(1 + (x + 2 * y + k) % 250));
        }
        frame.spans.push_back(span);
    }
    return frame;
}

// An entry of three 300 x 240 frames (about 220 KB): each lies past the entry's first bytes a
// draw reads and is larger than the draw buffer's first size, yet each is drawn whole, in any
// order, with the buffer of the draws before it.
TEST_F(DrawShape, EveryFrameOfALargeEntryIsDrawnWhole) {
    constexpr int W = 300;
    constexpr int H = 240;
    open(flx_build({encode_span_shape(
             {patterned_frame(W, H, 0), patterned_frame(W, H, 1), patterned_frame(W, H, 2)})}),
         true);
    for (const int k : {2, 0, 1, 2}) {
        paint_screen(0);
        viewer.frame = static_cast<std::int16_t>(k);
        ASSERT_EQ(draw_shape(0, 0), 0);
        EXPECT_EQ(viewer.box_width, W);
        EXPECT_EQ(viewer.box_height, H);
        for (const auto& [x, y] :
             {std::pair{0, 0}, {W - 1, 0}, {150, 120}, {0, H - 1}, {W - 1, H - 1}}) {
            EXPECT_EQ(at(x, y), 1 + (x + 2 * y + k) % 250)
                << "frame " << k << " at " << x << ", " << y;
        }
    }
}

// The draw buffer outlives a draw, its bytes never: the file rewritten in place between two
// draws of the same frame is seen at the second.
TEST_F(DrawShape, EachDrawReadsTheFileAgain) {
    open(flx_build({encode_span_shape({patterned_frame(40, 10, 0)})}));
    ASSERT_EQ(draw_shape(0, 0), 0);
    EXPECT_EQ(at(5, 3), 1 + (5 + 6) % 250);
    dir.write("shapes.vga", flx_build({encode_span_shape({patterned_frame(40, 10, 7)})}));
    ASSERT_EQ(draw_shape(0, 0), 0);
    EXPECT_EQ(at(5, 3), 1 + (5 + 6 + 7) % 250);
}

TEST_F(DrawShape, BackdropCoversOneMoreRowAndColumnThanTheBox) {
    open(flx_build({encode_span_shape({sample_frame(20)}), encode_tile_shape({numbered_tile(1)})}));
    paint_screen(200);
    viewer.backdrop_on = true;
    draw_shape(0, 0);
    EXPECT_EQ(at(10, 4), 255);
    EXPECT_EQ(at(9, 0), 255);
    EXPECT_EQ(at(11, 0), 200);
    EXPECT_EQ(at(0, 5), 200);
    EXPECT_EQ(at(1, 1), 21) << "span pixels are drawn over the backdrop";

    paint_screen(200);
    viewer.shape = 1;
    draw_shape(0, 0);
    EXPECT_EQ(at(8, 0), 200) << "tile frames get no backdrop";
    EXPECT_EQ(at(7, 7), 64);
}

TEST_F(DrawShape, TransposedFrameIsTheMirrorAboutTheDiagonal) {
    open(flx_build({encode_span_shape({sample_frame(20)})}));
    paint_screen(200);
    viewer.backdrop_on = true;
    draw_shape(0, 0);
    std::vector<std::uint8_t> upright(32 * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            upright[y * 32 + x] = at(x, y);
        }
    }
    paint_screen(200);
    viewer.rotated = true;
    draw_shape(0, 0);
    EXPECT_EQ(viewer.box_width, 4);
    EXPECT_EQ(viewer.box_height, 10);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(at(y, x), upright[y * 32 + x]) << "at " << x << "," << y;
        }
    }
}

TEST_F(DrawShape, FramesAreFoundThroughTheOffsetTable) {
    open(flx_build({encode_span_shape({sample_frame(10), sample_frame(30), sample_frame(50)})}));
    viewer.frame = 2;
    draw_shape(0, 0);
    EXPECT_EQ(viewer.last_frame, 2);
    EXPECT_EQ(at(1, 1), 51);
    viewer.frame = 3;
    draw_shape(0, 0);
    EXPECT_EQ(viewer.frame, 0) << "a frame past the last one becomes 0";
    EXPECT_EQ(at(1, 1), 11);
}

TEST_F(DrawShape, NegativeRightExtentLeavesTheLeftExtentAsWidth) {
    Frame frame = sample_frame(20);
    frame.extent_right = -3;
    frame.extent_down = -2;
    open(flx_build({encode_span_shape({frame})}));
    draw_shape(0, 0);
    EXPECT_EQ(viewer.box_width, 4);
    EXPECT_EQ(viewer.box_height, 1);
}

TEST_F(DrawShape, TileFramesAndTheirRange) {
    open(flx_build({encode_tile_shape({numbered_tile(0), numbered_tile(64), numbered_tile(128)})}));
    viewer.frame = 1;
    draw_shape(0, 0);
    EXPECT_EQ(viewer.last_frame, 2);
    EXPECT_EQ(viewer.box_width, 8);
    EXPECT_EQ(viewer.box_height, 8);
    EXPECT_EQ(at(0, 0), 64);
    EXPECT_EQ(at(7, 7), 127);
    viewer.frame = 5;
    draw_shape(0, 0);
    EXPECT_EQ(viewer.frame, 0);
    EXPECT_EQ(at(3, 2), 19);
    viewer.rotated = true;
    viewer.frame = 2;
    draw_shape(0, 0);
    EXPECT_EQ(at(3, 2), 128 + 8 * 3 + 2);
}

TEST_F(DrawShape, ShortTileReadsTheFileAroundTheEntry) {
    // An 8-byte entry at the end of the file: its first four bytes are not its length.
    const Bytes body = {0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67};
    Bytes archive = flx_build_raw(1, {{136, 8}}, body);
    open(archive);
    paint_screen(200);
    draw_shape(0, 0);
    EXPECT_EQ(viewer.last_frame, -1);
    EXPECT_EQ(at(0, 0), 0x60);
    EXPECT_EQ(at(7, 0), 0x67);
    EXPECT_EQ(at(0, 1), 0) << "bytes past the end of the file read as 0";
    // Frame -1 (as "-" leaves it) shows the 64 bytes before the entry: the header's last 56
    // bytes and the record (offset 136, length 8).
    viewer.frame = -1;
    draw_shape(0, 0);
    EXPECT_EQ(viewer.frame, -1);
    EXPECT_EQ(at(0, 7), 136);
    EXPECT_EQ(at(4, 7), 8);
}

TEST_F(DrawShape, EmptyEntryAndShapesOutOfRange) {
    // Bytes 120-127 of the header, where a record of shape -1 would lie, point at a valid shape.
    Bytes shape = encode_span_shape({sample_frame(20)});
    Bytes archive = flx_build({{}, shape});
    set_u32(archive, 120, get_u32(archive, 136));
    set_u32(archive, 124, get_u32(archive, 140));
    open(archive);
    paint_screen(200);
    viewer.frame = 4;
    EXPECT_EQ(draw_shape(0, 0), 0);
    EXPECT_EQ(viewer.box_width, 0);
    EXPECT_EQ(viewer.last_frame, 0);
    EXPECT_EQ(viewer.frame, 4) << "an empty entry keeps the frame";
    EXPECT_EQ(at(0, 0), 200) << "an empty entry draws nothing";

    viewer.shape = -1;
    EXPECT_EQ(draw_shape(0, 0), 0);
    EXPECT_EQ(at(1, 1), 200) << "a negative shape reads no record inside the header";

    viewer.shape = 2;
    viewer.box_width = 7;
    EXPECT_EQ(draw_shape(0, 0), -1);
    EXPECT_EQ(viewer.box_width, 7) << "a shape above the last one changes nothing";
}

TEST_F(DrawShape, FrameBytesThatCantBeHadAreReported) {
    // offset0 equal to the total length: no frame bytes at all.
    Bytes entry = {12, 0, 0, 0, /* length */ 12, 0, 0, 0, /* offset0 */ 0, 0, 0, 0};
    open(flx_build({entry}));
    memory_push_key('x');
    viewer.frame = 0;
    viewer.box_width = 5;
    draw_shape(0, 0);
    EXPECT_EQ(viewer.box_width, 0);
    EXPECT_EQ(viewer.last_frame, 0);
    EXPECT_EQ(memory_keys_read(), 1) << "the message waits for a key";
    ASSERT_FALSE(memory_snapshots().empty());
    EXPECT_EQ(memory_snapshots().back().rows[0], "Couldn't allocate memory for compressed");
    EXPECT_EQ(memory_snapshots().back().rows[1], "bitmap.");
    EXPECT_EQ(console_row_text(0), "") << "the top row is wiped after the key";
}

TEST_F(DrawShape, HugeLengthFieldIsBoundedByTheFile) {
    // A span shape whose length field claims 2^31 - 1 bytes: the buffer is what the file holds.
    Bytes entry = encode_span_shape({sample_frame(20)});
    set_u32(entry, 0, 0x7FFFFFFF);
    Bytes archive = flx_build({entry});
    set_u32(archive, 132, 0x7FFFFFFF);
    open(archive);
    draw_shape(0, 0);
    EXPECT_EQ(memory_keys_read(), 0) << "no allocation failure";
    EXPECT_EQ(viewer.box_width, 10);
    EXPECT_EQ(at(1, 1), 21);
}

TEST_F(DrawShape, EraseFillsTheBoxCornersIncluded) {
    open(flx_build({encode_span_shape({sample_frame(20)})}), true);
    paint_screen(200);
    draw_shape(0, 0);
    EXPECT_EQ(at(639, 479), 0) << "the far corner plot lies on the 640 x 480 screen";
    erase_shape(0, 0);
    EXPECT_EQ(at(10, 4), 0);
    EXPECT_EQ(at(11, 4), 200);
    EXPECT_EQ(at(10, 5), 200);
    EXPECT_EQ(at(3, 3), 0);
}

TEST_F(DrawShape, DamagedOffsetsStayInsideTheFile) {
    struct Case {
        const char* name;
        std::uint32_t offset0;
        std::uint32_t frame1;
        std::int16_t frame;
    };
    const Case cases[] = {
        {"offset0 0", 0, 0, 0},
        {"offset0 4", 4, 0, 0},
        {"offset0 odd", 13, 0, 1},
        {"offset0 past the entry", 5000, 0, 3},
        {"frame offset past file", 12, 0x7FFFFFF0, 1},
        {"negative frame", 4, 0, -1},
    };
    for (const Case& c : cases) {
        Bytes entry = encode_span_shape({sample_frame(20), sample_frame(40)});
        set_u32(entry, 4, c.offset0);
        set_u32(entry, 8, c.frame1);
        open(flx_build({entry}));
        memory_push_keys({'x', 'x'});
        viewer.frame = c.frame;
        EXPECT_EQ(draw_shape(0, 0), 0) << c.name;
        EXPECT_LE(viewer.last_frame, (static_cast<std::int32_t>(c.offset0) - 8) >> 2) << c.name;
        viewer.shape_file.reset();
    }
}

} // namespace
