// psf2c: turns two PSF console fonts (8x8 and 8x16, gzip-compressed, with a Unicode table)
// into the C++ arrays FONT_8X8 and FONT_8X16, indexed by code page 437 code.
//
//   psf2c FONT8.psf.gz FONT16.psf.gz OUT.cpp
//
// Each code takes the glyph that the font's Unicode table gives to the code's code point; a
// code the font has no glyph for takes the glyph of '?', except 0 and 32, which stay blank.
// Any fault in a font ends the run with a message and exit status 1, and OUT.cpp is left as
// it was.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "formats/bytes.h"
#include "text/cp437.h"

namespace {

// No console font comes near this; a larger file is not a font we want.
constexpr std::size_t MAX_FONT_BYTES = 1U << 20U;

struct Font {
    std::string name;
    unsigned width = 0;
    unsigned height = 0;
    unsigned glyph_count = 0;
    unsigned glyph_bytes = 0;
    std::vector<std::uint8_t> glyphs;       // glyph_count * glyph_bytes bytes
    std::map<std::uint32_t, unsigned> code; // code point -> first glyph that shows it
};

struct Failure {
    std::string message;
};

// The whole decompressed file. Throws Failure when it can't be opened or read, or when it is
// larger than MAX_FONT_BYTES.
std::vector<std::uint8_t> read_gzip(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        throw Failure{"cannot open " + path};
    }
    std::vector<std::uint8_t> data;
    std::uint8_t chunk[8192];
    for (;;) {
        const int got = gzread(file, chunk, sizeof chunk);
        if (got < 0) {
            int code = 0;
            std::string message = "cannot read " + path;
            message.append(": ").append(gzerror(file, &code));
            gzclose(file);
            throw Failure{message};
        }
        if (got == 0) {
            break;
        }
        data.insert(data.end(), chunk, chunk + got);
        if (data.size() > MAX_FONT_BYTES) {
            gzclose(file);
            throw Failure{path + " is larger than any console font"};
        }
    }
    gzclose(file);
    return data;
}

std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return le_u32(d.data() + at);
}

// Records that glyph shows code point cp, unless an earlier glyph already does.
void map_code_point(Font& font, std::uint32_t cp, unsigned glyph) {
    font.code.emplace(cp, glyph);
}

// PSF1: 4-byte header, 256 or 512 glyphs of 8 x charsize, then per glyph a list of 16-bit
// code points ended by 0xFFFF (0xFFFE starts sequences, which are skipped). Throws Failure on a
// truncated file or a missing Unicode table.
void parse_psf1(const std::vector<std::uint8_t>& d, Font& font) {
    if (d.size() < 4) {
        throw Failure{font.name + ": truncated PSF1 header"};
    }
    const unsigned mode = d[2];
    font.width = 8;
    font.height = d[3];
    font.glyph_bytes = font.height;
    font.glyph_count = (mode & 0x01U) != 0 ? 512 : 256;
    if ((mode & 0x06U) == 0) {
        throw Failure{font.name + ": the font has no Unicode table"};
    }
    const std::size_t glyph_end = 4 + std::size_t{font.glyph_count} * font.glyph_bytes;
    if (font.height == 0 || d.size() < glyph_end) {
        throw Failure{font.name + ": truncated glyph data"};
    }
    font.glyphs.assign(d.begin() + 4, d.begin() + static_cast<std::ptrdiff_t>(glyph_end));
    std::size_t at = glyph_end;
    for (unsigned glyph = 0; glyph < font.glyph_count; ++glyph) {
        bool in_sequence = false;
        for (;;) {
            if (at + 2 > d.size()) {
                throw Failure{font.name + ": truncated Unicode table"};
            }
            const unsigned value = le_u16(d.data() + at);
            at += 2;
            if (value == 0xFFFF) {
                break;
            }
            if (value == 0xFFFE) {
                in_sequence = true;
            } else if (!in_sequence) {
                map_code_point(font, value, glyph);
            }
        }
    }
}

