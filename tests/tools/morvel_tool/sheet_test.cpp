// sheet: the contact sheet decoded and checked pixel for pixel: each cell's label in the
// viewer's 8x8 font, each frame in the palette's colours, transparent everywhere else.
#include <gtest/gtest.h>
#include <png.h>

#include "tests/tools/morvel_tool/tool_test_support.h"
#include "text/font.h"
#include "text/text_colours.h"
#include "writer/flx_writer.h"

namespace {

// A cell's place in the list gives its column and row on the sheet. The defaults describe a bare
// label, which is how the tests expect the empty entry 1 to appear: it takes up a cell but has no
// frame.
struct CellWant {
    std::string label;
    int shape = -1; // -1: label alone
    int frame = 0;
};

struct Rgba {
    std::uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// The top byte of v is alpha and the lowest is blue; each cast keeps the low 8 bits of the shifted
// value. So 0xFF102030 becomes r 0x10, g 0x20, b 0x30, a 0xFF.
Rgba argb(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 16U), static_cast<std::uint8_t>(v >> 8U),
            static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 24U)};
}

// The frame boxes of the standard fixture and their content.
struct Box {
    int width, height;
    std::vector<std::uint8_t> pixels;
    // One flag per pixel, in the same order as pixels. Where it is false the sheet must stay
    // transparent, whatever index pixels holds there.
    std::vector<bool> covered;
};

// shape must be 0, 2 or 3: images[1] holds no frames, so asking for one would index past its end.
// Neither index is checked here.
Box fixture_box(const Fixture& fixture, int shape, int frame) {
    Box box;
    if (shape == 2) {
        const Tile& tile = fixture.tiles[static_cast<std::size_t>(frame)];
        // A tile has no holes, so all 64 of its pixels count as covered.
        box = {8, 8, std::vector<std::uint8_t>(tile.begin(), tile.end()),
               std::vector<bool>(64, true)};
        return box;
    }
    const TestImage& image =
        fixture.images[static_cast<std::size_t>(shape)][static_cast<std::size_t>(frame)];
    box.width = image.width;
    // Shape 3's image has 5 rows but its hot spot lies at y = 7, and its box is expected to be 7
    // rows high. The two extra rows come last and stay uncovered.
    box.height = shape == 3 ? 7 : image.height;
    box.pixels.assign(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height),
                      0);
    box.covered.assign(static_cast<std::size_t>(box.width) * static_cast<std::size_t>(box.height),
                       false);
    // One index serves both image and box because they have the same width and any extra box rows
    // follow the image's own.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        box.pixels[i] = image.pixels[i];
        box.covered[i] = !image.hole[i];
    }
    return box;
}

