/*
 * Each three bytes become four characters, written straight into the string's enlarged tail, and
 * one or two bytes left over become a last group padded with =.
 */
#include "encoders/base64.h"

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

void append_base64(const std::uint8_t* data, std::size_t size, std::string& out) {
    if (size == 0) {
        return;
    }
    const std::size_t start = out.size();
    out.resize(start + base64_length(size));
    char* o = out.data() + start;
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const std::uint32_t v =
            (std::uint32_t{data[i]} << 16U) | (std::uint32_t{data[i + 1]} << 8U) | data[i + 2];
        o[0] = ALPHABET[v >> 18U];
        o[1] = ALPHABET[(v >> 12U) & 63U];
        o[2] = ALPHABET[(v >> 6U) & 63U];
        o[3] = ALPHABET[v & 63U];
        o += 4;
    }
    // One byte left gives two characters and ==, two give three and =. The missing bytes count as
    // 0: the single byte 255 gives 63 and 48, so "/w==".
    if (i < size) {
        const bool two = i + 1 < size;
        const std::uint32_t v =
            (std::uint32_t{data[i]} << 16U) | (two ? std::uint32_t{data[i + 1]} << 8U : 0U);
        o[0] = ALPHABET[v >> 18U];
        o[1] = ALPHABET[(v >> 12U) & 63U];
        o[2] = two ? ALPHABET[(v >> 6U) & 63U] : '=';
        o[3] = '=';
    }
}
