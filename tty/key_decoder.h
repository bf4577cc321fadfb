// Turns the bytes a terminal sends for typed keys into the console's key codes: the cursor,
// editing and function keys of the xterm, VT220, rxvt and Linux console families (CSI and SS3
// sequences, modifiers ignored), Enter, Backspace, Tab and Esc, and UTF-8 text as code page
// 437. It is fed bytes as they arrive, so a sequence split across reads is joined; a lone Esc
// is told from the start of a sequence by the caller's timer (key_decoder_timeout).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// How long the bytes after an Esc may take to count as one sequence with it.
constexpr int KEY_SEQUENCE_MS = 50;

struct KeyDecoder {
    // Console codes decoded and not yet taken: 1-255, or 0 followed by a PC scan code.
    std::deque<int> keys;
    // Terminal replies (a CSI sequence whose parameters start with '?' or whose final byte
    // is 'c' or 't', and APC strings), kept while keep_replies is set, at most
    // KEY_DECODER_MAX_REPLIES of them, each without its Esc.
    bool keep_replies = false;
    std::vector<std::string> replies;

    // The sequence under way; private to key_decoder.cpp.
    int state = 0;
    std::string sequence; // bytes of the sequence so far, after the Esc, at most a few dozen
    bool overlong = false;
    int string_kind = 0; // the byte after Esc that opened a control string
    int bytes_left = 0;  // of a UTF-8 character or a mouse report
    std::uint32_t utf8_code = 0;
    std::uint32_t utf8_min = 0; // the least code point its length may carry
};

constexpr std::size_t KEY_DECODER_MAX_REPLIES = 8;
constexpr std::size_t KEY_DECODER_MAX_REPLY = 256;

// Decodes n bytes into decoder.keys. Any byte values are accepted; an unknown or malformed
// sequence is dropped whole, invalid UTF-8 and characters CP437 lacks are dropped, NUL is
// dropped (it would read as the prefix of an extended key). Memory stays bounded whatever is
// fed: an overlong sequence is read to its end without being kept.
void key_decoder_feed(KeyDecoder& decoder, const std::uint8_t* bytes, std::size_t n);
// True while the bytes fed end inside a sequence (or a lone Esc): the caller waits at most
// KEY_SEQUENCE_MS for more before calling key_decoder_timeout.
bool key_decoder_waiting(const KeyDecoder& decoder);
// Nothing came in time: a lone Esc becomes the Esc key, any other unfinished sequence or
// character is dropped.
void key_decoder_timeout(KeyDecoder& decoder);
