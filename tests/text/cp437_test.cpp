// The code page 437 table and the conversions between CP437 bytes and UTF-8.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "text/cp437.h"

namespace {

struct CodePoint {
    std::uint8_t code;
    std::uint16_t unicode;
};

// A sample from every region of the table: control symbols, ASCII, the house, letters, box
// drawing, blocks, Greek and the last code.
const CodePoint TABLE_SAMPLES[] = {
    {0x00, 0x0000}, {0x01, 0x263A}, {0x07, 0x2022}, {0x0A, 0x25D9}, {0x0D, 0x266A}, {0x1B, 0x2190},
    {0x1F, 0x25BC}, {0x20, 0x0020}, {0x41, 0x0041}, {0x7E, 0x007E}, {0x7F, 0x2302}, {0x80, 0x00C7},
    {0x81, 0x00FC}, {0x9B, 0x00A2}, {0x9E, 0x20A7}, {0x9F, 0x0192}, {0xA8, 0x00BF}, {0xA9, 0x2310},
    {0xB0, 0x2591}, {0xB3, 0x2502}, {0xC4, 0x2500}, {0xC9, 0x2554}, {0xCD, 0x2550}, {0xDB, 0x2588},
    {0xDF, 0x2580}, {0xE0, 0x03B1}, {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xEA, 0x03A9}, {0xF0, 0x2261},
    {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFD, 0x00B2}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
};

TEST(Cp437, TableGivesTheCodePointOfEachRegion) {
    for (const CodePoint& c : TABLE_SAMPLES) {
        // int{} makes the code print as a number; a uint8_t would print as a character.
        EXPECT_EQ(cp437_to_unicode(c.code), c.unicode) << "code 0x" << std::hex << int{c.code};
    }
}

// insert reports false for a value already present, so 256 successes prove that no two codes share
// a code point. That is what lets the way back be checked for every code.
TEST(Cp437, EveryCodeHasItsOwnCodePointAndMapsBack) {
    std::set<std::uint16_t> seen;
    for (int code = 0; code < 256; ++code) {
        const std::uint16_t cp = cp437_to_unicode(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(seen.insert(cp).second) << "code " << code << " repeats U+" << std::hex << cp;
        EXPECT_EQ(unicode_to_cp437(cp), code) << "U+" << std::hex << cp;
    }
}

// code is an int so that -1, for no code, stays apart from 0xFF.
struct Reverse {
    std::uint32_t unicode;
    int code;
};

// More code points lead to a code than the table gives out. U+000A maps to 0x0A although the table
// shows that code as U+25D9, and U+007F shares 0x7F with the house. Lookalikes share too: sharp s
// and beta both give 0xE1, and the ohm sign gives the code of omega. The last two values lie
// beyond Unicode and must give -1 as well.
const Reverse REVERSE_CASES[] = {
    {0x0000, 0x00}, {0x000A, 0x0A},   {0x001B, 0x1B}, {0x0020, 0x20}, {0x002B, 0x2B},
    {0x007A, 0x7A}, {0x007F, 0x7F},   {0x2302, 0x7F}, {0x263A, 0x01}, {0x00E9, 0x82},
    {0x00DF, 0xE1}, {0x03B2, 0xE1},   {0x03BC, 0xE6}, {0x2126, 0xEA}, {0x00A0, 0xFF},
    {0x20AC, -1},   {0x00C0, -1},     {0x0080, -1},   {0xFFFD, -1},   {0x1F600, -1},
    {0x110000, -1}, {0xFFFFFFFF, -1},
};

TEST(Cp437, CodePointsMapToTheirCodeOrToNone) {
    for (const Reverse& c : REVERSE_CASES) {
        EXPECT_EQ(unicode_to_cp437(c.unicode), c.code) << "U+" << std::hex << c.unicode;
    }
}

struct Text {
    std::string cp437;
    std::string utf8;
};

// Line feed, carriage return, tab and backspace pass through as themselves, but other controls
// take their table symbol: 0x07 becomes U+2022, bytes E2 80 A2. The NUL case needs an explicit
// length, since a string built from the bare literal would end at the NUL.
const Text TO_UTF8_CASES[] = {
    {"Shape 12", "Shape 12"},
    {"ver 1.00 \xE1", "ver 1.00 \xC3\x9F"},
    {"line\nnext\r\tcol\b", "line\nnext\r\tcol\b"},
    {"\x01\x07\x1B", "\xE2\x98\xBA\xE2\x80\xA2\xE2\x86\x90"},
    {"\x7F", "\xE2\x8C\x82"},
    {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},
    {"\x82t\x82", "\xC3\xA9t\xC3\xA9"},
    {std::string("a\0b", 3), std::string("a\0b", 3)},
    {"", ""},
};

TEST(Cp437, BytesBecomeUtf8KeepingLineControls) {
    for (const Text& c : TO_UTF8_CASES) {
        EXPECT_EQ(cp437_to_utf8(c.cp437.data(), c.cp437.size()), c.utf8) << c.utf8;
    }
}

TEST(Cp437, ConversionReadsExactlyTheGivenLength) {
    const char bytes[] = "\xE1\xE1\xE1";
    // Two more convertible bytes follow, so reading past the length would show in the result.
    EXPECT_EQ(cp437_to_utf8(bytes, 1), "\xC3\x9F");
    EXPECT_EQ(cp437_to_utf8(bytes, 0), "");
}

struct Decoding {
    std::string utf8;
    std::string cp437;
};

// Some literals are split because a hex escape swallows every hex digit after it: "\xC3" joined to
// "A" would be read as one escape. A broken sequence is dropped without taking the valid character
// behind it, so C3 then A gives A. E2 95 94 decodes to U+2554, which is code 0xC9.
const Decoding FROM_UTF8_CASES[] = {
    {"+", "+"},
    {"*/-", "*/-"},
    {"\xC3\x9F", "\xE1"},
    {"h\xC3\xA9llo", "h\x82llo"},
    {"\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97", "\xC9\xCD\xBB"},
    {"\xE2\x82\xAC"
     "5",
     "5"},                      // euro sign: no code, dropped
    {"\xF0\x9F\x98\x80x", "x"}, // emoji: no code, dropped
    {"\xC3", ""},               // truncated at the end
    {"\xC3"
     "A",
     "A"}, // truncated by an ASCII byte
    {"\x80"
     "A\xBF",
     "A"},                // stray continuation bytes
    {"\xC0\xAF", ""},     // overlong '/'
    {"\xE0\x80\xAF", ""}, // overlong '/' in three bytes
    {"\xED\xA0\x80"
     "z",
     "z"},                    // a surrogate
    {"\xF4\x90\x80\x80", ""}, // above U+10FFFF
    {"\xFF\xFE"
     "ok",
     "ok"},                   // bytes that never start a sequence
    {"\xE2\x8C\x82", "\x7F"}, // the house symbol
};

TEST(Cp437, Utf8BecomesBytesDroppingWhatHasNoCode) {
    for (const Decoding& c : FROM_UTF8_CASES) {
        // The message gives the length, as the input itself may not be valid UTF-8.
        EXPECT_EQ(utf8_to_cp437(c.utf8), c.cp437) << "input of " << c.utf8.size() << " bytes";
    }
}

// Controls come back by two routes: 0x0A stays a line feed both ways, while 0x07 goes out as
// U+2022 and has to be found again from its symbol.
TEST(Cp437, EveryByteSurvivesTheRoundTrip) {
    for (int code = 0; code < 256; ++code) {
        const std::string byte(1, static_cast<char>(code));
        EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(byte.data(), 1)), byte) << "code " << code;
    }
}

} // namespace