// One UTF-8 code point of a PSF2 table at d[at], advancing at. Throws Failure when the bytes
// run out or are not UTF-8.
std::uint32_t psf2_code_point(const std::vector<std::uint8_t>& d, std::size_t& at,
                              const std::string& name) {
    const unsigned lead = d[at++];
    int extra = 0;
    std::uint32_t cp = 0;
    if (lead < 0x80) {
        return lead;
    }
    if ((lead & 0xE0U) == 0xC0) {
        extra = 1;
        cp = lead & 0x1FU;
    } else if ((lead & 0xF0U) == 0xE0) {
        extra = 2;
        cp = lead & 0x0FU;
    } else if ((lead & 0xF8U) == 0xF0) {
        extra = 3;
        cp = lead & 0x07U;
    } else {
        throw Failure{name + ": bad UTF-8 in the Unicode table"};
    }
    for (int k = 0; k < extra; ++k) {
        if (at >= d.size() || (d[at] & 0xC0U) != 0x80) {
            throw Failure{name + ": bad UTF-8 in the Unicode table"};
        }
        cp = (cp << 6U) | (d[at++] & 0x3FU);
    }
    return cp;
}

// PSF2: 32-byte header (magic, version, header size, flags, count, glyph bytes, height,
// width), the glyphs, then per glyph UTF-8 code points ended by 0xFF (0xFE starts sequences,
// which are skipped). Throws Failure on bad sizes, a truncated file or no Unicode table.
void parse_psf2(const std::vector<std::uint8_t>& d, Font& font) {
    if (d.size() < 32) {
        throw Failure{font.name + ": truncated PSF2 header"};
    }
    const std::uint32_t header_size = le32(d, 8);
    const std::uint32_t flags = le32(d, 12);
    const std::uint32_t count = le32(d, 16);
    const std::uint32_t glyph_bytes = le32(d, 20);
    font.height = le32(d, 24);
    font.width = le32(d, 28);
    if ((flags & 1U) == 0) {
        throw Failure{font.name + ": the font has no Unicode table"};
    }
    if (font.width == 0 || font.width > 64 || font.height == 0 || font.height > 64 || count == 0 ||
        count > 65536 || glyph_bytes != font.height * ((font.width + 7) / 8) || header_size < 32 ||
        header_size > d.size()) {
        throw Failure{font.name + ": impossible PSF2 header values"};
    }
    font.glyph_count = count;
    font.glyph_bytes = glyph_bytes;
    const std::size_t glyph_end = header_size + std::size_t{count} * glyph_bytes;
    if (d.size() < glyph_end) {
        throw Failure{font.name + ": truncated glyph data"};
    }
    font.glyphs.assign(d.begin() + header_size, d.begin() + static_cast<std::ptrdiff_t>(glyph_end));
    std::size_t at = glyph_end;
    for (unsigned glyph = 0; glyph < count; ++glyph) {
        bool in_sequence = false;
        for (;;) {
            if (at >= d.size()) {
                throw Failure{font.name + ": truncated Unicode table"};
            }
            if (d[at] == 0xFF) {
                ++at;
                break;
            }
            if (d[at] == 0xFE) {
                ++at;
                in_sequence = true;
                continue;
            }
            const std::uint32_t cp = psf2_code_point(d, at, font.name);
            if (!in_sequence) {
                map_code_point(font, cp, glyph);
            }
        }
    }
}

// Reads a font and checks that its cells are 8 pixels wide and height pixels high. Throws
// Failure with the reason otherwise.
Font load_font(const std::string& path, unsigned height) {
    Font font;
    font.name = path;
    const std::vector<std::uint8_t> data = read_gzip(path);
    if (data.size() >= 2 && data[0] == 0x36 && data[1] == 0x04) {
        parse_psf1(data, font);
    } else if (data.size() >= 4 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A &&
               data[3] == 0x86) {
        parse_psf2(data, font);
    } else {
        throw Failure{path + ": not a PSF font"};
    }
    if (font.width != 8 || font.height != height) {
        throw Failure{path + ": cells are " + std::to_string(font.width) + "x" +
                      std::to_string(font.height) + ", expected 8x" + std::to_string(height)};
    }
    return font;
}

