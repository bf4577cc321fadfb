// The FLX container's readers over a file: the entry count and the last entry index from its
// low 16 bits, and the records of the entry table, also those past the table and the file.
#include <gtest/gtest.h>

#include "formats/flx.h"
#include "tests/support/test_support.h"
#include "writer/flx_writer.h"

namespace {

ArchiveFile* open_bytes(const ScratchDir& dir, const Bytes& bytes) {
    dir.write("a.flx", bytes);
    return archive_open("a.flx");
}

struct CountCase {
    std::uint32_t stored;
    std::int32_t count;
    std::int16_t last;
};

// Printed by value so that the structure's padding is never read.
void PrintTo(const CountCase& c, std::ostream* out) {
    *out << "stored " << c.stored << " count " << c.count << " last " << c.last;
}

class FlxCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(FlxCount, LastEntryComesFromTheLow16Bits) {
    ScratchDir dir;
    ArchiveFile* file = open_bytes(dir, flx_build_raw(GetParam().stored, {}, {}));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(flx_entry_count(file), GetParam().count);
    EXPECT_EQ(flx_last_entry(file), GetParam().last);
    archive_close(file);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, FlxCount,
    ::testing::Values(CountCase{0, 0, -1}, CountCase{1, 1, 0}, CountCase{1024, 1024, 1023},
                      CountCase{70000, 70000, 4463}, CountCase{0xFFFFFFFFU, -1, -2},
                      CountCase{0x7FFFFFFFU, 0x7FFFFFFF, -2}, CountCase{0x8000, 0x8000, 32767}));

TEST(Flx, ShortFileReadsAsEmptyArchive) {
    ScratchDir dir;
    ArchiveFile* file = open_bytes(dir, Bytes(60, 0xEE));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(flx_entry_count(file), 0);
    EXPECT_EQ(flx_last_entry(file), -1);
    archive_close(file);
}

TEST(Flx, RecordAtTheCountReadsTheBytesAfterTheTable) {
    ScratchDir dir;
    // Two records, then eight bytes that a record index equal to the count reads.
    const Bytes tail = {0x10, 0x00, 0x00, 0x00, /* offset 16 */ 0x20, 0x00, 0x00, 0x00 /* 32 */};
    ArchiveFile* file = open_bytes(dir, flx_build_raw(2, {{200, 5}, {0, 0}}, tail));
    ASSERT_NE(file, nullptr);
    const EntryRecord first = flx_entry_record(file, 0);
    EXPECT_EQ(first.offset, 200);
    EXPECT_EQ(first.length, 5);
    const EntryRecord past = flx_entry_record(file, 2);
    EXPECT_EQ(past.offset, 16);
    EXPECT_EQ(past.length, 32);
    EXPECT_EQ(archive_tell(file), 128 + 8 * 3) << "the position ends just past the record";
    const EntryRecord far = flx_entry_record(file, 32767);
    EXPECT_EQ(far.offset, 0) << "a record beyond the file is an empty entry";
    archive_close(file);
}

} // namespace
