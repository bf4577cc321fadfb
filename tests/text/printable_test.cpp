// Text from outside made printable: every byte a terminal could obey escaped, everything else
// kept byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "text/printable.h"

namespace {

struct PrintableCase {
    const char* what;
    std::string text;
    std::string shown;
};

// A backslash in the input isn't doubled, so literal text \x1b looks the same as an escaped ESC;
// in return, a second pass changes nothing. Invalid UTF-8 is escaped byte by byte. The edges are
// close: C2 9F is the last C1 control and is escaped, C2 A0 right after it is kept; ED 9F BF
// (U+D7FF) is kept, ED A0 80 (U+D800) is not.
const PrintableCase CASES[] = {
    {"plain ASCII", "shapes.vga: ok, 3 entries", "shapes.vga: ok, 3 entries"},
    {"backslashes kept", "a\\x1b\\b", "a\\x1b\\b"},
    {"window title, clipboard and clear screen", "\x1b]0;PWNED\a\x1b]52;c;cHduZWQ=\a\x1b[2J.png",
     "\\x1b]0;PWNED\\x07\\x1b]52;c;cHduZWQ=\\x07\\x1b[2J.png"},
    {"NUL, line breaks, tab, DEL", std::string("a\0b\nc\rd\te\x7f", 10),
     "a\\x00b\\x0ac\\x0dd\\x09e\\x7f"},
    {"C1 controls as UTF-8 (CSI, NEL, the last)",
     "\xc2\x9b"
     "2J \xc2\x85 \xc2\x9f",
     "\\xc2\\x9b2J \\xc2\\x85 \\xc2\\x9f"},
    {"letters of two, three and four bytes", "\xc2\xa0\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82",
     "\xc2\xa0\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82"},
    {"a lone 8-bit CSI and other stray bytes",
     "\x9b"
     "2J\x80\xff",
     "\\x9b2J\\x80\\xff"},
    {"a sequence cut short, at the end and before ASCII", "\xe2\x82 \xf0\x9f\x99",
     "\\xe2\\x82 \\xf0\\x9f\\x99"},
    {"overlong forms", "\xc0\xaf\xe0\x80\xaf\xc1\xbf", "\\xc0\\xaf\\xe0\\x80\\xaf\\xc1\\xbf"},
    {"a surrogate and a code point above U+10FFFF", "\xed\xa0\x80\xf4\x90\x80\x80",
     "\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80"},
    {"the highest code point and the last before the surrogates", "\xf4\x8f\xbf\xbf\xed\x9f\xbf",
     "\xf4\x8f\xbf\xbf\xed\x9f\xbf"},
    {"empty", "", ""},
};

TEST(Printable, EscapesWhatATerminalWouldObeyAndKeepsTheRest) {
    for (const PrintableCase& c : CASES) {
        EXPECT_EQ(printable(c.text), c.shown) << c.what;
        // What it gives has nothing left to escape.
        EXPECT_EQ(printable(c.shown), c.shown) << c.what;
    }
}

TEST(Printable, EveryByteAloneIsKeptOrEscaped) {
    for (int b = 0; b < 256; ++b) {
        const std::string text(1, static_cast<char>(b));
        const std::string shown = printable(text);
        // Bytes from 0x80 up are escaped here because none of them is a whole UTF-8 sequence
        // alone.
        if (b >= 0x20 && b < 0x7F) {
            EXPECT_EQ(shown, text) << b;
        } else {
            EXPECT_EQ(shown.size(), 4U) << b;
            EXPECT_EQ(shown.substr(0, 2), "\\x") << b;
            // Reads the two hex digits back: 0x9B is shown as \x9b, whose "9b" gives 155.
            EXPECT_EQ(std::stoi(shown.substr(2), nullptr, 16), b) << b;
        }
    }
}

// Only the line feed is spared. A carriage return is still escaped, since it would send the cursor
// back to overwrite the line. Breaks are neither added nor lost: "\n\na\n" comes back with all
// three.
TEST(Printable, LinesKeepTheirBreaksAndNothingElse) {
    const PrintableCase cases[] = {
        {"one line", "a\x1b[2Jb", "a\\x1b[2Jb"},
        {"two lines, a control in the second", "note:\n  \x1b]0;PWNED\a.png",
         "note:\n  \\x1b]0;PWNED\\x07.png"},
        {"empty lines and a break at the end", "\n\na\n", "\n\na\n"},
        {"a carriage return is no break", "a\rb\n", "a\\x0db\n"},
        {"empty", "", ""},
    };
    for (const PrintableCase& c : cases) {
        EXPECT_EQ(printable_lines(c.text), c.shown) << c.what;
    }
}

} // namespace
