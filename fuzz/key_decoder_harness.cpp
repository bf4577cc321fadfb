// Terminal input of any bytes through the key decoder: the first byte chooses how the rest
// is cut into reads and after which reads the Esc timer runs out. The keys must be the same
// whether each read is fed whole or byte by byte, every key must be a code the console knows
// (1-255, or 0 followed by a PC scan code of an extended key), and what the decoder keeps
// must stay bounded.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/harnesses.h"
#include "screen/scan_codes.h"
#include "screen/term/key_decoder.h"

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
    return 0;
}
