// The span and tile decoders on a small canvas. Each case is an inline span list and the
// picture it must leave: '.' is an untouched pixel, a hex digit the colour written there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/shape_decoder.h"
#include "tests/support/test_support.h"

namespace {

constexpr int W = 12;
constexpr int H = 5;
constexpr std::uint8_t UNTOUCHED = 0xEE;

struct SmallCanvas {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(W * H, UNTOUCHED);
    Canvas canvas{pixels.data(), nullptr, W, W, H, false};

    [[nodiscard]] std::vector<std::string> picture() const {
        std::vector<std::string> rows;
        for (int y = 0; y < H; ++y) {
            std::string row;
            for (int x = 0; x < W; ++x) {
                const std::uint8_t p = pixels[y * W + x];
                row.push_back(p == UNTOUCHED ? '.' : "0123456789ABCDEF"[p & 15]);
            }
            rows.push_back(row);
        }
        return rows;
    }
};

struct SpanCase {
    const char* name;
    Bytes data;
    int hot_x;
    int hot_y;
    bool transposed;
    bool closed;
    std::vector<std::string> picture;
};

void PrintTo(const SpanCase& c, std::ostream* out) {
    *out << c.name;
}

class SpanDecoding : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SpanDecoding, DrawsExactlyThesePixels) {
    const SpanCase& c = GetParam();
    SmallCanvas target;
    const SpanListResult result = decode_spans(c.data.data(), c.data.size(), 0, 0, c.hot_x, c.hot_y,
                                               c.transposed, target.canvas);
    EXPECT_EQ(target.picture(), c.picture);
    EXPECT_EQ(result.closed, c.closed);
}

const SpanCase SPAN_CASES[] = {
    {"raw_span_at_hot_spot_offset",
     {0x06, 0x00,       // header: 3 pixels, raw
      0x01, 0x00,       // dx = 1
      0xFF, 0xFF,       // dy = -1
      0x01, 0x02, 0x03, // colours
      0x00, 0x00},      // end
     2,
     2,
     false,
     true,
     {"............", "...123......", "............", "............", "............"}},
    {"run_coded_span_with_repeat_and_literal_runs",
     {0x0B, 0x00,             // header: 5 pixels, run coded
      0x00, 0x00, 0x00, 0x00, // dx = 0, dy = 0
      0x07, 0x09,             // repeat run: 3 pixels of colour 9
      0x04, 0x04, 0x05,       // literal run: 2 pixels, colours 4 and 5
      0x00, 0x00},
     0,
     1,
     false,
     true,
     {"............", "99945.......", "............", "............", "............"}},
    {"last_run_overshooting_the_span_is_drawn_whole",
     {0x05, 0x00, // header: 2 pixels, run coded
      0x00, 0x00, 0x00, 0x00, 0x09,
      0x07, // repeat run: 4 pixels of colour 7, two past the span's length
      0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x0A, // next span: 1 raw pixel at (0, 1), colour A
      0x00, 0x00},
     0,
     0,
     false,
     true,
     {"7777........", "A...........", "............", "............", "............"}},
    {"negative_length_consumes_no_pixel_bytes",
     {0x00, 0x80, // header with bit 15 set: L negative, draws nothing
      0x00, 0x00, 0x00, 0x00,
      // the next header is read where pixel data would have begun
      0x02, 0x00, 0x03, 0x00, 0x02, 0x00, 0x0C, // 1 raw pixel at (3, 2), colour C
      0x00, 0x00},
     0,
     0,
     false,
     true,
     {"............", "............", "...C........", "............", "............"}},
    {"spans_clip_at_every_edge",
     {0x0A, 0x00, 0xFE, 0xFF, 0x00, 0x00, 1,    2, 3, 4, 5, // 5 pixels from x = -2
      0x08, 0x00, 0x0A, 0x00, 0x01, 0x00, 6,    7, 8, 9,    // 4 pixels from x = 10, row 1
      0x02, 0x00, 0x00, 0x00, 0xFB, 0xFF, 0x0F,             // row -5: off the canvas
      0x00, 0x00},
     0,
     0,
     false,
     true,
     {"345.........", "..........67", "............", "............", "............"}},
    {"transposed_span_becomes_a_column",
     {0x06, 0x00, 0x01, 0x00, 0x02, 0x00, 0x01, 0x02, 0x03, // 3 pixels at (1, 2)
      0x00, 0x00},
     0,
     0,
     true,
     true,
     {"............", "..1.........", "..2.........", "..3.........", "............"}},
    {"list_without_closing_header_stops_at_the_end",
     {0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x06},
     0,
     0,
     false,
     false,
     {"56..........", "............", "............", "............", "............"}},
    {"raw_span_cut_short_draws_what_is_there",
     {0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02},
     0,
     0,
     false,
     false,
     {"12..........", "............", "............", "............", "............"}},
    {"literal_run_past_the_data_draws_what_is_there",
     {0x15, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x03},
     0,
     0,
     false,
     false,
     {"3...........", "............", "............", "............", "............"}},
    {"header_cut_after_two_bytes",
     {0x02, 0x00, 0x01},
     0,
     0,
     false,
     false,
     {"............", "............", "............", "............", "............"}},
    {"positions_wrap_as_16_bit_values",
     {0x08, 0x00, // 4 raw pixels
      0xFF, 0x7F, // dx = 32767: with hot x 32767 the sum 65534 wraps to -2
      0x00, 0x80, // dy = -32768: with hot y -32768 the sum -65536 wraps to 0
      0x01, 0x02, 0x03, 0x04, 0x00, 0x00},
     32767,
     -32768,
     false,
     true,
     {"34..........", "............", "............", "............", "............"}},
};

INSTANTIATE_TEST_SUITE_P(Spans, SpanDecoding, ::testing::ValuesIn(SPAN_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TileDecoding, UprightAndRotatedAreTransposesOfEachOther) {
    Bytes tile(64);
    for (int i = 0; i < 64; ++i) {
        tile[i] = static_cast<std::uint8_t>(i);
    }
    std::vector<std::uint8_t> upright(16 * 16, UNTOUCHED);
    std::vector<std::uint8_t> rotated(16 * 16, UNTOUCHED);
    Canvas a{upright.data(), nullptr, 16, 16, 16, false};
    Canvas b{rotated.data(), nullptr, 16, 16, 16, false};
    decode_tile(tile.data(), 3, 4, false, a);
    decode_tile(tile.data(), 3, 4, true, b);
    for (int r = 0; r < 8; ++r) {
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(upright[(4 + r) * 16 + 3 + i], 8 * r + i);
            EXPECT_EQ(rotated[(4 + r) * 16 + 3 + i], 8 * i + r);
        }
    }
    EXPECT_EQ(upright[3 * 16 + 3], UNTOUCHED);
    EXPECT_EQ(rotated[12 * 16 + 3], UNTOUCHED);
}

} // namespace
