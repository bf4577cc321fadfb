// Tests of the writer's little-endian helpers and of the archive writer: layouts checked byte
// by byte against hand-written arrays.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "writer/flx_writer.h"

#include "tests/writer/writer_test_support.h"

namespace {

using namespace writer_test;

// ---------------------------------------------------------------------------------------------
// Little-endian helpers

TEST(WriterBytes, PutAndPatchLittleEndian) {
    Bytes b;
    put_u8(b, 0x7F);
    put_u16(b, 0xBEEF);
    put_u16(b, static_cast<std::uint16_t>(std::int16_t{-2}));
    put_u32(b, 0x12345678u);
    put_u32(b, static_cast<std::uint32_t>(std::int32_t{-1}));
    const Bytes expected = {
        0x7F,                   // u8
        0xEF, 0xBE,             // u16 0xBEEF, low byte first
        0xFE, 0xFF,             // int16 -2
        0x78, 0x56, 0x34, 0x12, // u32 0x12345678
        0xFF, 0xFF, 0xFF, 0xFF, // int32 -1
    };
    EXPECT_EQ(b, expected);
    EXPECT_EQ(get_u32(b, 5), 0x12345678u);
    EXPECT_TRUE(set_u32(b, 1, 0xA1B2C3D4u));
    EXPECT_EQ(slice(b, 1, 4), (Bytes{0xD4, 0xC3, 0xB2, 0xA1}));
    // Patches and reads that would pass the end are refused and change nothing.
    const Bytes before = b;
    EXPECT_FALSE(set_u32(b, b.size() - 3, 1));
    EXPECT_FALSE(set_u32(b, b.size() + 10, 1));
    EXPECT_EQ(b, before);
    EXPECT_EQ(get_u32(b, b.size() - 3), 0u);
}

// ---------------------------------------------------------------------------------------------
// FLX archives

TEST(FlxWriter, TwoEntriesOneEmptyByteForByte) {
    const Bytes archive = flx_build({{0xAA, 0xBB, 0xCC}, {}}, "morvel archive");
    ASSERT_EQ(archive.size(), 147u);
    // Title, padded with 0x1A to byte 84.
    const std::string title = "morvel archive";
    EXPECT_EQ(std::string(archive.begin(), archive.begin() + 14), title);
    EXPECT_TRUE(std::all_of(archive.begin() + 14, archive.begin() + 84,
                            [](std::uint8_t v) { return v == 0x1A; }));
    EXPECT_EQ(slice(archive, 84, 4), (Bytes{0x02, 0x00, 0x00, 0x00})); // entry count 2
    EXPECT_TRUE(std::all_of(archive.begin() + 88, archive.begin() + 128,
                            [](std::uint8_t v) { return v == 0; })); // bytes 88-127 zero
    const Bytes table_and_data = {
        0x90, 0x00, 0x00, 0x00, // entry 0 offset 144 = 128 + 2 records * 8
        0x03, 0x00, 0x00, 0x00, // entry 0 length 3
        0x00, 0x00, 0x00, 0x00, // entry 1 offset 0: empty
        0x00, 0x00, 0x00, 0x00, // entry 1 length 0
        0xAA, 0xBB, 0xCC,       // entry 0's bytes
    };
    EXPECT_EQ(slice(archive, 128, 19), table_and_data);
}

TEST(FlxWriter, RecordsForEntryLists) {
    struct Case {
        const char* name;
        std::vector<Bytes> entries;
        std::vector<FlxRecord> records;
    };
    const std::vector<Case> cases = {
        {"no entries", {}, {}},
        {"one byte", {{0x01}}, {{136, 1}}},
        {"empty entries around data",
         {{}, {0x01, 0x02}, {}, {0x03, 0x04, 0x05}},
         {{0, 0}, {160, 2}, {0, 0}, {162, 3}}},
        {"only empty entries", {{}, {}, {}}, {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes archive = flx_build(c.entries);
        ASSERT_GE(archive.size(), 128u);
        EXPECT_EQ(le32(archive, 84), c.entries.size());
        std::size_t data_bytes = 0;
        for (std::size_t k = 0; k < c.records.size(); ++k) {
            EXPECT_EQ(static_cast<std::int32_t>(le32(archive, 128 + 8 * k)), c.records[k].offset);
            EXPECT_EQ(static_cast<std::int32_t>(le32(archive, 132 + 8 * k)), c.records[k].length);
            if (c.records[k].offset != 0) {
                EXPECT_EQ(slice(archive, static_cast<std::size_t>(c.records[k].offset),
                                static_cast<std::size_t>(c.records[k].length)),
                          c.entries[k]);
            }
            data_bytes += c.entries[k].size();
        }
        EXPECT_EQ(archive.size(), flx_data_start(c.entries.size()) + data_bytes);
    }
}

TEST(FlxWriter, RawArchiveKeepsWhatItIsGiven) {
    // A count that disagrees with the table, a record past the end and one into the header.
    const Bytes archive =
        flx_build_raw(70000, {{99999, 16}, {4, 768}, {-8, -1}}, {0x11, 0x22}, "damaged");
    ASSERT_EQ(archive.size(), 128u + 24u + 2u);
    EXPECT_EQ(std::string(archive.begin(), archive.begin() + 7), "damaged");
    EXPECT_EQ(archive[7], 0x1A);
    EXPECT_EQ(slice(archive, 84, 4), (Bytes{0x70, 0x11, 0x01, 0x00})); // count 70000
    const Bytes table_and_tail = {
        0x9F, 0x86, 0x01, 0x00, // record 0 offset 99999
        0x10, 0x00, 0x00, 0x00, // record 0 length 16
        0x04, 0x00, 0x00, 0x00, // record 1 offset 4
        0x00, 0x03, 0x00, 0x00, // record 1 length 768
        0xF8, 0xFF, 0xFF, 0xFF, // record 2 offset -8
        0xFF, 0xFF, 0xFF, 0xFF, // record 2 length -1
        0x11, 0x22,             // tail, straight after the table
    };
    EXPECT_EQ(slice(archive, 128, 26), table_and_tail);
}

TEST(FlxWriter, WriteFileRoundTripAndFailure) {
    const auto dir = scratch_dir("write_file");
    const Bytes bytes = {0x00, 0x01, 0xFE, 0xFF, 0x1A, 0x0A, 0x0D};
    const std::string path = (dir / "out.bin").string();
    ASSERT_TRUE(write_file(path, bytes));
    EXPECT_EQ(read_whole(path), bytes);
    // Rewriting replaces the file, also with nothing.
    ASSERT_TRUE(write_file(path, {}));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_FALSE(write_file((dir / "missing" / "out.bin").string(), bytes));
    EXPECT_FALSE(write_file(dir.string(), bytes)); // a directory
    std::filesystem::remove_all(dir);
}

} // namespace
