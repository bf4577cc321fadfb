// The kitty, sixel and iTerm2 encoders, read back by the decoders of tests/pixel_decoders
// and compared pixel for pixel with the in-memory screen (or a made-up picture), at several
// whole scales.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "encoders/pixel_encoders.h"
#include "framebuffer/framebuffer.h"
#include "tests/encoders/pixel_decoders.h"
#include "tests/support/test_support.h"
#include "writer/demo/demo_data.h"

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    int pitch = 0;
    std::vector<std::uint32_t> argb;

    [[nodiscard]] TermImage image() const { return {argb.data(), width, height, pitch}; }
    [[nodiscard]] std::uint32_t rgb_at(int x, int y) const {
        return argb[static_cast<std::size_t>(y) * pitch + x] & 0xFFFFFFU;
    }
};

// The screen of the memory display, as a display shows it, when the viewer run on the
// demo data set with args waits for its last key (keys end with the viewer still running).
Picture demo_screen(const std::vector<std::string>& args, const std::vector<int>& keys) {
    ScratchDir dir;
    dir.write("shapes.vga", demo_shapes_vga());
    dir.write("palettes.flx", demo_palettes_flx());
    dir.write("intropal.dat", demo_intropal_dat());
    const RunResult run = run_session(args, keys);
    Picture picture;
    if (run.screens.empty() || run.screens.back().pixels.empty()) {
        ADD_FAILURE() << "the viewer showed no graphics screen";
        return picture;
    }
    const KeySnapshot& shot = run.screens.back();
    picture.width = shot.width;
    picture.height = shot.height;
    picture.pitch = shot.width;
    picture.argb = snapshot_argb(shot);
    return picture;
}

// A width x height picture (rows pitch apart, the gap filled with a colour that must never
// show) of colours drawn from `colours` distinct ones.
Picture random_picture(int width, int height, int pitch, int colours, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint32_t> table;
    table.reserve(static_cast<std::size_t>(colours));
    for (int i = 0; i < colours; ++i) {
        table.push_back(0xFF000000U | (random() & 0xFFFFFFU));
    }
    Picture picture{
        width, height, pitch,
        std::vector<std::uint32_t>(static_cast<std::size_t>(pitch) * height, 0xFFFF00FFU)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.argb[static_cast<std::size_t>(y) * pitch + x] = table[random() % colours];
        }
    }
    return picture;
}

int percent_of(std::uint32_t component) {
    return static_cast<int>(std::lround(component * 100.0 / 255.0));
}

// Checks that decoded is picture enlarged scale times, pixel for pixel; reports the first
// few differences.
void expect_scaled(const Picture& picture, int scale, const DecodedImage& decoded,
                   const std::string& what) {
    ASSERT_EQ(decoded.width, picture.width * scale) << what;
    ASSERT_EQ(decoded.height, picture.height * scale) << what;
    int wrong = 0;
    for (int y = 0; y < decoded.height && wrong < 5; ++y) {
        for (int x = 0; x < decoded.width && wrong < 5; ++x) {
            const std::uint32_t want = picture.rgb_at(x / scale, y / scale);
            const std::uint32_t got = decoded.rgb[static_cast<std::size_t>(y) * decoded.width + x];
            if (got != want) {
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << got
                              << ", not " << want;
                ++wrong;
            }
        }
    }
}

void check_kitty(const Picture& picture, int scale, const std::string& what) {
    KittyState state;
    std::string out;
    encode_kitty(picture.image(), scale, state, out);
    KittyModel terminal;
    ASSERT_TRUE(terminal.feed(out)) << what << ": " << terminal.error();
    ASSERT_EQ(terminal.images().size(), 1U) << what;
    EXPECT_TRUE(state.image_shown);
    EXPECT_EQ(terminal.images().begin()->first, state.shown_id);
    expect_scaled(picture, scale, terminal.images().begin()->second, what + " kitty");
}

void check_iterm(const Picture& picture, int scale, const std::string& what) {
    std::string out;
    encode_iterm(picture.image(), scale, out);
    DecodedImage decoded;
    std::string error;
    ASSERT_TRUE(decode_iterm(out, decoded, error)) << what << ": " << error;
    expect_scaled(picture, scale, decoded, what + " iterm");
}