// Works out the layout and every pixel from the fixture, then compares them with the file. A
// failed assert returns from this function alone, so the caller's loop still goes on to its next
// case. columns must be above zero, and rgb must hold three bytes for each colour index used.
void check_sheet(const std::string& path, const Fixture& fixture,
                 const std::vector<CellWant>& cells, int columns,
                 const std::vector<std::uint8_t>& rgb) {
    const DecodedPng png = decode_png_file(path);
    ASSERT_TRUE(png.ok) << png.error;
    ASSERT_EQ(png.colour_type, PNG_COLOR_TYPE_RGB_ALPHA);
    // The layout: 4-pixel gaps; a column as wide as its widest label or frame; a row as high as
    // a label, 2 pixels and its highest frame.
    const std::size_t rows = (cells.size() + columns - 1) / columns;
    std::vector<int> col_w(static_cast<std::size_t>(columns), 0);
    // The row count is rounded up: 4 cells in 3 columns give (4 + 3 - 1) / 3 = 2 rows.
    std::vector<int> row_h(rows, 0);
    std::vector<Box> boxes;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        Box box{0, 0, {}, {}};
        if (cells[i].shape >= 0) {
            box = fixture_box(fixture, cells[i].shape, cells[i].frame);
        }
        // A label takes 8 pixels a character, so "0:0" needs 24 and outweighs its 6-pixel frame,
        // while "0" needs 8.
        col_w[i % columns] =
            std::max({col_w[i % columns], static_cast<int>(8 * cells[i].label.size()), box.width});
        row_h[i / columns] = std::max(row_h[i / columns], 10 + box.height);
        boxes.push_back(box);
    }
    std::vector<int> col_x{4};
    for (int w : col_w) {
        // A column that no cell reaches has width 0 and must add no gap either. Four one-digit
        // cells in 16 columns give 4, 16, 28, 40, 52 and then 52 repeated, so the sheet is 52
        // pixels wide.
        col_x.push_back(col_x.back() + w + (w > 0 ? 4 : 0));
    }
    std::vector<int> row_y{4};
    for (int h : row_h) {
        row_y.push_back(row_y.back() + h + 4);
    }
    // These two checks also protect the writes below: want is sized from the PNG but filled at
    // positions from col_x and row_y, which stay inside it only if the sizes agree.
    ASSERT_EQ(png.width, col_x.back());
    ASSERT_EQ(png.height, row_y.back());
    std::vector<Rgba> want(static_cast<std::size_t>(png.width) *
                               static_cast<std::size_t>(png.height),
                           Rgba{0, 0, 0, 0});
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const int x0 = col_x[i % columns];
        const int y0 = row_y[i / columns];
        for (std::size_t c = 0; c < cells[i].label.size(); ++c) {
            const std::uint8_t* glyph = FONT_8X8[static_cast<unsigned char>(cells[i].label[c])];
            for (int r = 0; r < 8; ++r) {
                for (int b = 0; b < 8; ++b) {
                    // The highest bit of a glyph row is its leftmost pixel, hence the shift by 7 -
                    // b.
                    const bool ink = ((glyph[r] >> (7 - b)) & 1U) != 0;
                    const int x = x0 + 8 * static_cast<int>(c) + b;
                    // Paper is written as well as ink, so the label's whole 8-pixel strip has a
                    // colour; the 2 rows beneath it keep the transparent value set at the start.
                    want[static_cast<std::size_t>(y0 + r) * static_cast<std::size_t>(png.width) +
                         static_cast<std::size_t>(x)] = argb(ink ? TEXT_INK_RGB : TEXT_PAPER_RGB);
                }
            }
        }
        const Box& box = boxes[i];
        for (int y = 0; y < box.height; ++y) {
            for (int x = 0; x < box.width; ++x) {
                const std::size_t s =
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(box.width) +
                    static_cast<std::size_t>(x);
                // Coverage decides what is drawn, not the colour index, so a hole leaves the
                // transparent value in place.
                if (box.covered[s]) {
                    const std::uint8_t* c = rgb.data() + 3 * box.pixels[s];
                    want[static_cast<std::size_t>(y0 + 10 + y) *
                             static_cast<std::size_t>(png.width) +
                         static_cast<std::size_t>(x0 + x)] = {c[0], c[1], c[2], 255};
                }
            }
        }
    }
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            const std::uint8_t* p =
                png.pixels.data() +
                4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(png.width) +
                     static_cast<std::size_t>(x));
            const Rgba got{p[0], p[1], p[2], p[3]};
            // Stopping at the first mismatch keeps one wrong offset from printing a message for
            // nearly every pixel.
            ASSERT_TRUE(got ==
                        want[static_cast<std::size_t>(y) * static_cast<std::size_t>(png.width) +
                             static_cast<std::size_t>(x)])
                << "at " << x << "," << y;
        }
    }
}

