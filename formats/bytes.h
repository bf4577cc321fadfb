// The byte fields all three formats are made of: little-endian values over bytes in memory,
// the 16-bit and 32-bit arithmetic of the files' fields, and a bounded view of bytes. The
// layouts themselves are each format's: formats/flx.h, formats/shape.h, formats/palette.h.
#pragma once

#include <cstddef>
#include <cstdint>

// Little-endian values at p; the caller makes sure the bytes are there.
constexpr std::uint16_t le_u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8U));
}
constexpr std::int16_t le_i16(const std::uint8_t* p) {
    return static_cast<std::int16_t>(le_u16(p));
}
constexpr std::uint32_t le_u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8U) |
           (static_cast<std::uint32_t>(p[2]) << 16U) | (static_cast<std::uint32_t>(p[3]) << 24U);
}

// A value kept in 16 bits as the formats' indices and coordinates are: the low 16 bits of v,
// read as signed.
constexpr std::int16_t wrap16(std::int64_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(v)));
}
// 32-bit sums and differences that wrap, as the files' signed 32-bit fields do.
constexpr std::int32_t add32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t sub32(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Bytes in memory read as a bounded stream of fields: a field that reaches past the end reads
// its missing bytes as 0, and `have` tells how many of the asked-for bytes were really there.
struct ByteView {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

    // How many of the n bytes from pos on lie inside (pos may be negative or past the end).
    [[nodiscard]] std::size_t have(std::int64_t pos, std::size_t n) const {
        if (pos < 0 || static_cast<std::uint64_t>(pos) >= size) {
            return 0;
        }
        const std::size_t left = size - static_cast<std::size_t>(pos);
        return n < left ? n : left;
    }
    [[nodiscard]] std::uint8_t u8(std::int64_t pos) const {
        return have(pos, 1) == 1 ? data[pos] : 0;
    }
    [[nodiscard]] std::uint16_t u16(std::int64_t pos) const {
        return static_cast<std::uint16_t>(u8(pos) | (u8(pos + 1) << 8U));
    }
    [[nodiscard]] std::uint32_t u32(std::int64_t pos) const {
        return static_cast<std::uint32_t>(u16(pos)) |
               (static_cast<std::uint32_t>(u16(pos + 2)) << 16U);
    }
};