// Every pixel painted, with a register whose percent values are the nearest to the pixel's
// colour, each pixel a crisp scale x scale block; at most 256 registers.
void check_sixel(const Picture& picture, int scale, const std::string& what) {
    std::string out;
    encode_sixel(picture.image(), scale, out);
    SixelPicture decoded;
    std::string error;
    ASSERT_TRUE(decode_sixel(out, decoded, error)) << what << ": " << error;
    ASSERT_EQ(decoded.width, picture.width * scale) << what;
    ASSERT_EQ(decoded.height, picture.height * scale) << what;
    EXPECT_LE(decoded.percent.size(), 256U) << what;
    int wrong = 0;
    for (int y = 0; y < decoded.height && wrong < 5; ++y) {
        for (int x = 0; x < decoded.width && wrong < 5; ++x) {
            const int reg = decoded.reg[static_cast<std::size_t>(y) * decoded.width + x];
            const std::uint32_t rgb = picture.rgb_at(x / scale, y / scale);
            const std::vector<int> want = {percent_of(rgb >> 16U), percent_of((rgb >> 8U) & 255U),
                                           percent_of(rgb & 255U)};
            if (reg < 0 || decoded.percent[reg] != want) {
                ADD_FAILURE() << what << " sixel: pixel (" << x << ", " << y << ") "
                              << (reg < 0 ? "not painted" : "has the wrong register")
                              << " for colour " << std::hex << rgb;
                ++wrong;
            }
        }
    }
}

struct DemoCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<int> keys;
    std::vector<int> scales;
};

TEST(PixelEncoders, DemoScreensDecodeBackToTheScreenAtEveryScale) {
    const std::vector<DemoCase> cases = {
        // A shape with the status lines (text in its fixed colours over the picture).
        {"status", {}, key_script({keys::line("15"), {'+', '+'}}), {1, 2, 5}},
        // The help screen: much text, on the ramps of the default palette.
        {"help", {}, key_script({keys::line("13"), keys::f1()}), {2}},
        // Another palette, transposed.
        {"night rotated", {}, key_script({keys::line("14"), {'*', 'R'}}), {3}},
        // 640 x 480: a panorama.
        {"svga", {"-svga"}, key_script({keys::line("17")}), {1, 2}},
    };
    for (const DemoCase& c : cases) {
        const Picture picture = demo_screen(c.args, c.keys);
        ASSERT_GT(picture.width, 0) << c.name;
        for (const int scale : c.scales) {
            const std::string what = std::string(c.name) + " at scale " + std::to_string(scale);
            check_kitty(picture, scale, what);
            check_sixel(picture, scale, what);
            check_iterm(picture, scale, what);
        }
    }
}

TEST(PixelEncoders, OddSizesPitchesAndScales) {
    struct Case {
        int width, height, pitch, colours, scale;
    };
    // 1 x 1; heights that end inside a sixel band; a scale larger than a band; a pitch wider
    // than the row (whose gap must never show); one colour; exactly 256 colours.
    const std::vector<Case> cases = {
        {1, 1, 1, 1, 1},   {1, 1, 1, 1, 7},      {7, 13, 7, 5, 1},     {7, 13, 9, 5, 7},
        {5, 3, 11, 40, 4}, {33, 17, 40, 256, 1}, {33, 17, 33, 256, 2}, {64, 5, 64, 1, 3},
    };
    unsigned seed = 1;
    for (const Case& c : cases) {
        const Picture picture = random_picture(c.width, c.height, c.pitch, c.colours, seed++);
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                 " pitch " + std::to_string(c.pitch) + " scale " +
                                 std::to_string(c.scale);
        check_kitty(picture, c.scale, what);
        check_sixel(picture, c.scale, what);
        check_iterm(picture, c.scale, what);
    }
}

// Rows longer than deflate's 32 KB window (no match can reach the row above) take zlib's
// own search instead, in kitty's RGB and in an RGB PNG (more than 256 colours).
TEST(PixelEncoders, RowsWiderThanTheDeflateWindow) {
    const Picture picture = random_picture(11000, 3, 11000, 300, 11);
    check_kitty(picture, 1, "11000 wide");
    check_iterm(picture, 1, "11000 wide");
    const Picture few = random_picture(5500, 2, 5500, 3, 12);
    check_kitty(few, 2, "5500 wide at scale 2");
}

