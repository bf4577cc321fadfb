// Helpers of the writer's tests: little-endian reads, slices, whole files, scratch folders,
// and a small walker that reads span-coded frames back, written here independently of the
// writer and of the viewer's decoder.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace writer_test {

using Bytes = std::vector<std::uint8_t>;

// An array index from an int the caller knows to be in range.
std::size_t idx(int i);
// The little-endian 32-bit value at pos.
std::uint32_t le32(const Bytes& b, std::size_t pos);
// The little-endian signed 16-bit value at pos.
std::int16_t le16s(const Bytes& b, std::size_t pos);
// count bytes from pos on.
Bytes slice(const Bytes& b, std::size_t pos, std::size_t count);
// Every byte of the file at path (none when it can't be read).
Bytes read_whole(const std::string& path);
// A fresh, empty directory for one test, unique to this process so that runs side by side
// don't meet.
std::filesystem::path scratch_dir(const std::string& name);

// One span-coded frame read back: its extents, every pixel it plots relative to its box's
// top-left corner (x = extent_left + dx + j, y = extent_up + dy), and where its bytes ended.
struct WalkedFrame {
    std::int16_t right = 0;
    std::int16_t left = 0;
    std::int16_t up = 0;
    std::int16_t down = 0;
    std::vector<std::array<int, 3>> plots; // x, y, colour, in drawing order
    int raw_spans = 0;
    int run_spans = 0;
    std::size_t end = 0; // just past the closing 0 header
    bool closed = false; // a 0 header was found inside the entry
};

// The frame whose bytes start at pos in entry, walked span by span.
WalkedFrame walk_frame(const Bytes& entry, std::size_t pos);
// The offsets of the frames of a span-coded entry, from its offset table.
std::vector<std::size_t> frame_offsets(const Bytes& entry);

} // namespace writer_test
