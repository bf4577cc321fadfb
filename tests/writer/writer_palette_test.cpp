// Tests of the palette writers: the main and intro palettes and palette archives, byte for
// byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "writer/palette_writer.h"

#include "tests/writer/writer_test_support.h"

namespace {

using namespace writer_test;

// ---------------------------------------------------------------------------------------------
// Palettes

Palette sample_palette() {
    // The braces zero all 256 entries, so colours 2 to 253 stay black. The main palette test
    // relies on that when it expects nothing but zeros between the first two and the last two
    // colours.
    Palette p{};
    p[0] = {1, 2, 3};
    p[1] = {63, 0, 32};
    p[254] = {4, 5, 6};
    p[255] = {10, 20, 30};
    return p;
}

TEST(PaletteWriter, MainPaletteByteForByte) {
    const Bytes bytes = encode_main_palette(sample_palette());
    // This has to stop the test on failure, because the slices and iterator offsets below aren't
    // range checked.
    ASSERT_EQ(bytes.size(), MAIN_PALETTE_SIZE);
    EXPECT_EQ(slice(bytes, 0, 9), (Bytes{
                                      1, 2, 3,   // colour 0: red, green, blue
                                      63, 0, 32, // colour 1
                                      0, 0, 0,   // colour 2
                                  }));
    // Colour 254 starts at byte 254 * 3 = 762, so these six bytes are the end of the 768.
    EXPECT_EQ(slice(bytes, 762, 6), (Bytes{
                                        4, 5, 6,    // colour 254
                                        10, 20, 30, // colour 255
                                    }));
    // Bytes 6 to 761 belong to colours 2 to 253, so a stray write between the two checked ends
    // shows up here.
    EXPECT_TRUE(
        std::all_of(bytes.begin() + 6, bytes.begin() + 762, [](std::uint8_t v) { return v == 0; }));
}

TEST(PaletteWriter, IntroPaletteByteForByte) {
    // The two high bytes are used in turn, one per component and not per colour: even components
    // get 0x01 and odd ones 0xA5. Colour 0 has three components, so colour 1 starts with 0xA5.
    const Bytes bytes = encode_intro_palette(sample_palette(), {0x01, 0xA5});
    ASSERT_EQ(bytes.size(), INTRO_PALETTE_SIZE);
    EXPECT_EQ(slice(bytes, 0, 12), (Bytes{
                                       0x01, 0x01, // colour 0 red 1, high byte 0x01
                                       0x02, 0xA5, // colour 0 green 2, high byte 0xA5
                                       0x03, 0x01, // colour 0 blue 3, high byte 0x01
                                       0x3F, 0xA5, // colour 1 red 63
                                       0x00, 0x01, // colour 1 green 0
                                       0x20, 0xA5, // colour 1 blue 32
                                   }));
    // Component 255 * 3 = 765 starts at byte 765 * 2 = 1530. It is odd, so the alternation has
    // reached 0xA5 again.
    EXPECT_EQ(slice(bytes, 1530, 6), (Bytes{
                                         0x0A, 0xA5, // colour 255 red 10 (component 765)
                                         0x14, 0x01, // colour 255 green 20
                                         0x1E, 0xA5, // colour 255 blue 30
                                     }));
    // Without high bytes every high byte is 0.
    const Bytes clean = encode_intro_palette(sample_palette());
    ASSERT_EQ(clean.size(), INTRO_PALETTE_SIZE);
    // Each step covers one component, low byte first. The low bytes must match the earlier
    // encoding, which shows that the high bytes don't alter the colour values.
    for (std::size_t i = 0; i < clean.size(); i += 2) {
        EXPECT_EQ(clean[i + 1], 0) << "component " << i / 2;
        EXPECT_EQ(clean[i], bytes[i]) << "component " << i / 2;
    }
}

TEST(PaletteWriter, PaletteArchives) {
    const std::vector<Palette> three(3, sample_palette());
    const Bytes main = palettes_flx(three);
    // The archive keeps its entry count as a 32-bit value at byte 84.
    EXPECT_EQ(le32(main, 84), 3u);
    // A single high byte serves every component, so even the all-zero second palette encodes to
    // something other than zeros.
    const Bytes intro = intro_flx({sample_palette(), Palette{}}, {0x7E});
    EXPECT_EQ(le32(intro, 84), 2u);
    struct Case {
        const char* name;
        const Bytes* archive;
        std::size_t k;
        std::uint32_t offset;
        std::uint32_t length;
    };
    const std::vector<Case> cases = {
        {"main 0", &main, 0, 152, 768},    // 128 + 3 * 8
        {"main 1", &main, 1, 920, 768},    // 152 + 768
        {"main 2", &main, 2, 1688, 768},   // 920 + 768
        {"intro 0", &intro, 0, 144, 1536}, // 128 + 2 * 8
        {"intro 1", &intro, 1, 1680, 1536},
    };
    // The table starts at byte 128 with eight bytes per entry, offset first and length four bytes
    // later. For k = 2 the pair is read at 144 and 148.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(le32(*c.archive, 128 + 8 * c.k), c.offset);
        EXPECT_EQ(le32(*c.archive, 132 + 8 * c.k), c.length);
    }
    // The last entry ends exactly at the end of the archive: 1688 + 768 = 2456 bytes, with no
    // padding after it.
    EXPECT_EQ(main.size(), 1688u + 768u);
    EXPECT_EQ(slice(main, 920, 6), (Bytes{1, 2, 3, 63, 0, 32}));
    EXPECT_EQ(intro.size(), 1680u + 1536u);
    EXPECT_EQ(slice(intro, 144, 4), (Bytes{0x01, 0x7E, 0x02, 0x7E}));
    EXPECT_EQ(slice(intro, 1680, 4), (Bytes{0x00, 0x7E, 0x00, 0x7E}));
    // An archive without entries must still hold a header that reaches the count, since le32 reads
    // through at(), which throws past the end.
    EXPECT_EQ(le32(palettes_flx({}), 84), 0u);
}

} // namespace
