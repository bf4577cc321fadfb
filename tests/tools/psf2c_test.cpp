// psf2c, the generator of the console font arrays: run on small fonts written here, its
// output parsed back. PSF2C_PATH is the tool's path, set by the build.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "text/cp437.h"

namespace {

// A glyph's rows, different for every glyph and never blank.
std::vector<std::uint8_t> rows_of(unsigned glyph, unsigned height) {
    std::vector<std::uint8_t> rows;
    for (unsigned r = 0; r < height; ++r) {
        rows.push_back(static_cast<std::uint8_t>((glyph * 7U + r * 3U + 1U) | 0x80U));
    }
    return rows;
}

// What each glyph of a test font shows: its code points, and sequences that must be skipped.
struct TestFont {
    unsigned height = 8;
    std::vector<std::vector<std::uint32_t>> code_points; // per glyph, 256 glyphs
    bool unicode_table = true;
    bool psf2 = false;
};

// Glyph g shows the code point of CP437 code 255 - g, so that a code found by position alone
// would get the wrong glyph; glyph 200 also shows a two-character sequence.
TestFont reversed_font(unsigned height) {
    TestFont font;
    font.height = height;
    font.code_points.resize(256);
    for (unsigned g = 0; g < 256; ++g) {
        font.code_points[g].push_back(cp437_to_unicode(static_cast<std::uint8_t>(255 - g)));
    }
    return font;
}

void put16(Bytes& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFFU));
    out.push_back(static_cast<std::uint8_t>(v >> 8U));
}

void put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void put_utf8(Bytes& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<std::uint8_t>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<std::uint8_t>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<std::uint8_t>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
    }
}

// The font file's bytes, before compression. Glyph 200 also carries a sequence (after the
// sequence marker) naming U+263A, which must not count as a glyph of its own for it.
Bytes font_bytes(const TestFont& font) {
    Bytes out;
    if (font.psf2) {
        for (const std::uint8_t b : {0x72, 0xB5, 0x4A, 0x86}) {
            out.push_back(b);
        }
        put32(out, 0);
        put32(out, 32);
        put32(out, font.unicode_table ? 1 : 0);
        put32(out, 256);
        put32(out, font.height);
        put32(out, font.height);
        put32(out, 8);
    } else {
        out = {0x36, 0x04, static_cast<std::uint8_t>(font.unicode_table ? 0x02 : 0x00),
               static_cast<std::uint8_t>(font.height)};
    }
    for (unsigned g = 0; g < 256; ++g) {
        const auto rows = rows_of(g, font.height);
        out.insert(out.end(), rows.begin(), rows.end());
    }
    if (!font.unicode_table) {
        return out;
    }
    for (unsigned g = 0; g < 256; ++g) {
        for (const std::uint32_t cp : font.code_points[g]) {
            font.psf2 ? put_utf8(out, cp) : put16(out, cp);
        }
        if (g == 200) {
            font.psf2 ? out.push_back(0xFE) : put16(out, 0xFFFE);
            font.psf2 ? put_utf8(out, 0x263A) : put16(out, 0x263A);
            font.psf2 ? put_utf8(out, 0x0301) : put16(out, 0x0301);
        }
        font.psf2 ? out.push_back(0xFF) : put16(out, 0xFFFF);
    }
    return out;
}

void write_gzip(const std::string& path, const Bytes& bytes) {
    gzFile file = gzopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())),
              static_cast<int>(bytes.size()));
    gzclose(file);
}

