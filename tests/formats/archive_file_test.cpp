// The bounded file reader: little-endian reads, zeros outside the file, the file as it is at
// each read, and what it refuses to open.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/archive_file.h"
#include "tests/support/test_support.h"

namespace {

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
    EXPECT_EQ(read_u32(file), 0x02010000U) << "bytes before the start read as 0";
    archive_seek(file, 1'000'000'000);
    EXPECT_EQ(read_u32(file), 0U);
    EXPECT_EQ(archive_tell(file), 1'000'000'004);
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
        bytes[i] = static_cast<std::uint8_t>(i + 1);
    }
    ArchiveFile* file = open_bytes(dir, bytes);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(::truncate("a.flx", 40), 0);
    Bytes out(50, 0xEE);
    archive_seek(file, 20);
    EXPECT_EQ(archive_read_some(file, out.data(), out.size()), 20U);
    EXPECT_EQ(archive_tell(file), 70);
    EXPECT_EQ(out[0], 21);
    EXPECT_EQ(out[19], 40);
    EXPECT_EQ(out[20], 0xEE) << "bytes the file doesn't have are left as they were";
    archive_seek(file, 38);
    EXPECT_EQ(read_u32(file), 0x00002827U) << "39, 40, then zeros";
    archive_seek(file, -4);
    EXPECT_EQ(archive_read_some(file, out.data(), 8), 0U) << "nothing counted before the start";
    dir.write("a.flx", bytes);
    archive_seek(file, 96);
    EXPECT_EQ(read_u32(file), 0x64636261U) << "the grown file's bytes";

    // Held, small reads are served from one read of the file until it is released.
    archive_hold(file);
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
    EXPECT_EQ(read_u8(file), 0xAA) << "held again: read afresh";
    archive_release(file);
    archive_close(file);
}

TEST(ArchiveFile, RefusesWhatIsNotARegularFile) {
    ScratchDir dir;
    ASSERT_EQ(::mkdir("folder", 0700), 0);
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    EXPECT_EQ(archive_open("folder"), nullptr);
    EXPECT_EQ(archive_open("pipe"), nullptr) << "a FIFO must neither block nor open";
    EXPECT_EQ(archive_open("missing"), nullptr);
    EXPECT_EQ(archive_open(""), nullptr);
}

} // namespace