// Sixel with more colours than registers: the most frequent colours (ties: the first seen
// in raster order) keep registers of their own, every other pixel the nearest of them.
void check_sixel_reduced(const Picture& picture, int registers, const std::string& out,
                         const std::string& what) {
    SixelPicture decoded;
    std::string error;
    ASSERT_TRUE(decode_sixel(out, decoded, error)) << what << ": " << error;
    EXPECT_EQ(decoded.percent.size(), static_cast<std::size_t>(registers)) << what;
    std::vector<std::uint32_t> order;
    std::map<std::uint32_t, int> count;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (count[picture.rgb_at(x, y)]++ == 0) {
                order.push_back(picture.rgb_at(x, y));
            }
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return count[a] > count[b]; });
    order.resize(static_cast<std::size_t>(registers));
    const auto distance = [](std::uint32_t a, std::uint32_t b) {
        int d = 0;
        for (const unsigned shift : {16U, 8U, 0U}) {
            const int c =
                static_cast<int>((a >> shift) & 255U) - static_cast<int>((b >> shift) & 255U);
            d += c * c;
        }
        return d;
    };
    int wrong = 0;
    for (int y = 0; y < picture.height && wrong < 5; ++y) {
        for (int x = 0; x < picture.width && wrong < 5; ++x) {
            const std::uint32_t rgb = picture.rgb_at(x, y);
            const std::uint32_t want = *std::min_element(
                order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                    return distance(rgb, a) < distance(rgb, b);
                });
            const std::vector<int> percents = {
                percent_of(want >> 16U), percent_of((want >> 8U) & 255U), percent_of(want & 255U)};
            const int reg = decoded.reg[static_cast<std::size_t>(y) * decoded.width + x];
            if (reg < 0 || decoded.percent[reg] != percents) {
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") of colour " << std::hex
                              << rgb << " is not painted with " << want;
                ++wrong;
            }
        }
    }
}

// Past 256 colours kitty and iTerm2 stay exact and sixel keeps 256 registers; a terminal
// with fewer registers gets that many.
TEST(PixelEncoders, MoreColoursThanRegisters) {
    // 300 colours: colour i covers 300 - i pixels.
    Picture many;
    std::vector<std::uint32_t> colours;
    std::mt19937 random(7);
    while (colours.size() < 300) {
        const std::uint32_t rgb = random() & 0xFFFFFFU;
        if (std::find(colours.begin(), colours.end(), rgb) == colours.end()) {
            colours.push_back(rgb);
        }
    }
    for (int i = 0; i < 300; ++i) {
        many.argb.insert(many.argb.end(), 300 - i, 0xFF000000U | colours[i]);
    }
    std::shuffle(many.argb.begin(), many.argb.end(), random);
    many.width = 150;
    many.pitch = 150;
    many.height = static_cast<int>(many.argb.size() / 150);
    many.argb.resize(static_cast<std::size_t>(many.width) * many.height);
    check_kitty(many, 2, "300 colours");
    check_iterm(many, 2, "300 colours");
    std::string out;
    encode_sixel(many.image(), 1, out);
    check_sixel_reduced(many, 256, out, "300 colours");

    // The demo screen with the status lines (41 colours) for a VT340's 16 registers, and
    // for one.
    const Picture demo = demo_screen({}, key_script({keys::line("15"), {'+', '+'}}));
    for (const int registers : {16, 1}) {
        out.clear();
        encode_sixel(demo.image(), 2, out, registers);
        Picture enlarged = demo; // the decoded sixel is at scale 2
        enlarged.width *= 2;
        enlarged.height *= 2;
        enlarged.pitch = enlarged.width;
        enlarged.argb.clear();
        for (int y = 0; y < enlarged.height; ++y) {
            for (int x = 0; x < enlarged.width; ++x) {
                enlarged.argb.push_back(
                    demo.argb[static_cast<std::size_t>(y / 2) * demo.pitch + x / 2]);
            }
        }
        check_sixel_reduced(enlarged, registers, out,
                            "demo with " + std::to_string(registers) + " registers");
    }
}