int run_psf2c(const std::string& small, const std::string& large, const std::string& out) {
    const std::string command =
        std::string(PSF2C_PATH) + " " + small + " " + large + " " + out + " 2>psf2c.err";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The 256 glyphs of one array in the generated source, parsed from its "{0x.., ...}" lines.
std::vector<std::vector<std::uint8_t>> parse_array(const std::string& source,
                                                   const std::string& name) {
    std::vector<std::vector<std::uint8_t>> glyphs;
    const auto start = source.find("const std::uint8_t " + name + "[256]");
    if (start == std::string::npos) {
        return glyphs;
    }
    std::istringstream lines(source.substr(start));
    std::string line;
    std::getline(lines, line);
    while (glyphs.size() < 256 && std::getline(lines, line)) {
        const auto open = line.find('{');
        const auto close = line.find('}');
        if (open == std::string::npos || close == std::string::npos) {
            break;
        }
        std::vector<std::uint8_t> rows;
        std::istringstream values(line.substr(open + 1, close - open - 1));
        std::string value;
        while (std::getline(values, value, ',')) {
            rows.push_back(static_cast<std::uint8_t>(std::stoul(value, nullptr, 16)));
        }
        glyphs.push_back(rows);
    }
    return glyphs;
}

// The glyph index the reversed font shows for a code, and the index of '?'.
unsigned reversed_glyph(unsigned code) {
    return 255 - code;
}
constexpr unsigned QUESTION_GLYPH = 255 - '?';

TEST(Psf2c, EachCodeTakesTheGlyphTheUnicodeTableNames) {
    for (const bool psf2 : {false, true}) {
        SCOPED_TRACE(psf2 ? "PSF2" : "PSF1");
        ScratchDir dir;
        TestFont small = reversed_font(8);
        TestFont large = reversed_font(16);
        small.psf2 = large.psf2 = psf2;
        // Code 1 (U+263A) has no glyph of its own in the small font (only inside glyph 200's
        // sequence); code 0 and code 32 have none either.
        small.code_points[reversed_glyph(1)].clear();
        small.code_points[reversed_glyph(0)].clear();
        small.code_points[reversed_glyph(32)].clear();
        // A second glyph for 'A' comes later and must not replace the first.
        small.code_points[250].push_back('A');
        write_gzip("small.psf.gz", font_bytes(small));
        write_gzip("large.psf.gz", font_bytes(large));
        ASSERT_EQ(run_psf2c("small.psf.gz", "large.psf.gz", "font.cpp"), 0)
            << read_text("psf2c.err");
        const std::string source = read_text("font.cpp");
        EXPECT_EQ(source.rfind("// Generated by psf2c from small.psf.gz and large.psf.gz. Do not "
                               "edit.\n",
                               0),
                  0U);
        const auto eight = parse_array(source, "FONT_8X8");
        const auto sixteen = parse_array(source, "FONT_8X16");
        ASSERT_EQ(eight.size(), 256U);
        ASSERT_EQ(sixteen.size(), 256U);
        for (unsigned code = 0; code < 256; ++code) {
            std::vector<std::uint8_t> expected = rows_of(reversed_glyph(code), 8);
            if (code == 0 || code == 32) {
                expected.assign(8, 0);
            } else if (code == 1) {
                expected = rows_of(QUESTION_GLYPH, 8);
            }
            EXPECT_EQ(eight[code], expected) << "8x8 code " << code;
            EXPECT_EQ(sixteen[code], rows_of(reversed_glyph(code), 16)) << "8x16 code " << code;
        }
    }
}

struct BadFont {
    const char* what;
    Bytes bytes;       // the small font's contents, before compression
    const char* error; // part of the message expected on stderr
};

Bytes without_tail(Bytes bytes, std::size_t n) {
    bytes.resize(bytes.size() - n);
    return bytes;
}

Bytes without_question_mark() {
    TestFont font = reversed_font(8);
    font.code_points[QUESTION_GLYPH].clear();
    return font_bytes(font);
}

Bytes plain(const TestFont& font) {
    return font_bytes(font);
}

TestFont with(TestFont font, bool unicode_table, bool psf2) {
    font.unicode_table = unicode_table;
    font.psf2 = psf2;
    return font;
}

TEST(Psf2c, ABadFontIsToldAndWritesNothing) {
    const Bytes good = font_bytes(reversed_font(8));
    TestFont psf2 = with(reversed_font(8), true, true);
    Bytes psf2_huge_count = font_bytes(psf2);
    psf2_huge_count[16] = 0xFF;
    psf2_huge_count[17] = 0xFF;
    psf2_huge_count[18] = 0xFF;
    psf2_huge_count[19] = 0x7F;
    const BadFont cases[] = {
        {"not a font", {'h', 'e', 'l', 'l', 'o'}, "not a PSF font"},
        {"empty", {}, "not a PSF font"},
        {"header only", {0x36, 0x04, 0x02, 0x08}, "truncated glyph data"},
        {"glyphs cut", without_tail(good, good.size() - 1000), "truncated glyph data"},
        {"table cut", without_tail(good, 3), "truncated Unicode table"},
        {"no table", plain(with(reversed_font(8), false, false)), "no Unicode table"},
        {"8x16 given as 8x8", plain(reversed_font(16)), "expected 8x8"},
        {"no '?'", without_question_mark(), "no glyph for '?'"},
        {"PSF2 count too large", psf2_huge_count, "impossible PSF2 header"},
        {"PSF2 table cut", without_tail(font_bytes(psf2), 1), "truncated Unicode table"},
    };
    for (const BadFont& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        write_gzip("small.psf.gz", c.bytes);
        write_gzip("large.psf.gz", font_bytes(reversed_font(16)));
        EXPECT_EQ(run_psf2c("small.psf.gz", "large.psf.gz", "font.cpp"), 1);
        EXPECT_NE(read_text("psf2c.err").find(c.error), std::string::npos)
            << read_text("psf2c.err");
        EXPECT_FALSE(std::ifstream("font.cpp").good());
        EXPECT_FALSE(std::ifstream("font.cpp.tmp").good());
    }
}

TEST(Psf2c, AMissingFontOrWrongArgumentsFail) {
    ScratchDir dir;
    write_gzip("large.psf.gz", font_bytes(reversed_font(16)));
    EXPECT_EQ(run_psf2c("missing.psf.gz", "large.psf.gz", "font.cpp"), 1);
    EXPECT_NE(read_text("psf2c.err").find("cannot open missing.psf.gz"), std::string::npos);
    EXPECT_EQ(run_psf2c("large.psf.gz", "", ""), 1);
    EXPECT_NE(read_text("psf2c.err").find("usage: psf2c"), std::string::npos);
}

} // namespace
