// The pack_input harness's seeds: manifests with each kind of bad field and of a hostile
// hand, and PNG files of every colour type, at the palette's boundary and damaged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <png.h>
#include <zlib.h>

#include "fuzz/fuzz_inputs.h"
#include "fuzz/seeds.h"
#include "tools/morvel_tool/manifest_read.h"

namespace fuzz_seeds {

namespace {

using namespace fuzz_input;

// --- PNG files of every colour type ------------------------------------------------------------

// A PNG file written by libpng: width x height pixels of colour_type at depth bits, rows packed
// as PNG keeps them (row_bytes each), with a palette and tRNS bytes where given. Invalid
// palette indices are written as they are (the reader must refuse them).
Bytes png_file(int width, int height, int colour_type, int depth, bool interlaced,
               const Bytes& rows, const Bytes& plte = {}, const Bytes& trns = {}) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "libpng can't write a %dx%d seed\n", width, height);
        std::exit(1);
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    png_set_check_for_invalid_index(png, -1);
    // Stored, unfiltered rows: the pixel bytes stand in the file as they are, for the fuzzer
    // to change (the harness mends the chunk's CRC; the stream's own checksum, checked after
    // the last row, is only a warning).
    png_set_compression_level(png, 0);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 depth, colour_type, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!plte.empty()) {
        std::vector<png_color> colours(plte.size() / 3);
        for (std::size_t i = 0; i < colours.size(); ++i) {
            colours[i] = {plte[3 * i], plte[3 * i + 1], plte[3 * i + 2]};
        }
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    }
    if (!trns.empty()) {
        if (colour_type == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
        } else {
            png_color_16 key{};
            key.gray = trns[0];
            key.red = trns[0];
            key.green = trns.size() > 1 ? trns[1] : 0;
            key.blue = trns.size() > 2 ? trns[2] : 0;
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    png_write_info(png, info);
    const std::size_t row_bytes = rows.size() / static_cast<std::size_t>(height);
    std::vector<png_bytep> row_pointers(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < row_pointers.size(); ++y) {
        row_pointers[y] = const_cast<png_bytep>(rows.data() + y * row_bytes);
    }
    png_write_image(png, row_pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Row bytes of a pattern, (width * channels * depth + 7) / 8 a row; indexed pixels stay below
// colours (at depth 8 and below).
Bytes png_rows(int width, int height, int channels, int depth, int colours = 256) {
    const std::size_t row_bytes = (static_cast<std::size_t>(width * channels * depth) + 7) / 8;
    Bytes rows(row_bytes * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    if (colours < 256 && depth <= 8) {
        // Every packed pixel reduced below the palette's size.
        const unsigned per_byte = 8U / static_cast<unsigned>(depth);
        const unsigned mask = (1U << static_cast<unsigned>(depth)) - 1U;
        for (std::uint8_t& b : rows) {
            unsigned v = 0;
            for (unsigned k = 0; k < per_byte; ++k) {
                const unsigned shift = k * static_cast<unsigned>(depth);
                const unsigned pixel = ((b >> shift) & mask) % static_cast<unsigned>(colours);
                v |= pixel << shift;
            }
            b = static_cast<std::uint8_t>(v);
        }
    }
    return rows;
}

// A palette of colours entries, as the bytes of a PLTE chunk.
Bytes palette_bytes(int colours) {
    Bytes plte;
    for (int i = 0; i < colours; ++i) {
        plte.push_back(static_cast<std::uint8_t>(i * 5));
        plte.push_back(static_cast<std::uint8_t>(255 - i));
        plte.push_back(static_cast<std::uint8_t>(i * 91));
    }
    return plte;
}

// Sets the big-endian 32-bit value at `at` and the CRC of the chunk whose type starts at
// chunk_type, so that libpng reads the changed header rather than refusing its checksum.
void set_png_u32(Bytes& png, std::size_t at, std::uint32_t v, std::size_t chunk_type,
                 std::size_t chunk_length) {
    for (std::size_t i = 0; i < 4; ++i) {
        png[at + i] = static_cast<std::uint8_t>(v >> (24U - 8U * i));
    }
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, png.data() + chunk_type, static_cast<uInt>(4 + chunk_length)));
    for (std::size_t i = 0; i < 4; ++i) {
        png[chunk_type + 4 + chunk_length + i] = static_cast<std::uint8_t>(crc >> (24U - 8U * i));
    }
}

// A picture of each colour type and depth, interlaced or not, with and without tRNS, read with
// a transparent index stepping through its range and the CRCs mended every other file.
void colour_type_seeds(Writer& out) {
    struct Kind {
        int colour_type;
        int depth;
        int channels;
        bool interlaced;
        int colours; // indexed: palette entries
        Bytes trns;
    };
    const Kind kinds[] = {
        {PNG_COLOR_TYPE_PALETTE, 8, 1, false, 256, {0, 128}},
        {PNG_COLOR_TYPE_PALETTE, 1, 1, false, 2, {}},
        {PNG_COLOR_TYPE_PALETTE, 2, 1, true, 3, {7}},
        {PNG_COLOR_TYPE_PALETTE, 4, 1, false, 16, {}},
        {PNG_COLOR_TYPE_GRAY, 1, 1, false, 0, {}},
        {PNG_COLOR_TYPE_GRAY, 2, 1, false, 0, {}},
        {PNG_COLOR_TYPE_GRAY, 4, 1, true, 0, {}},
        {PNG_COLOR_TYPE_GRAY, 8, 1, false, 0, {9}},
        {PNG_COLOR_TYPE_GRAY, 16, 1, false, 0, {}},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, false, 0, {}},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 16, 2, true, 0, {}},
        {PNG_COLOR_TYPE_RGB, 8, 3, false, 0, {11, 48, 85}},
        {PNG_COLOR_TYPE_RGB, 16, 3, false, 0, {}},
        {PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, true, 0, {}},
        {PNG_COLOR_TYPE_RGB_ALPHA, 16, 4, false, 0, {}},
    };
    int transparent = -1;
    bool mend = false;
    for (const Kind& k : kinds) {
        const int w = 7;
        const int h = 5;
        const bool indexed = k.colour_type == PNG_COLOR_TYPE_PALETTE;
        mend = !mend;
        out.put(
            pack_png_input(transparent, mend,
                           png_file(w, h, k.colour_type, k.depth, k.interlaced,
                                    png_rows(w, h, k.channels, k.depth, indexed ? k.colours : 256),
                                    indexed ? palette_bytes(k.colours) : Bytes{}, k.trns)));
        transparent = transparent + 9 > PACK_MAX_TRANSPARENT ? -1 : transparent + 9;
    }
}

