// One final deflate block whose Huffman codes are made for its own symbols (deflate's
// "dynamic" codes): literals and matches are gathered first, counted, then written with the
// shortest codes for those counts. Matches use one of two distances fixed in advance, which
// is all an enlarged picture needs (a pixel back, a row back).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class DeflateBlock {
  public:
    // The two distances of the matches, each 1 to 32768.
    DeflateBlock(int near_distance, int far_distance);

    void literal(std::uint8_t byte) {
        tokens_.push_back(byte);
        ++literal_counts_[byte];
    }
    // A match of 3 to 258 bytes at the near or the far distance (not checked here).
    void match(int length, bool far);

    // Appends the block, padded to a whole byte, to out (after the caller's stream header).
    void write(std::string& out) const;

  private:
    std::vector<std::uint32_t> tokens_; // a byte, or MATCH | length << 1 | far
    std::array<std::uint32_t, 286> literal_counts_{};
    std::array<std::uint32_t, 30> distance_counts_{};
    std::array<int, 2> distance_symbol_{};
    std::array<int, 2> distance_extra_{};
};
