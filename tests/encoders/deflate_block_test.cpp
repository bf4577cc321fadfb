// The deflate block with codes made for its symbols, inflated by zlib: skewed counts that
// would make codes deeper than deflate allows, a block of one symbol, every match length at
// both distances.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include <zlib.h>

#include "encoders/deflate_block.h"

namespace {

// The raw deflate data of block, inflated; false when zlib refuses it.
bool inflate_block(const DeflateBlock& block, std::size_t size, std::string& bytes) {
    std::string data;
    block.write(data);
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) {
        return false;
    }
    bytes.assign(size + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(bytes.data());
    z.avail_out = static_cast<uInt>(bytes.size());
    const int status = inflate(&z, Z_FINISH);
    bytes.resize(bytes.size() - z.avail_out);
    inflateEnd(&z);
    return status == Z_STREAM_END && z.avail_in == 0;
}

TEST(DeflateBlock, CountsThatWouldMakeCodesTooDeepStillInflate) {
    // Byte i occurs fib(i) times: an optimal code would be 24 bits deep, over deflate's 15.
    std::string expected;
    std::uint32_t a = 1;
    std::uint32_t b = 1;
    for (int i = 0; i < 25; ++i) {
        expected.append(a, static_cast<char>(i));
        const std::uint32_t next = a + b;
        a = b;
        b = next;
    }
    std::shuffle(expected.begin(), expected.end(), std::mt19937(3));
    DeflateBlock block(1, 100);
    for (const char c : expected) {
        block.literal(static_cast<std::uint8_t>(c));
    }
    std::string got;
    ASSERT_TRUE(inflate_block(block, expected.size(), got));
    EXPECT_EQ(got, expected);
}

TEST(DeflateBlock, OneSymbolAndNoMatches) {
    DeflateBlock block(3, 3);
    block.literal(42);
    std::string got;
    ASSERT_TRUE(inflate_block(block, 1, got));
    EXPECT_EQ(got, std::string(1, '\x2a'));
}

TEST(DeflateBlock, EveryMatchLengthAtBothDistances) {
    constexpr int ROW_DISTANCE = 1000;
    std::string expected;
    DeflateBlock block(3, ROW_DISTANCE);
    std::mt19937 random(5);
    for (int i = 0; i < ROW_DISTANCE; ++i) {
        const auto byte = static_cast<std::uint8_t>(random());
        block.literal(byte);
        expected.push_back(static_cast<char>(byte));
    }
    for (int length = 3; length <= 258; ++length) {
        const bool far = length % 2 == 0;
        const std::size_t distance = far ? ROW_DISTANCE : 3;
        block.match(length, far);
        for (int k = 0; k < length; ++k) {
            expected.push_back(expected[expected.size() - distance]);
        }
    }
    std::string got;
    ASSERT_TRUE(inflate_block(block, expected.size(), got));
    EXPECT_EQ(got, expected);
}

} // namespace