// Indexed pixels inside a palette of 20 and beyond it, at 8 bits; beyond one of 5 at 4;
// and at both depths a picture whose only pixel outside is its last, equal to the
// palette's size (the first index that is no entry).
void palette_boundary_seeds(Writer& out) {
    out.put(pack_png_input(-1, true,
                           png_file(6, 3, PNG_COLOR_TYPE_PALETTE, 8, false,
                                    png_rows(6, 3, 1, 8, 20), palette_bytes(20))));
    out.put(pack_png_input(
        -1, true,
        png_file(6, 3, PNG_COLOR_TYPE_PALETTE, 8, false, png_rows(6, 3, 1, 8), palette_bytes(20))));
    out.put(pack_png_input(
        3, false,
        png_file(5, 2, PNG_COLOR_TYPE_PALETTE, 4, false, png_rows(5, 2, 1, 4), palette_bytes(5))));
    Bytes last_out = png_rows(6, 3, 1, 8, 20);
    last_out.back() = 20;
    out.put(pack_png_input(
        -1, true, png_file(6, 3, PNG_COLOR_TYPE_PALETTE, 8, false, last_out, palette_bytes(20))));
    last_out = png_rows(4, 2, 1, 4, 5); // two pixels a byte, the last in the low nibble
    last_out.back() = static_cast<std::uint8_t>((last_out.back() & 0xF0U) | 5U);
    out.put(pack_png_input(
        2, true, png_file(4, 2, PNG_COLOR_TYPE_PALETTE, 4, false, last_out, palette_bytes(5))));
}

