// pack's bad inputs: the table of spoilt export folders, each refused naming the file and what
// is wrong with nothing written; PNG chunks that would inflate or allocate without bound; the
// manifest's paths and the limits its text must keep before it is parsed.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "tests/tools/morvel_tool/tool_test_support.h"
#include "tools/morvel_tool/manifest_read.h"
#include "tools/morvel_tool/png_encode.h"
#include "tools/morvel_tool/png_read.h"
#include "writer/flx_writer.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The bad-input table: each case spoils an export folder one way; pack must fail with exit 1,
// name the file and what is wrong, and write nothing.
struct BadInput {
    const char* name;
    std::function<void(const std::string& dir, json& manifest)> spoil;
    const char* message;
};

json& first_file_frame(json& manifest) {
    for (json& f : manifest["frames"]) {
        if (f["file"].is_string()) {
            return f;
        }
    }
    throw std::runtime_error("no frame with a file");
}

std::string first_file(json& manifest) {
    return first_file_frame(manifest)["file"].get<std::string>();
}

// A 1 x 1 PNG whose header then claims to be width pixels wide (its CRC made to match).
Bytes png_claiming_width(std::uint32_t width) {
    const std::uint8_t pixel = 1;
    std::uint8_t rgb[768] = {};
    Bytes out;
    std::string error;
    encode_indexed_png(1, 1, &pixel, 1, rgb, -1, out, error);
    for (int i = 0; i < 4; ++i) {
        out[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    }
    const uLong crc = crc32(0, out.data() + 12, 17); // "IHDR" and its 13 bytes
    for (int i = 0; i < 4; ++i) {
        out[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
    return out;
}

const BadInput BAD_INPUTS[] = {
    {"not_a_png",
     [](const std::string& d, json& m) { write_text(d + "/" + first_file(m), "GIF89a..."); },
     "not a PNG file"},
    {"truncated_png",
     [](const std::string& d, json& m) {
         Bytes b = read_file_bytes(d + "/" + first_file(m));
         b.resize(b.size() / 2);
         write_file(d + "/" + first_file(m), b);
     },
     "truncated or corrupt PNG"},
    {"corrupt_png",
     [](const std::string& d, json& m) {
         Bytes b = read_file_bytes(d + "/" + first_file(m));
         b[b.size() - 20] ^= 0xFFU; // inside the image data: its CRC no longer matches
         write_file(d + "/" + first_file(m), b);
     },
     "truncated or corrupt PNG"},
    {"png_too_large",
     [](const std::string& d, json& m) {
         write_file(d + "/" + first_file(m), png_claiming_width(4097));
         first_file_frame(m)["width"] = 4097;
         first_file_frame(m)["height"] = 1;
     },
     "larger than 4096x4096"},
    {"box_differs",
     [](const std::string& /*d*/, json& m) {
         first_file_frame(m)["width"] = first_file_frame(m)["width"].get<int>() + 1;
     },
     "gives shape"},
    {"frame_too_wide_for_16_bits",
     [](const std::string& /*d*/, json& m) { first_file_frame(m)["hot_x"] = -32768; },
     "too wide or high for the 16-bit"},
    {"not_json", [](const std::string& d, json& /*m*/) { write_text(d + "/manifest.json", "{"); },
     "manifest.json: not JSON"},
    {"missing_field", [](const std::string& /*d*/, json& m) { first_file_frame(m).erase("hot_y"); },
     "hot_y is missing"},
    {"wrong_type", [](const std::string& /*d*/, json& m) { first_file_frame(m)["width"] = "wide"; },
     "width is not a whole number"},
    {"duplicate_frame",
     [](const std::string& /*d*/, json& m) { m["frames"].push_back(first_file_frame(m)); },
     "is listed twice"},
    {"missing_frame",
     [](const std::string& /*d*/, json& m) { m["frames"].erase(m["frames"].begin()); },
     "is missing (not listed"},
    {"missing_file", [](const std::string& d, json& m) { fs::remove(d + "/" + first_file(m)); },
     "No such file"},
    {"index_out_of_range",
     [](const std::string& /*d*/, json& m) { first_file_frame(m)["transparent_index"] = 256; },
     "transparent_index 256 is out of range"},
    {"frame_beyond_count", [](const std::string& /*d*/, json& m) { m["entries"][0]["frames"] = 0; },
     "beyond the 0 frames"},
    {"count_out_of_range", [](const std::string& /*d*/, json& m) { m["entry_count"] = 70000; },
     "entry_count 70000 is out of range"},
    {"dot_dot_path",
     [](const std::string& /*d*/, json& m) { first_file_frame(m)["file"] = "../x.png"; },
     "not a relative path inside the folder"},
    {"absolute_path",
     [](const std::string& /*d*/, json& m) { first_file_frame(m)["file"] = "/etc/passwd"; },
     "not a relative path inside the folder"},
    {"nested_too_deep",
     [](const std::string& /*d*/, json& m) {
         json deep = json::array();
         for (int i = 1; i < MAX_MANIFEST_DEPTH; ++i) {
             deep = json::array({deep});
         }
         m["archive"] = deep; // a field pack doesn't read: only the depth is at fault
     },
     "manifest.json: nested more than 16 levels deep"},
    {"nul_then_garbage",
     [](const std::string& d, json& m) {
         write_text(d + "/manifest.json", m.dump() + std::string(1, '\0') + "garbage");
     },
     "manifest.json: not JSON: a NUL byte at byte"},
    {"symlink_out_of_dir",
     [](const std::string& d, json& m) {
         const std::string file = d + "/" + first_file(m);
         fs::copy_file(file, d + "/../outside.png");
         fs::remove(file);
         fs::create_symlink("../outside.png", file);
     },
     "leads out of"},
};

class PackBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(PackBadInput, FailsNamingTheFileAndWritesNothing) {
    TempDir dir;
    const std::string archive = dir.write("shapes.vga", standard_fixture().archive);
    const std::string palettes = dir.write("palettes.flx", fixture_palettes());
    const std::string out = dir.file("ex");
    ASSERT_EQ(run_tool_args({"export", archive, "--out", out, "--palette", palettes}).status, 0);
    json manifest = json::parse(read_file_text(out + "/manifest.json"));
    write_text(out + "/manifest.json", manifest.dump());
    GetParam().spoil(out, manifest);
    if (std::string(GetParam().name) != "not_json" &&
        std::string(GetParam().name) != "nul_then_garbage") {
        write_text(out + "/manifest.json", manifest.dump());
    }
    const ToolRun run = run_tool_args({"pack", out, "--out", dir.file("new.vga")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing written"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.file("new.vga")));
}

INSTANTIATE_TEST_SUITE_P(Table, PackBadInput, ::testing::ValuesIn(BAD_INPUTS),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                             return info.param.name;
                         });
// png with a chunk of the given type put right after IHDR (8 bytes of signature, 25 of IHDR):
// its data is start, then fill up to length bytes in all, and its CRC. Built in one buffer, so
// that the largest allocation is the new file itself.
Bytes with_chunk(const Bytes& png, const char* type, const Bytes& start, std::size_t length,
                 std::uint8_t fill) {
    constexpr std::size_t AFTER_IHDR = 33;
    Bytes out(png.size() + 12 + length, fill);
    std::copy(png.begin(), png.begin() + AFTER_IHDR, out.begin());
    std::uint8_t* chunk = out.data() + AFTER_IHDR;
    const uLong crc_start = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    std::copy(start.begin(), start.end(), chunk + 8);
    const uLong crc = crc32(crc_start, chunk + 8, static_cast<uInt>(length));
    for (std::size_t i = 0; i < 4; ++i) {
        chunk[i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
        chunk[4 + i] = static_cast<std::uint8_t>(type[i]);
        chunk[8 + length + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    }
    std::copy(png.begin() + AFTER_IHDR, png.end(), chunk + 12 + length);
    return out;
}

// The peak resident size of this process so far, in bytes (ctest runs each test in a process
// of its own).
std::size_t peak_resident_bytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

// A 2 x 2 indexed PNG of the pixels SMALL_PIXELS, as pack's own encoder writes it.
const Bytes SMALL_PIXELS = {1, 2, 3, 4};
Bytes small_png() {
    const std::uint8_t rgb[768] = {};
    Bytes png;
    std::string error;
    EXPECT_TRUE(encode_indexed_png(2, 2, SMALL_PIXELS.data(), 2, rgb, -1, png, error)) << error;
    return png;
}

// A 2 x 2 PNG with a zTXt chunk whose text inflates to 256 MB of zeros: libpng's chunk limit
// refuses to inflate it (a warning only), and the picture itself reads as it is.
TEST(PackPng, DecompressionBombInAChunkIsNotInflated) {
    Bytes png = small_png();
    std::string error;
    Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0}; // keyword, NUL, zlib method
    z_stream z{};
    ASSERT_EQ(deflateInit(&z, 1), Z_OK);
    std::vector<std::uint8_t> zeros(1 << 20, 0);
    std::vector<std::uint8_t> out(1 << 16);
    for (int i = 0; i < 256; ++i) {
        z.next_in = zeros.data();
        z.avail_in = static_cast<uInt>(zeros.size());
        const int flush = i == 255 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            text.insert(text.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    png = with_chunk(png, "zTXt", text, text.size(), 0);
    PngPicture picture;
    ASSERT_TRUE(decode_png_picture(png.data(), png.size(), picture, error)) << error;
    EXPECT_EQ(picture.indices, SMALL_PIXELS);
    // Inflated, the text alone would have made the process at least 256 MB large.
    EXPECT_LT(peak_resident_bytes(), std::size_t{128} << 20U);
}

// Chunks pack has no use for are skipped unread, however long: libpng only warns about one
// over its chunk limit, then would allocate and copy the whole of it. A 2 x 2 PNG carrying a
// 96 MB sPLT chunk reads as it is, and the process grows by little more than the file itself;
// one whose sPLT claims 976 MB and ends after a few bytes is refused as cut short.
TEST(PackPng, LongChunksPackDoesNotUseAreSkippedUnread) {
    const Bytes png = small_png();
    std::string error;
    // A name, its NUL and the sample depth, then 6-byte entries.
    const Bytes long_png = with_chunk(png, "sPLT", {'p', 0, 8}, std::size_t{96} << 20U, 0x11);
    const std::size_t before = peak_resident_bytes();
    PngPicture picture;
    ASSERT_TRUE(decode_png_picture(long_png.data(), long_png.size(), picture, error)) << error;
    EXPECT_EQ(picture.indices, SMALL_PIXELS);
    // Copied whole, the chunk would have added its 96 MB again.
    EXPECT_LT(peak_resident_bytes(), before + (std::size_t{32} << 20U));

    // The length field says 976,235,554 bytes; the file ends after 4 bytes of the data.
    Bytes claiming = png;
    const Bytes head = {0x3A, 0x30, 0x00, 0x22, 's', 'P', 'L', 'T', 'p', 0, 8, 0};
    claiming.insert(claiming.begin() + 33, head.begin(), head.end());
    claiming.resize(33 + head.size());
    PngPicture cut;
    EXPECT_FALSE(decode_png_picture(claiming.data(), claiming.size(), cut, error));
    EXPECT_NE(error.find("truncated"), std::string::npos) << error;
}

TEST(PackManifest, SafeRelativePaths) {
    EXPECT_TRUE(safe_relative_path("a.png"));
    EXPECT_TRUE(safe_relative_path("sub/a.png"));
    for (const char* bad : {"", "/a.png", "../a.png", "a/../../b", "./a.png", "a//b", "a/"}) {
        EXPECT_FALSE(safe_relative_path(bad)) << bad;
    }
}

// The limits a text must keep before it is parsed, at their edges: the depth of arrays and
// objects (brackets inside strings, after escaped quotes too, don't count), a NUL byte
// anywhere, and the count of values (a text that passes the count but is no JSON from its
// first byte shows where the count stops, without a document of millions of values).
TEST(PackManifest, LimitsAreKeptBeforeTheTextIsParsed) {
    const std::string deepest =
        std::string(MAX_MANIFEST_DEPTH - 1, '[') + std::string(MAX_MANIFEST_DEPTH - 1, ']');
    const std::string values(MAX_MANIFEST_VALUES - 2, '0'); // one a digit, joined by commas
    std::string at_limit = "@[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        at_limit += "0,";
    }
    at_limit += "0]";
    const struct {
        const char* what;
        std::string text;
        const char* error; // empty: accepted
    } cases[] = {
        {"deepest allowed", R"({"frames": [], "archive": )" + deepest + "}", ""},
        {"one level deeper", R"({"frames": [], "archive": [)" + deepest + "]}",
         "m.json: nested more than 16 levels deep at byte 41, more than a manifest may be"},
        {"brackets in a string", R"({"frames": [], "archive": ")" + std::string(40, '[') + "\"}",
         ""},
        {"brackets after an escaped quote",
         R"({"frames": [], "archive": "\")" + std::string(40, '{') + "\"}", ""},
        {"bytes after a NUL", std::string(R"({"frames": []})") + '\0' + "garbage",
         "m.json: not JSON: a NUL byte at byte 14"},
        {"a NUL in a string", std::string(R"({"frames": [], "a": ")") + '\0' + "\"}",
         "m.json: not JSON: a NUL byte at byte 21"},
        {"as many values as allowed", at_limit, "m.json: not JSON at line 1, column 1"},
        {"cut short on its third line",
         "{\n  \"frames\": [],\n  \"archive\": ", "m.json: not JSON at line 3, column 14"},
        {"one value more", "@[0," + at_limit.substr(2),
         "m.json: more than 4194304 values, more than a manifest may have"},
    };
    for (const auto& c : cases) {
        PackManifest manifest;
        std::string error;
        EXPECT_EQ(parse_manifest(c.text, "m.json", manifest, error), *c.error == '\0')
            << c.what << ": " << error;
        EXPECT_EQ(error, c.error) << c.what;
    }
}
} // namespace
