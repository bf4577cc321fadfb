// Terminal input of any bytes through the key decoder: the first byte chooses how the rest
// is cut into reads and after which reads the Esc timer runs out. The keys must be the same
// whether each read is fed whole or byte by byte, every key must be a code the console knows
// (1-255, or 0 followed by a PC scan code of an extended key), and what the decoder keeps
// must stay bounded. The same bytes, taken as UTF-8 text, go through the code page
// conversions too: against a decoder of the harness's own, and back and forth.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/harnesses.h"
#include "screen/scan_codes.h"
#include "text/cp437.h"
#include "tty/key_decoder.h"

namespace {

bool is_scan_code(int code) {
    switch (code) {
    case SCAN_HOME:
    case SCAN_UP:
    case SCAN_PGUP:
    case SCAN_LEFT:
    case SCAN_RIGHT:
    case SCAN_END:
    case SCAN_DOWN:
    case SCAN_PGDN:
    case SCAN_INSERT:
    case SCAN_DELETE:
    case SCAN_F11:
    case SCAN_F12:
        return true;
    default:
        return code >= SCAN_F1 && code <= SCAN_F10;
    }
}

struct Read {
    std::size_t begin;
    std::size_t end;
    bool timeout_after;
};

// The reads the input is cut into, from a small generator seeded by the first byte.
std::vector<Read> cut(std::uint8_t seed, std::size_t size) {
    std::vector<Read> reads;
    std::uint32_t state = seed * 2654435761U + 1U;
    for (std::size_t at = 1; at < size;) {
        state = state * 1103515245U + 12345U;
        const std::size_t length = 1 + ((state >> 16U) % 24U);
        const std::size_t end = at + length < size ? at + length : size;
        reads.push_back(Read{at, end, ((state >> 8U) & 7U) == 0});
        at = end;
    }
    return reads;
}

std::vector<int> run(const std::uint8_t* data, const std::vector<Read>& reads, bool byte_by_byte,
                     bool keep_replies) {
    KeyDecoder decoder;
    decoder.keep_replies = keep_replies;
    std::vector<int> keys;
    for (const Read& read : reads) {
        if (byte_by_byte) {
            for (std::size_t i = read.begin; i < read.end; ++i) {
                key_decoder_feed(decoder, data + i, 1);
            }
        } else {
            key_decoder_feed(decoder, data + read.begin, read.end - read.begin);
        }
        FUZZ_CHECK(decoder.sequence.size() <= KEY_DECODER_MAX_REPLY);
        if (read.timeout_after) {
            key_decoder_timeout(decoder);
            FUZZ_CHECK(!key_decoder_waiting(decoder));
        }
        keys.insert(keys.end(), decoder.keys.begin(), decoder.keys.end());
        decoder.keys.clear();
    }
    FUZZ_CHECK(decoder.replies.size() <= KEY_DECODER_MAX_REPLIES);
    for (const std::string& reply : decoder.replies) {
        FUZZ_CHECK(reply.size() <= KEY_DECODER_MAX_REPLY + 1);
    }
    FUZZ_CHECK(keep_replies || decoder.replies.empty());
    return keys;
}

// The CP437 code of a code point, from the table of codes to code points and the three
// look-alike letters, or -1.
int model_code(std::uint32_t cp) {
    // Built once: the code of each code point up to U+FFFF.
    static const std::vector<int> codes = [] {
        std::vector<int> table(0x10000, -1);
        for (int code = 255; code >= 0; --code) {
            table[cp437_to_unicode(static_cast<std::uint8_t>(code))] = code;
        }
        for (std::uint32_t ascii = 0; ascii < 0x80; ++ascii) {
            table[ascii] = static_cast<int>(ascii);
        }
        table[0x03B2] = 0xE1; // Greek small beta
        table[0x03BC] = 0xE6; // Greek small mu
        table[0x2126] = 0xEA; // ohm sign
        return table;
    }();
    return cp < codes.size() ? codes[cp] : -1;
}

// UTF-8 to CP437: a lead byte says how many continuation bytes follow; a sequence cut short
// is dropped up to the byte that broke it, an overlong one whole, a stray byte alone.
std::string model_utf8_to_cp437(const std::uint8_t* text, std::size_t n) {
    std::string out;
    std::size_t i = 0;
    while (i < n) {
        const unsigned lead = text[i];
        std::size_t length = 1;
        std::uint32_t cp = lead;
        std::uint32_t least = 0;
        if (lead >= 0xF8 || (lead >= 0x80 && lead < 0xC0)) {
            ++i;
            continue;
        }
        if (lead >= 0xF0) {
            length = 4;
            cp = lead - 0xF0;
            least = 0x10000;
        } else if (lead >= 0xE0) {
            length = 3;
            cp = lead - 0xE0;
            least = 0x800;
        } else if (lead >= 0xC0) {
            length = 2;
            cp = lead - 0xC0;
            least = 0x80;
        }
        std::size_t k = 1;
        while (k < length && i + k < n && text[i + k] >= 0x80 && text[i + k] < 0xC0) {
            cp = cp * 64 + (text[i + k] - 0x80U);
            ++k;
        }
        i += k;
        if (k < length || cp < least) {
            continue;
        }
        const int code = model_code(cp);
        if (code >= 0) {
            out.push_back(static_cast<char>(code));
        }
    }
    return out;
}

// The first 256 bytes at most, so that long inputs do not spend their time here.
void check_cp437(const std::uint8_t* data, std::size_t size) {
    size = size < 256 ? size : 256;
    const std::string text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(utf8_to_cp437(text) == model_utf8_to_cp437(data, size));
    // Every CP437 code survives the way to UTF-8 and back (the first 32 bytes: each code
    // point is looked up in the whole table).
    const std::string codes = text.substr(0, 32);
    FUZZ_CHECK(utf8_to_cp437(cp437_to_utf8(codes.data(), codes.size())) == codes);
    for (std::size_t i = 0; i < size && i < 4; ++i) {
        FUZZ_CHECK(unicode_to_cp437(cp437_to_unicode(data[i])) == data[i]);
    }
}

} // namespace

int fuzz_key_decoder(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::vector<Read> reads = cut(data[0], size);
    const bool keep_replies = (data[0] & 0x80U) != 0;
    const std::vector<int> whole = run(data, reads, false, keep_replies);
    const std::vector<int> bytes = run(data, reads, true, keep_replies);
    FUZZ_CHECK(whole == bytes);
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (whole[i] == 0) {
            FUZZ_CHECK(i + 1 < whole.size() && is_scan_code(whole[i + 1]));
            ++i;
        } else {
            FUZZ_CHECK(whole[i] >= 1 && whole[i] <= 255);
        }
    }
    check_cp437(data + 1, size - 1);
    return 0;
}
