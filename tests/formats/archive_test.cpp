// The bounded file readers and the FLX header and record readers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/archive_file.h"
#include "formats/flx_file.h"
#include "tests/support/test_support.h"
#include "writer/flx_writer.h"

namespace {

// Writes the bytes under one fixed name and opens that same name, so a later write or truncate of
// a.flx changes the file behind the returned handle. The result is null when the open is refused,
// and the caller closes it.
ArchiveFile* open_bytes(const ScratchDir& dir, const Bytes& bytes) {
    dir.write("a.flx", bytes);
    return archive_open("a.flx");
}

TEST(ArchiveFile, ReadsLittleEndianAndZerosOutsideTheFile) {
    ScratchDir dir;
    ArchiveFile* file = open_bytes(dir, {0x01, 0x02, 0x03, 0x04, 0x05});
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(read_u32(file), 0x04030201U);
    // One byte left, then zeros: the value is assembled from what is there.
    EXPECT_EQ(read_u16(file), 0x0005U);
    EXPECT_EQ(read_u8(file), 0);
    archive_seek(file, -2);
    // Offsets -2 and -1 give the two low bytes as 0; 0x01 and 0x02 from offsets 0 and 1 land in
    // the two high bytes.
    EXPECT_EQ(read_u32(file), 0x02010000U) << "bytes before the start read as 0";
    archive_seek(file, 1'000'000'000);
    EXPECT_EQ(read_u32(file), 0U);
    // The position advances by the full four bytes although none of them existed.
    EXPECT_EQ(archive_tell(file), 1'000'000'004);
    // Clamped at 0, not the negative difference between size and position.
    EXPECT_EQ(archive_remaining(file), 0);
    archive_seek(file, 3);
    EXPECT_EQ(archive_remaining(file), 2);
    EXPECT_EQ(read_u8(file), 0x04) << "the stream recovers after reads past the end";
    archive_close(file);
}

// Every read is of the file as it is now: after it shrinks, the bytes it lost read as 0 (or
// are not counted by archive_read_some); after it grows, the new bytes are there.
TEST(ArchiveFile, ReadsTheFileAsItIsAtEachRead) {
    ScratchDir dir;
    Bytes bytes(100);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Each byte is its offset plus one, 1 to 100, so a value names where it came from and is
        // never mistaken for a filled-in 0.
        bytes[i] = static_cast<std::uint8_t>(i + 1);
    }
    ArchiveFile* file = open_bytes(dir, bytes);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(::truncate("a.flx", 40), 0);
    // 0xEE is 238, outside the file's 1 to 100, so an untouched byte can't pass for one that was
    // read.
    Bytes out(50, 0xEE);
    archive_seek(file, 20);
    EXPECT_EQ(archive_read_some(file, out.data(), out.size()), 20U);
    // Moves by the 50 bytes asked for, not the 20 delivered: 20 + 50.
    EXPECT_EQ(archive_tell(file), 70);
    EXPECT_EQ(out[0], 21);
    EXPECT_EQ(out[19], 40);
    EXPECT_EQ(out[20], 0xEE) << "bytes the file doesn't have are left as they were";
    archive_seek(file, 38);
    EXPECT_EQ(read_u32(file), 0x00002827U) << "39, 40, then zeros";
    archive_seek(file, -4);
    // The range -4 to 3 does cover four real bytes, but the count stops at the first missing one.
    EXPECT_EQ(archive_read_some(file, out.data(), 8), 0U) << "nothing counted before the start";
    dir.write("a.flx", bytes);
    archive_seek(file, 96);
    EXPECT_EQ(read_u32(file), 0x64636261U) << "the grown file's bytes";

    // Held, small reads are served from one read of the file until it is released.
    archive_hold(file);
    // This read must come before the rewrite below: it fetches the bytes that the held reads then
    // return.
    archive_seek(file, 0);
    EXPECT_EQ(read_u8(file), 1);
    bytes[1] = 0xAA;
    dir.write("a.flx", bytes);
    EXPECT_EQ(read_u8(file), 2) << "held: the bytes of the read before";
    archive_seek(file, 98);
    EXPECT_EQ(read_u32(file), 0x00006463U) << "held: zeros past the end all the same";
    archive_release(file);
    archive_seek(file, 1);
    EXPECT_EQ(read_u8(file), 0xAA) << "released: the file as it is now";
    archive_hold(file);
    archive_seek(file, 1);
    // A copy left over from the first hold would give 2 here.
    EXPECT_EQ(read_u8(file), 0xAA) << "held again: read afresh";
    archive_release(file);
    archive_close(file);
}

// A blocking open of a FIFO for reading waits for a writer, so a plain open would hang this test
// instead of failing it.
TEST(ArchiveFile, RefusesWhatIsNotARegularFile) {
    ScratchDir dir;
    ASSERT_EQ(::mkdir("folder", 0700), 0);
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    EXPECT_EQ(archive_open("folder"), nullptr);
    EXPECT_EQ(archive_open("pipe"), nullptr) << "a FIFO must neither block nor open";
    EXPECT_EQ(archive_open("missing"), nullptr);
    EXPECT_EQ(archive_open(""), nullptr);
}

// One stored 32-bit count and what the readers make of it: count is the same bits as a signed
// number, last is the low 16 bits minus one, as a signed 16-bit number.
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

// 70000 is 0x11170, whose low half 0x1170 is 4464, giving 4463. A low half of 0xFFFF is 65535;
// less one, 65534 wraps to -2. 0x8000 gives 32767, the largest last entry.
INSTANTIATE_TEST_SUITE_P(
    Counts, FlxCount,
    ::testing::Values(CountCase{0, 0, -1}, CountCase{1, 1, 0}, CountCase{1024, 1024, 1023},
                      CountCase{70000, 70000, 4463}, CountCase{0xFFFFFFFFU, -1, -2},
                      CountCase{0x7FFFFFFFU, 0x7FFFFFFF, -2}, CountCase{0x8000, 0x8000, 32767}));

// The 0xEE filling would make a count read from inside the file nonzero, so 0 shows that the field
// lies past byte 60.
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
    // Record k lies at 128 + 8 * k, so index 2 reads at 144, where the tail begins; the index
    // isn't checked against the count.
    const EntryRecord past = flx_entry_record(file, 2);
    EXPECT_EQ(past.offset, 16);
    EXPECT_EQ(past.length, 32);
    EXPECT_EQ(archive_tell(file), 128 + 8 * 3) << "the position ends just past the record";
    // This record would lie at 128 + 8 * 32767 = 262264, far past the end, so its fields are read
    // as zeros.
    const EntryRecord far = flx_entry_record(file, 32767);
    EXPECT_EQ(far.offset, 0) << "a record beyond the file is an empty entry";
    archive_close(file);
}

} // namespace
