// Palette files: palette k read out of a file built by the writer, in both layouts, with the
// index unchecked (a record past the table, a record past the file, an entry cut short), and a
// 6-bit component widened to 8 bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "formats/palette.h"
#include "tests/support/test_support.h"
#include "writer/flx_writer.h"

namespace {

Bytes components_of(const PaletteRead& read) {
    return {read.components, read.components + PALETTE_COMPONENTS};
}

// The first n bytes of bytes, padded with zeros to 768: what a palette read from offset 0 of
// a file of these bytes holds.
Bytes first_components(const Bytes& bytes) {
    Bytes out(PALETTE_COMPONENTS, 0);
    std::copy_n(bytes.begin(), std::min(bytes.size(), out.size()), out.begin());
    return out;
}

// One record (at 128) to palette 1, then, where a second record would lie (136), eight bytes
// that read as a record to palette 0 when k equals the count: palette 0 at 144, palette 1 at
// 912.
Bytes record_past_the_table() {
    Bytes tail;
    put_u32(tail, 144); // what record 1 reads: offset 144,
    put_u32(tail, 768); // length 768
    const Bytes first = test_palette(0);
    const Bytes second = test_palette(1);
    tail.insert(tail.end(), first.begin(), first.end());
    tail.insert(tail.end(), second.begin(), second.end());
    return flx_build_raw(1, {{912, 768}}, tail);
}

// One record (at 128) to an entry at 136 of which the file holds only 100 bytes, all 7.
Bytes cut_short() {
    return flx_build_raw(1, {{136, 768}}, Bytes(100, 7));
}

TEST(Palette, ReadsPaletteKAsTheTableSaysWithoutCheckingK) {
    const Bytes main_file = test_palette_file(3, false);
    const Bytes intro_file = test_palette_file(3, true); // high bytes 0xA5
    const Bytes past_table = record_past_the_table();
    Bytes cut_components(PALETTE_COMPONENTS, 0);
    std::fill_n(cut_components.begin(), 100, 7);
    struct Case {
        const char* name;
        Bytes file;
        std::int32_t k;
        PaletteLayout layout;
        std::int32_t count;
        std::int32_t offset; // of the record read
        std::int32_t length;
        Bytes components;
    };
    const std::int32_t data = static_cast<std::int32_t>(flx_data_start(3));
    const Case cases[] = {
        {"main, palette 2", main_file, 2, PaletteLayout::main, 3, data + 2 * 768, 768,
         test_palette(2)},
        {"intro, palette 1: the low bytes", intro_file, 1, PaletteLayout::intro, 3, data + 1536,
         1536, test_palette(1)},
        {"k taken as 16 bits: 65537 is 1", main_file, 65537, PaletteLayout::main, 3, data + 768,
         768, test_palette(1)},
        {"k equal to the count: the bytes after the table", past_table, 1, PaletteLayout::main, 1,
         144, 768, test_palette(0)},
        {"k below the count in the same file", past_table, 0, PaletteLayout::main, 1, 912, 768,
         test_palette(1)},
        {"record past the file: offset 0, the file's first bytes", past_table, 32767,
         PaletteLayout::main, 1, 0, 0, first_components(past_table)},
        {"entry cut short: the rest reads 0", cut_short(), 0, PaletteLayout::main, 1, 136, 768,
         cut_components},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        dir.write("palettes.flx", c.file);
        const PaletteRead read = read_palette("palettes.flx", c.k, c.layout);
        EXPECT_TRUE(read.opened);
        EXPECT_EQ(read.count, c.count);
        EXPECT_EQ(read.record.offset, c.offset);
        EXPECT_EQ(read.record.length, c.length);
        EXPECT_EQ(components_of(read), c.components);
    }
}

TEST(Palette, AFileThatCantBeOpenedReadsNothing) {
    ScratchDir dir;
    const PaletteRead read = read_palette("intropal.dat", 0, PaletteLayout::intro);
    EXPECT_FALSE(read.opened);
    EXPECT_EQ(read.count, 0);
    EXPECT_EQ(components_of(read), Bytes(PALETTE_COMPONENTS, 0));
}

TEST(Palette, SixBitComponentsWidenToEightBits) {
    struct Case {
        std::uint8_t six;
        std::uint8_t eight;
    };
    // The top two bits repeat below the six, so that 0 stays black and 63 is full intensity;
    // the bits above the six are dropped, as the DAC drops them.
    const Case cases[] = {{0, 0},    {1, 4},    {16, 65}, {32, 130},
                          {62, 251}, {63, 255}, {64, 0},  {0xFF, 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(dac_to_8bit(c.six), c.eight) << "component " << int{c.six};
    }
}

} // namespace
