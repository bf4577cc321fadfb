#include "text/printable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

void append_escaped(std::string& out, std::uint8_t byte) {
    constexpr const char* HEX = "0123456789abcdef";
    out += "\\x";
    out += HEX[byte >> 4U];
    out += HEX[byte & 0x0FU];
}

// The length of the well-formed UTF-8 sequence of two to four bytes at text[at] (no overlong
// form, no surrogate, nothing above U+10FFFF), or 0 when there is none.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    std::size_t length = 0;
    std::uint8_t low = 0x80;  // the range of the second byte, narrowed for the lead bytes
    std::uint8_t high = 0xBF; // whose other seconds would be overlong or out of range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() - at < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[at + i]);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            return 0;
        }
    }
    return length;
}

} // namespace

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<std::uint8_t>(text[at]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
            ++at;
            continue;
        }
        const std::size_t length = byte < 0x80 ? 0 : utf8_sequence_length(text, at);
        // U+0080-U+009F, the C1 controls, are 0xC2 0x80 to 0xC2 0x9F.
        const bool c1 =
            length == 2 && byte == 0xC2 && static_cast<std::uint8_t>(text[at + 1]) < 0xA0;
        if (length == 0 || c1) {
            const std::size_t n = c1 ? 2 : 1;
            for (std::size_t i = 0; i < n; ++i) {
                append_escaped(out, static_cast<std::uint8_t>(text[at + i]));
            }
            at += n;
            continue;
        }
        out.append(text.substr(at, length));
        at += length;
    }
    return out;
}

std::string printable_lines(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        out += printable(text.substr(start, end - start));
        if (end == text.size()) {
            break;
        }
        out += '\n';
        start = end + 1;
    }
    return out;
}