// Damaged files: cut short in the header, in the pixels, before the end; not a PNG; too
// wide, too tall (the header's CRC mended); a zero width; a broken checksum.
void damaged_png_seeds(Writer& out) {
    const Bytes good = png_file(9, 9, PNG_COLOR_TYPE_RGB, 8, false, png_rows(9, 9, 3, 8));
    constexpr std::size_t IHDR_TYPE = 12;
    constexpr std::size_t IHDR_LENGTH = 13;
    for (const std::size_t cut :
         {std::size_t{8}, std::size_t{20}, std::size_t{40}, good.size() / 2, good.size() - 12}) {
        out.put(pack_png_input(-1, cut % 2 == 0,
                               Bytes(good.begin(), good.begin() + static_cast<long>(cut))));
    }
    Bytes not_png = good;
    not_png[1] = 'Q';
    out.put(pack_png_input(-1, true, not_png));
    out.put(pack_png_input(-1, false, Bytes(good.begin(), good.begin() + 5)));
    for (const auto& [at, value] :
         {std::pair{std::size_t{16}, 5000U}, std::pair{std::size_t{20}, 4097U},
          std::pair{std::size_t{16}, 0U}, std::pair{std::size_t{20}, 4096U}}) {
        Bytes big = good;
        set_png_u32(big, at, value, IHDR_TYPE, IHDR_LENGTH);
        out.put(pack_png_input(-1, false, big));
    }
    Bytes bad_crc = good;
    bad_crc[IHDR_TYPE + 4 + IHDR_LENGTH] ^= 0x5AU;
    out.put(pack_png_input(-1, false, bad_crc));
}

// --- manifests ---------------------------------------------------------------------------------

// Every field of a manifest as export writes it, in two entries (one span-coded, one of
// tiles) and three frames.
nlohmann::json good_manifest() {
    using nlohmann::json;
    return json{
        {"rotated", false},
        {"opaque", false},
        {"entry_count", 4},
        {"palette", {{"file", "palettes.flx"}, {"index", 1}, {"format", "main"}}},
        {"entries", json::array({{{"shape", 0}, {"encoding", "span-coded"}, {"frames", 2}},
                                 {{"shape", 2}, {"encoding", "tile"}, {"frames", 1}}})},
        {"frames", json::array({{{"shape", 0},
                                 {"frame", 0},
                                 {"file", "s0/f0.png"},
                                 {"mask", "s0/f0_mask.png"},
                                 {"width", 3},
                                 {"height", 2},
                                 {"hot_x", 1},
                                 {"hot_y", -1},
                                 {"transparent_index", nullptr}},
                                {{"shape", 0},
                                 {"frame", 1},
                                 {"file", nullptr},
                                 {"width", 0},
                                 {"height", 5},
                                 {"hot_x", -32768},
                                 {"hot_y", 32767}},
                                {{"shape", 2},
                                 {"frame", 0},
                                 {"file", "t.png"},
                                 {"width", 8},
                                 {"height", 8},
                                 {"hot_x", 0},
                                 {"hot_y", 0},
                                 {"transparent_index", 255}}})},
        {"damaged", json::array({{{"shape", 1}, {"frame", 0}}, {{"shape", 3}}})},
    };
}

using Change = void (*)(nlohmann::json&);

// The good manifest once with each change made to it, in the order of the changes.
template <std::size_t N> void put_changed_manifests(Writer& out, const Change (&changes)[N]) {
    for (const Change change : changes) {
        nlohmann::json manifest = good_manifest();
        change(manifest);
        out.put(pack_manifest_input(0, manifest.dump()));
    }
}