// The rows of the glyph for each CP437 code: the font's glyph of the code's code point, else
// '?' (blank for 0 and 32). Throws Failure when the font has no '?'.
std::vector<std::vector<std::uint8_t>> glyphs_by_code(const Font& font, unsigned& missing) {
    const auto question = font.code.find('?');
    if (question == font.code.end()) {
        throw Failure{font.name + ": the font has no glyph for '?'"};
    }
    std::vector<std::vector<std::uint8_t>> table(256);
    missing = 0;
    for (unsigned code = 0; code < 256; ++code) {
        const auto found = font.code.find(cp437_to_unicode(static_cast<std::uint8_t>(code)));
        unsigned glyph = question->second;
        if (found != font.code.end()) {
            glyph = found->second;
        } else if (code == 0 || code == 32) {
            table[code].assign(font.height, 0);
            continue;
        } else {
            ++missing;
        }
        const auto start = font.glyphs.begin() + std::ptrdiff_t{glyph} * font.glyph_bytes;
        table[code].assign(start, start + font.height);
    }
    return table;
}

std::string base_name(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes one array definition.
void write_array(std::FILE* out, const char* name, const std::vector<std::vector<std::uint8_t>>& t,
                 unsigned height) {
    std::fprintf(out, "const std::uint8_t %s[256][%u] = {\n", name, height);
    for (unsigned code = 0; code < 256; ++code) {
        std::fprintf(out, "    {");
        for (unsigned row = 0; row < height; ++row) {
            std::fprintf(out, "%s0x%02X", row == 0 ? "" : ", ", t[code][row]);
        }
        std::fprintf(out, "}, // 0x%02X U+%04X\n", code,
                     cp437_to_unicode(static_cast<std::uint8_t>(code)));
    }
    std::fprintf(out, "};\n");
}

// Writes the source file to a temporary name and renames it over out_path, so that a failed
// run never leaves half a file. Throws Failure when writing fails.
void write_source(const std::string& out_path, const std::string& names,
                  const std::vector<std::vector<std::uint8_t>>& small,
                  const std::vector<std::vector<std::uint8_t>>& large) {
    const std::string temp = out_path + ".tmp";
    std::FILE* out = std::fopen(temp.c_str(), "w");
    if (out == nullptr) {
        throw Failure{"cannot write " + temp};
    }
    std::fprintf(out, "// Generated by psf2c from %s. Do not edit.\n", names.c_str());
    std::fprintf(out, "#include \"text/font.h\"\n\n");
    write_array(out, "FONT_8X8", small, 8);
    std::fprintf(out, "\n");
    write_array(out, "FONT_8X16", large, 16);
    const bool failed = std::ferror(out) != 0;
    if (std::fclose(out) != 0 || failed || std::rename(temp.c_str(), out_path.c_str()) != 0) {
        std::remove(temp.c_str());
        throw Failure{"cannot write " + out_path};
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: psf2c FONT8.psf.gz FONT16.psf.gz OUT.cpp\n");
        return 1;
    }
    try {
        const Font small = load_font(argv[1], 8);
        const Font large = load_font(argv[2], 16);
        unsigned missing_small = 0;
        unsigned missing_large = 0;
        const auto small_table = glyphs_by_code(small, missing_small);
        const auto large_table = glyphs_by_code(large, missing_large);
        write_source(argv[3], base_name(argv[1]) + " and " + base_name(argv[2]), small_table,
                     large_table);
        if (missing_small + missing_large > 0) {
            std::fprintf(stderr, "psf2c: %u and %u codes have no glyph and show '?'\n",
                         missing_small, missing_large);
        }
    } catch (const Failure& failure) {
        std::fprintf(stderr, "psf2c: %s\n", failure.message.c_str());
        return 1;
    }
    return 0;
}
