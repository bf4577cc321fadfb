// Code page 437, the character set of the PC's text screen, and its mapping to Unicode: the
// console paints CP437 codes, the terminal and the window's text input speak UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The Unicode code point of a CP437 code. 0x00 gives U+0000; 0x01-0x1F and 0x7F give the
// graphic symbols the PC shows for them (so 0x01 is U+263A).
std::uint16_t cp437_to_unicode(std::uint8_t code);

// The CP437 code of a Unicode code point, or -1 when CP437 has none. ASCII (U+0000-U+007F)
// maps to itself; the symbols shown for 0x01-0x1F and 0x7F map back to those codes too, and a
// few look-alike letters (Greek small beta, micro sign, ohm sign) to the CP437 letter drawn
// for them.
int unicode_to_cp437(std::uint32_t cp);

// Appends the UTF-8 of a code point up to U+FFFF (every one a CP437 code maps to) to out.
void append_utf8(std::string& out, std::uint32_t cp);

// n CP437 bytes as UTF-8 text. The control bytes \n, \r, \t and \b are kept as they are; every
// other byte becomes the UTF-8 of its code point (0x00 stays a NUL byte).
std::string cp437_to_utf8(const char* bytes, std::size_t n);

// UTF-8 text as CP437 bytes. Code points with no CP437 code are dropped, and so is every byte
// of a malformed sequence (stray continuation bytes, truncated or overlong sequences,
// surrogates, values above U+10FFFF).
std::string utf8_to_cp437(const std::string& text);
