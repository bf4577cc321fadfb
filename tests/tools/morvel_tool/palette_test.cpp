// palette: the 16x16 swatch decoded: square (c, r) holds colour 16r + c, the PNG's palette is
// the file's entry widened to 8 bits; failures of the palette file.
#include <gtest/gtest.h>
#include <png.h>

#include <fstream>

#include "tests/tools/morvel_tool/tool_test_support.h"
#include "writer/flx_writer.h"

namespace {

// Each case writes one swatch PNG, decodes it and checks three layers in turn: its size, its
// palette, then the index stored in every pixel. The main file and the intro file go through the
// same checks, the latter with --intro added to the arguments.
TEST(PaletteSwatch, SquaresAndColours) {
    TempDir dir;
    const std::string main = dir.write("palettes.flx", main_palettes({0, 7, 30}));
    const std::string intro = dir.write("intropal.dat", intro_palettes({2, 40}));
    // shift is the value the palette file was built with at position index, so test_palette(shift)
    // gives the expected colours. For main, index 2 picks the third of {0, 7, 30}, hence 30; for
    // intro, index 1 picks 40.
    struct Case {
        std::string file;
        bool intro;
        int index;
        int cell;
        int shift;
    };
    const std::vector<Case> cases = {
        {main, false, 0, 16, 0},
        {main, false, 2, 1, 30},
        {intro, true, 1, 3, 40},
        {intro, true, 0, 16, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.file << " " << c.index << " cell " << c.cell);
        // The position in cases makes the file name, so no case can pass on a picture left by an
        // earlier one. This needs c to be a reference into cases: the address of a copy would give
        // no valid position.
        const std::string out = dir.file("swatch" + std::to_string(&c - cases.data()) + ".png");
        std::vector<std::string> args{"palette", c.file, "--index", std::to_string(c.index),
                                      "--out",   out,    "--cell",  std::to_string(c.cell)};
        if (c.intro) {
            args.emplace_back("--intro");
        }
        const ToolRun run = run_tool_args(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const DecodedPng png = decode_png_file(out);
        ASSERT_TRUE(png.ok) << png.error;
        ASSERT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
        ASSERT_EQ(png.width, 16 * c.cell);
        ASSERT_EQ(png.height, 16 * c.cell);
        EXPECT_EQ(png.palette, expanded_rgb(test_palette(c.shift)));
        for (int y = 0; y < png.height; ++y) {
            for (int x = 0; x < png.width; ++x) {
                // With cell 3, pixel (7, 4) lies in column 7 / 3 = 2 of row 4 / 3 = 1, so it must
                // hold 16 * 1 + 2 = 18. ASSERT stops at the first wrong pixel rather than
                // reporting thousands.
                ASSERT_EQ(png.pixels[static_cast<std::size_t>(y * png.width + x)],
                          16 * (y / c.cell) + x / c.cell);
            }
        }
    }
}

TEST(PaletteSwatch, WidensSixBitsAsTheViewerDoes) {
    // Components 0, 1, 32 and 63 (and 64, whose low six bits are 0) widen to 0, 4, 130, 255, 0.
    Palette palette{};
    const std::uint8_t components[] = {0, 1, 32, 63, 64};
    // The values fit the six bits shifted up by two with their top two bits repeated below: 32
    // gives 128 + 2 = 130, and 63 gives 252 + 3 = 255.
    const std::uint8_t widened[] = {0, 4, 130, 255, 0};
    for (std::size_t i = 0; i < 5; ++i) {
        // All three components are equal, so checking only the first byte of each PNG palette
        // entry below is enough.
        palette[i] = Rgb6{components[i], components[i], components[i]};
    }
    TempDir dir;
    const std::string file = dir.write("p.flx", palettes_flx({palette}));
    const ToolRun run = run_tool_args({"palette", file, "--out", dir.file("p.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    const DecodedPng png = decode_png_file(dir.file("p.png"));
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(png.palette[3 * i], widened[i]) << i;
    }
}

// Status 1 goes with a palette that can't be read from the file, status 2 with a missing or
// out-of-range option.
TEST(PaletteSwatch, Failures) {
    TempDir dir;
    const std::string main = dir.write("palettes.flx", main_palettes({0}));
    // The record claims 768 bytes from offset 136, but only 100 bytes of data follow.
    const std::string cut = dir.write("cut.flx", flx_build_raw(1, {{136, 768}}, Bytes(100, 1)));
    const std::string empty = dir.write("empty.flx", flx_build_raw(1, {{0, 0}}, {}));
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;
    };
    const std::vector<Case> cases = {
        {{"palette", dir.file("none.flx"), "--out", dir.file("a.png")},
         1,
         "can't open palette file"},
        {{"palette", main, "--index", "1", "--out", dir.file("a.png")}, 1, "palette 1 is not in"},
        {{"palette", cut, "--out", dir.file("a.png")}, 1, "runs past the end of the file"},
        {{"palette", empty, "--out", dir.file("a.png")}, 1, "empty entry"},
        {{"palette", main, "--intro", "--out", dir.file("a.png")},
         1,
         "runs past the end of the file"},
        {{"palette", main, "--cell", "0", "--out", dir.file("a.png")}, 2, "--cell"},
        {{"palette", main, "--index", "-1", "--out", dir.file("a.png")}, 2, "--index"},
        {{"palette", main}, 2, "--out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const ToolRun run = run_tool_args(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
    // The cases that name an output all share a.png, so one look after the loop shows that none of
    // them left a file.
    EXPECT_FALSE(std::ifstream(dir.file("a.png")).good());
}

} // namespace