// A new picture replaces the one before: after any number of presents the terminal holds
// one image, the last; the way out removes it.
TEST(PixelEncoders, KittyReplacesThePictureAndDeletesItOnTheWayOut) {
    const Picture first = demo_screen({}, key_script({keys::line("15")}));
    const Picture second = demo_screen({}, key_script({keys::line("3")}));
    KittyModel terminal;
    KittyState state;
    std::vector<std::uint32_t> ids;
    for (int present = 0; present < 4; ++present) {
        const Picture& picture = present % 2 == 0 ? first : second;
        std::string out;
        encode_kitty(picture.image(), 2, state, out);
        ASSERT_TRUE(terminal.feed(out)) << terminal.error();
        ASSERT_EQ(terminal.images().size(), 1U) << "after present " << present;
        ASSERT_EQ(terminal.images().count(state.shown_id), 1U);
        expect_scaled(picture, 2, terminal.images().at(state.shown_id),
                      "present " + std::to_string(present));
        ids.push_back(state.shown_id);
    }
    // Two ids in turn, so that the new picture is up before the old one goes.
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(ids[0], ids[2]);
    EXPECT_EQ(ids[1], ids[3]);
    std::string out;
    kitty_delete_all(out);
    ASSERT_TRUE(terminal.feed(out)) << terminal.error();
    EXPECT_TRUE(terminal.images().empty());
}

TEST(PixelEncoders, BadImagesAndScalesWriteNothing) {
    const std::vector<std::uint32_t> pixels(64, 0xFF123456U);
    struct Case {
        const char* name;
        TermImage image;
        int scale;
    };
    const std::vector<Case> cases = {
        {"no pixels", {nullptr, 8, 8, 8}, 1},
        {"width 0", {pixels.data(), 0, 8, 8}, 1},
        {"negative height", {pixels.data(), 8, -1, 8}, 1},
        {"pitch under the width", {pixels.data(), 8, 4, 7}, 1},
        {"scale 0", {pixels.data(), 8, 8, 8}, 0},
        {"negative scale", {pixels.data(), 8, 8, 8}, -3},
        {"scale over the limit", {pixels.data(), 8, 8, 8}, TERM_IMAGE_MAX_SCALE + 1},
        {"scaled width over the limit",
         {pixels.data(), TERM_IMAGE_MAX_SIDE / 2 + 1, 1, 1 << 20},
         2},
    };
    for (const Case& c : cases) {
        KittyState state;
        std::string out = "kept";
        encode_kitty(c.image, c.scale, state, out);
        encode_sixel(c.image, c.scale, out);
        encode_iterm(c.image, c.scale, out);
        EXPECT_EQ(out, "kept") << c.name;
        EXPECT_FALSE(state.image_shown) << c.name;
    }
}

// Sixel down to the end of a cell row: the picture as ever, then black rows up to the next
// multiple of the cell height (none when it ends on one), in the table's black or, where the
// picture has none, a register of its own; with every register taken, the darkest colour.
TEST(PixelEncoders, SixelPaddedToTheEndOfItsCellRow) {
    struct Case {
        int colours;
        int scale;
        int cell_height;
        int registers;
        int height;
    };
    const Case cases[] = {
        {5, 3, 17, 256, 17}, {5, 1, 7, 256, 14},  {5, 2, 4, 256, 12},
        {5, 1, 0, 256, 12},  {16, 2, 19, 16, 19},
    };
    for (const Case& c : cases) {
        const Picture picture = random_picture(10, 12 / c.scale, 10, c.colours, 7);
        std::string out;
        encode_sixel_to_cell_end(picture.image(), c.scale, out, c.registers, c.cell_height);
        SixelPicture decoded;
        std::string error;
        ASSERT_TRUE(decode_sixel(out, decoded, error)) << error;
        ASSERT_EQ(decoded.height, c.height) << c.scale << " " << c.cell_height;
        const int rows = picture.height * c.scale;
        int darkest = -1;
        for (int y = rows; y < decoded.height; ++y) {
            for (int x = 0; x < decoded.width; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * decoded.reg.size() /
                                        static_cast<std::size_t>(decoded.height)) +
                                       static_cast<std::size_t>(x);
                const int reg = decoded.reg[at];
                ASSERT_GE(reg, 0) << "an unpainted padding pixel";
                darkest = darkest < 0 ? reg : darkest;
                EXPECT_EQ(reg, darkest) << "the padding has one register";
            }
        }
        if (darkest >= 0 && static_cast<int>(decoded.percent.size()) <= c.registers &&
            c.registers > c.colours) {
            EXPECT_EQ(decoded.percent[darkest], (std::vector<int>{0, 0, 0})) << "black";
        }
        EXPECT_LE(static_cast<int>(decoded.percent.size()), c.registers);
    }
}

} // namespace