// One change to the good manifest each: the good one itself, other valid choices, then a
// bad field of every kind (wrong type, out of range, missing, listed twice, a path out of
// the folder, a shape not below entry_count, a frame beyond its entry). These change the
// top-level fields, the palette and the entries; frame_change_seeds goes on with the frames.
void field_change_seeds(Writer& out) {
    using nlohmann::json;
    const Change changes[] = {
        [](json&) {},
        [](json& m) { m["rotated"] = true, m["opaque"] = true, m["palette"] = nullptr; },
        [](json& m) {
            m["palette"] = {{"builtin", "grey"}}, m["palette"]["format"] = "x";
        },
        [](json& m) { m["palette"]["format"] = "intro"; },
        [](json& m) { m.erase("palette"), m.erase("entries"), m.erase("damaged"); },
        [](json& m) { m.erase("entry_count"), m["entries"][0]["encoding"] = "empty"; },
        [](json& m) { m["entries"][0]["encoding"] = "damaged"; },
        [](json& m) { m["rotated"] = "yes"; },
        [](json& m) { m["opaque"] = 1; },
        [](json& m) { m["entry_count"] = 65536; },
        [](json& m) { m["entry_count"] = -1; },
        [](json& m) { m["entry_count"] = 18446744073709551615U; },
        [](json& m) { m["entry_count"] = 2.5; },
        [](json& m) { m["entry_count"] = "4"; },
        [](json& m) { m["palette"] = 7; },
        [](json& m) { m["palette"].erase("file"); },
        [](json& m) { m["palette"]["file"] = nullptr; },
        [](json& m) { m["palette"]["index"] = 32768; },
        [](json& m) { m["palette"]["format"] = "other"; },
        [](json& m) {
            m["entries"] = {{"shape", 0}};
        },
        [](json& m) { m["entries"][1] = "tile"; },
        [](json& m) { m["entries"][0]["encoding"] = "rle"; },
        [](json& m) { m["entries"][0]["encoding"] = 3; },
        [](json& m) { m["entries"][0].erase("frames"); },
        [](json& m) { m["entries"][0]["frames"] = 32769; },
        [](json& m) { m["entries"][1]["shape"] = 0; },
        [](json& m) { m["entries"][1]["shape"] = 65535; },
    };
    put_changed_manifests(out, changes);
}

// The changes to the frames, their paths, how they agree with the entries, and the damaged
// list, after field_change_seeds.
void frame_change_seeds(Writer& out) {
    using nlohmann::json;
    const Change changes[] = {
        [](json& m) { m.erase("frames"); },
        [](json& m) { m["frames"] = "all"; },
        [](json& m) { m["frames"][2] = json::array(); },
        [](json& m) { m["frames"][0].erase("hot_y"); },
        [](json& m) { m["frames"][0]["hot_x"] = 32768; },
        [](json& m) { m["frames"][0]["width"] = -1; },
        [](json& m) { m["frames"][0]["frame"] = 32768; },
        [](json& m) { m["frames"][0]["file"] = 12; },
        [](json& m) { m["frames"][0]["mask"] = false; },
        [](json& m) { m["frames"][0]["transparent_index"] = 256; },
        [](json& m) { m["frames"][0]["transparent_index"] = "0"; },
        [](json& m) { m["frames"][0]["file"] = "/etc/f0.png"; },
        [](json& m) { m["frames"][0]["file"] = "s0/../../f0.png"; },
        [](json& m) { m["frames"][0]["file"] = "s0//f0.png"; },
        [](json& m) { m["frames"][0]["file"] = "./f0.png"; },
        [](json& m) { m["frames"][0]["file"] = "s0/"; },
        [](json& m) { m["frames"][0]["mask"] = std::string("m\0.png", 6); },
        [](json& m) { m["frames"][0]["mask"] = ".."; },
        [](json& m) { m["frames"][0]["file"] = ""; },
        [](json& m) { m["frames"][1]["width"] = 4; },
        [](json& m) { m["frames"][2]["shape"] = 0, m["frames"][2]["frame"] = 1; },
        [](json& m) { m["entry_count"] = 2; },
        [](json& m) { m["entry_count"] = 1, m.erase("entries"); },
        [](json& m) { m["frames"][2]["shape"] = 1; },
        [](json& m) { m["frames"][1]["frame"] = 2; },
        [](json& m) { m["frames"][2]["width"] = 4; },
        [](json& m) { m["frames"][2]["height"] = 16; },
        [](json& m) {
            m["damaged"] = {{"shape", 1}};
        },
        [](json& m) { m["damaged"][1] = 1; },
        [](json& m) { m["damaged"][0]["frame"] = -1; },
        [](json& m) { m["damaged"][1].erase("shape"); },
    };
    put_changed_manifests(out, changes);
}

