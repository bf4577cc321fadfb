// The byte readers and layout constants of the archive, shape and palette formats: one place
// for the numbers that the viewer, morvel-tool and the writer all read and write.
#pragma once

#include <cstddef>
#include <cstdint>

// --- FLX archive: a 128-byte header with the entry count at byte 84 (a title before it), then
// from byte 128 a table of (offset, length) records, one per entry. Offset 0: an empty entry.
constexpr std::size_t FLX_HEADER_SIZE = 128;
constexpr std::int64_t FLX_COUNT_POSITION = 84;
constexpr std::int64_t FLX_TABLE_POSITION = FLX_HEADER_SIZE;
constexpr std::size_t FLX_TITLE_SIZE = 84;
constexpr std::size_t FLX_RECORD_SIZE = 8;

// --- shape entries: span-coded (the entry's own length first, then the frame offsets) or a
// row of 8 x 8 tiles. A span-coded frame starts with four 16-bit extents.
constexpr std::int32_t SPAN_TABLE_START = 8; // where the offsets of frames 1, 2, ... begin
constexpr std::size_t FRAME_HEADER_BYTES = 8;
constexpr int TILE_SIZE = 8;
constexpr int TILE_BYTES = 64;
// The most pixels one span can carry: its header (count << 1 | flag) stays positive as int16.
constexpr int MAX_SPAN_PIXELS = 16383;
// The most pixels one run of a run-coded span can carry.
constexpr int MAX_RUN_PIXELS = 127;

// --- palette entries: 256 colours of red, green and blue 6-bit components; one byte each in
// a main palette file, a 16-bit value each (the low byte counts) in an intro palette file.
constexpr int PALETTE_COLOURS = 256;
constexpr std::size_t PALETTE_COMPONENTS = 768;
constexpr std::size_t MAIN_PALETTE_SIZE = PALETTE_COMPONENTS;
constexpr std::size_t INTRO_PALETTE_SIZE = 2 * PALETTE_COMPONENTS;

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