TEST(Sheet, CellsLabelsAndFramesPixelForPixel) {
    // The font must have distinct glyphs for the label characters, or labels prove nothing.
    const std::uint8_t* zero = FONT_8X8[0x30];
    const std::uint8_t* one = FONT_8X8[0x31];
    // The rows are copied into vectors so that the glyphs' contents are compared; the bare
    // pointers would differ even for identical glyphs.
    ASSERT_NE(std::vector<std::uint8_t>(zero, zero + 8), std::vector<std::uint8_t>(one, one + 8));
    const Fixture fixture = standard_fixture();
    TempDir dir;
    const std::string archive = dir.write("shapes.vga", fixture.archive);
    const std::string palette = dir.write("main.flx", main_palettes({5}));
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::vector<CellWant> cells;
        // The column count the layout must show. Cases that pass no --columns expect 16.
        int columns;
    };
    const std::vector<CellWant> first = {{"0", 0, 0}, {"1", -1, 0}, {"2", 2, 0}, {"3", 3, 0}};
    // Labels here carry shape and frame number, where a sheet of first frames shows the shape
    // number alone. Entry 1 has no frames and keeps its plain "1".
    const std::vector<CellWant> all = {{"0:0", 0, 0}, {"0:1", 0, 1}, {"1", -1, 0}, {"2:0", 2, 0},
                                       {"2:1", 2, 1}, {"2:2", 2, 2}, {"3:0", 3, 0}};
    const std::vector<Case> cases = {
        {"first frames", {}, first, 16},
        {"first frames, 3 columns", {"--columns", "3"}, first, 3},
        {"all frames, 2 columns", {"--frames", "all", "--columns", "2"}, all, 2},
        {"shapes 2-3, all frames",
         {"--frames", "all", "--shapes", "2-3"},
         {all.begin() + 3, all.end()},
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own file name from its index, sheet0.png onwards, because the tool
        // refuses to write over an existing file unless it is given --force.
        const std::string out =
            dir.file(std::string("sheet") + std::to_string(&c - cases.data()) + ".png");
        std::vector<std::string> args{"sheet", archive, "--out", out, "--palette", palette};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = run_tool_args(args);
        ASSERT_EQ(run.status, 0) << run.err;
        // The colours must come from the same shift, 5, as the palette file written above.
        check_sheet(out, fixture, c.cells, c.columns, expanded_rgb(test_palette(5)));
    }
}

TEST(Sheet, FailuresAndTheExistingFile) {
    TempDir dir;
    const std::string archive = dir.write("shapes.vga", standard_fixture().archive);
    const std::string palette = dir.write("main.flx", main_palettes({5}));
    // Nine frames that claim 4000 x 4000 boxes with a single pixel each.
    std::vector<Bytes> big;
    // Each frame goes into a shape of its own, so the sheet has nine cells. In 9 columns the boxes
    // alone need 9 x 4000 = 36000 pixels across, and in 1 column as many down, which tests each
    // dimension separately.
    for (int k = 0; k < 9; ++k) {
        Frame frame;
        frame.extent_right = 4000;
        frame.extent_down = 4000;
        frame.spans.push_back(Span{0, 0, {7}, false});
        big.push_back(encode_span_shape({frame}));
    }
    const std::string huge = dir.write("huge.vga", flx_build(big));
    const std::string existing = dir.write("exists.png", {'x'});
    // 800,000 empty entries: even one-digit cells would pass the sheet's size.
    const std::string crowded =
        dir.write("crowded.vga", flx_build_raw(800000, std::vector<FlxRecord>(800000), {}));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // The cases expect 1 when the work itself fails and 2 when an argument is wrong.
        int status;
        const char* err;
    };
    const std::vector<Case> cases = {
        {"too wide",
         {"sheet", huge, "--out", dir.file("a.png"), "--palette", palette, "--columns", "9"},
         1,
         "too large"},
        {"too high",
         {"sheet", huge, "--out", dir.file("b.png"), "--palette", palette, "--columns", "1"},
         1,
         "too large"},
        {"too many cells",
         {"sheet", crowded, "--out", dir.file("d.png"), "--palette", palette},
         1,
         "cells can't fit"},
        {"exists", {"sheet", archive, "--out", existing, "--palette", palette}, 1, "exists"},
        {"no such directory",
         {"sheet", archive, "--out", dir.file("no/such.png"), "--palette", palette},
         1,
         "can't open directory"},
        {"bad frames word",
         {"sheet", archive, "--out", dir.file("c.png"), "--frames", "some"},
         2,
         "--frames"},
    };
    // The checks are EXPECTs, so one failing case doesn't hide the others.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = run_tool_args(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    // Read after all the refused runs: the file must still hold its single byte.
    EXPECT_EQ(read_file_text(existing), "x");
    const ToolRun forced =
        run_tool_args({"sheet", archive, "--out", existing, "--palette", palette, "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    // The old content "x" is too short to pass for a PNG, so a successful decode shows that
    // --force replaced it.
    EXPECT_TRUE(decode_png_file(existing).ok);
}

} // namespace
