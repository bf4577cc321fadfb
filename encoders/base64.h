// Base64 (RFC 4648, with padding), appended to a string: the text form of the picture bytes
// that the kitty and iTerm2 protocols carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Appends the base64 text of size bytes at data to out (nothing for size 0).
void append_base64(const std::uint8_t* data, std::size_t size, std::string& out);

// The length of the base64 text of size bytes.
constexpr std::size_t base64_length(std::size_t size) {
    return (size + 2) / 3 * 4;
}