// Text that is no manifest: not JSON, cut short, an array, a string; and the good one read
// as the start of a text longer than a manifest may be.
void non_manifest_seeds(Writer& out) {
    const std::string good = good_manifest().dump(2);
    for (const std::string& text :
         {std::string("{\"frames\": [}"), good.substr(0, good.size() / 2), std::string("[1, 2]"),
          std::string("\"manifest\""), std::string()}) {
        out.put(pack_manifest_input(0, text));
    }
    out.put(pack_manifest_input(PACK_TOO_LONG, good));
}

// Arrays nested levels deep around an empty one.
nlohmann::json nested_arrays(int levels) {
    nlohmann::json value = nlohmann::json::array();
    for (int i = 1; i < levels; ++i) {
        value = nlohmann::json::array({value});
    }
    return value;
}

// Manifests of a hostile hand: names with terminal controls in them (accepted, or refused with
// the name in the message), nesting up to the limit and one level past it (in a field pack
// doesn't read, so that only the depth decides), brackets and an escaped quote inside a
// string, and bytes after a NUL.
void pack_hostile_seeds(Writer& out) {
    using nlohmann::json;
    const Change changes[] = {
        [](json& m) {
            m["frames"][0]["file"] = "\x1b]0;PWNED\x07\x1b]52;c;cHduZWQ=\x07\x1b[2J.png";
        },
        [](json& m) {
            m["frames"][2]["file"] = "t\xc2\x9b"
                                     "2J\x7f\t.png";
        },
        [](json& m) { m["frames"][0]["mask"] = "\x1b[2J/../m.png"; },
        [](json& m) { m["frames"][0]["file"] = "/\x1b]0;x\x07.png"; },
        [](json& m) { m["archive"] = nested_arrays(MAX_MANIFEST_DEPTH - 1); },
        [](json& m) { m["archive"] = nested_arrays(MAX_MANIFEST_DEPTH); },
        [](json& m) { m["archive"] = "\\\"" + std::string(40, '[') + "{"; },
    };
    put_changed_manifests(out, changes);
    const std::string good = good_manifest().dump();
    out.put(pack_manifest_input(0, good + std::string(1, '\0') + "garbage"));
    out.put(pack_manifest_input(0, std::string(4096, '[')));
    out.put(pack_manifest_input(0, std::string(MAX_MANIFEST_DEPTH + 1, '[') +
                                       std::string(MAX_MANIFEST_DEPTH + 1, ']')));
}

} // namespace

// Every pack_input seed, in the order the corpus numbers them: the manifests, the PNG files,
// then the hostile manifests.
void pack_input_seeds(Writer& out) {
    field_change_seeds(out);
    frame_change_seeds(out);
    non_manifest_seeds(out);
    colour_type_seeds(out);
    palette_boundary_seeds(out);
    damaged_png_seeds(out);
    pack_hostile_seeds(out);
}

} // namespace fuzz_seeds
