// pack's readers of untrusted input: the first byte chooses what the rest is (fuzz_inputs.h), a
// manifest.json (parse_manifest; or the start of a text longer than a manifest may be) or a
// PNG file (decode_png_picture, then matched to a palette with and without a mask of itself;
// its chunks' CRCs, and a stored stream's checksum, mended first when asked).
// Whatever they accept must be consistent: every field in its range, entries and frames
// sorted and unique, frames inside their entries, paths inside the folder; pictures as large
// as they say, every palette index inside the palette. What they refuse leaves a message
// naming the file and nothing of the input. A text nested deeper than a manifest may be, or
// holding a NUL byte, is refused, whatever else it holds. Every message and every name
// accepted, once made printable, holds no control character and is well-formed UTF-8.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <zlib.h>

#include "formats/shape.h"
#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "text/printable.h"
#include "tools/morvel_tool/colour_match.h"
#include "tools/morvel_tool/manifest_read.h"
#include "tools/morvel_tool/png_read.h"

namespace {

// Room for a text one byte longer than a manifest may be: static, so that no allocation of
// that size is made (the fuzzer's limit), and only the input's bytes at its start are touched.
char long_text[MAX_MANIFEST_BYTES + 1];

// What printable makes of text: every byte printable ASCII or part of a well-formed UTF-8
// sequence (which the JSON library checks) of a code point outside the C1 controls; left as it
// is by a second pass; text itself when text held nothing to escape.
void check_printable(std::string_view text) {
    const std::string shown = printable(text);
    FUZZ_CHECK(printable(shown) == shown);
    bool well_formed = true;
    try {
        static_cast<void>(nlohmann::json(std::string(shown)).dump());
    } catch (const nlohmann::json::type_error&) {
        well_formed = false;
    }
    FUZZ_CHECK(well_formed);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto c = static_cast<unsigned char>(shown[i]);
        FUZZ_CHECK(c >= 0x20 && c != 0x7F);
        // U+0080 to U+009F are the two bytes 0xC2 0x80 to 0xC2 0x9F.
        FUZZ_CHECK(c != 0xC2 || i + 1 >= shown.size() ||
                   static_cast<unsigned char>(shown[i + 1]) >= 0xA0);
    }
    bool plain = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        plain = plain && c >= 0x20 && c < 0x7F;
    }
    FUZZ_CHECK(!plain || shown == text);
}

// How deep the arrays and objects of the JSON text's valid start nest (the JSON library's own
// count, up to where it finds the text no longer JSON).
int nesting_depth(std::string_view text) {
    int deepest = 0;
    const nlohmann::json discarded = nlohmann::json::parse(
        text.begin(), text.end(),
        [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& /*value*/) {
            if (event == nlohmann::json::parse_event_t::object_start ||
                event == nlohmann::json::parse_event_t::array_start) {
                deepest = std::max(deepest, depth + 1);
            }
            return false; // nothing is kept
        },
        false);
    return deepest;
}

// A manifest refused: the message names the file, then the field at fault (a top-level
// field, or the array an item or a frame belongs to), or says that the text is no JSON object
// or too long.
void check_refused(const std::string& error) {
    const std::string_view prefix = "manifest.json: ";
    FUZZ_CHECK(error.rfind(prefix, 0) == 0);
    const std::string_view why = std::string_view(error).substr(prefix.size());
    bool named = false;
    for (const std::string_view start :
         {"rotated ", "opaque ", "entry_count ", "archive_layout ", "others_layout ", "palette ",
          "palette.", "entries ", "entries[", "entries: ", "frames ", "frames[",
          "frames: ", "damaged ", "damaged[", "not JSON", "not a JSON object", "nested more than ",
          "more than "}) {
        named = named || why.rfind(start, 0) == 0;
    }
    const bool too_long = why.find(" bytes, more than a manifest may have") != std::string::npos;
    FUZZ_CHECK(named || too_long);
}

// The entries as accepted: sorted, each shape once and in range, below entry_count.
void check_entries(const PackManifest& manifest) {
    FUZZ_CHECK(manifest.has_entries || manifest.entries.empty());
    for (std::size_t i = 0; i < manifest.entries.size(); ++i) {
        const ManifestEntry& entry = manifest.entries[i];
        FUZZ_CHECK(entry.shape >= 0 && entry.shape < MAX_PACK_ENTRIES);
        FUZZ_CHECK(entry.frames >= 0 && entry.frames <= MAX_FRAMES);
        FUZZ_CHECK(i == 0 || manifest.entries[i - 1].shape < entry.shape);
        FUZZ_CHECK(!manifest.entry_count || entry.shape < *manifest.entry_count);
    }
}

// A frame's own fields in their ranges, and inside the entry that lists it.
void check_frame_fields(const PackManifest& manifest, const ManifestFrame& frame) {
    FUZZ_CHECK(frame.shape >= 0 && frame.shape < MAX_PACK_ENTRIES);
    FUZZ_CHECK(frame.frame >= 0 && frame.frame < MAX_FRAMES);
    FUZZ_CHECK(frame.width <= 32767 && frame.height <= 32767);
    FUZZ_CHECK(frame.hot_x >= -32768 && frame.hot_x <= 32767);
    FUZZ_CHECK(frame.hot_y >= -32768 && frame.hot_y <= 32767);
    // A box with pixels has a file to take them from.
    FUZZ_CHECK(!frame.file.empty() || frame.width == 0 || frame.height == 0);
    if (!manifest.has_entries) {
        return;
    }
    const auto entry = std::find_if(manifest.entries.begin(), manifest.entries.end(),
                                    [&](const ManifestEntry& e) { return e.shape == frame.shape; });
    FUZZ_CHECK(entry != manifest.entries.end());
    FUZZ_CHECK(frame.frame < entry->frames);
    FUZZ_CHECK(entry->encoding != ManifestEncoding::tile ||
               (frame.width == 8 && frame.height == 8));
}

void check_manifest(const std::uint8_t* data, std::size_t size, bool too_long) {
    PackManifest manifest;
    std::string error;
    if (too_long) {
        const std::size_t n = std::min(size, MAX_MANIFEST_BYTES);
        std::memcpy(long_text, data, n);
        const std::string_view text(long_text, sizeof long_text);
        FUZZ_CHECK(!parse_manifest(text, "manifest.json", manifest, error));
        check_refused(error);
        FUZZ_CHECK(error.find(std::to_string(sizeof long_text)) != std::string::npos);
        return;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool too_deep = nesting_depth(text) > MAX_MANIFEST_DEPTH;
    const bool nul = text.find('\0') != std::string_view::npos;
    if (!parse_manifest(text, "manifest.json", manifest, error)) {
        check_refused(error);
        check_printable(error);
        return;
    }
    FUZZ_CHECK(!too_deep && !nul);
    FUZZ_CHECK(!manifest.entry_count ||
               (*manifest.entry_count >= 0 && *manifest.entry_count <= MAX_PACK_ENTRIES));
    FUZZ_CHECK(!manifest.palette ||
               (manifest.palette->index >= 0 && manifest.palette->index <= 32767));
    check_entries(manifest);
    for (const auto& [shape, frame] : manifest.damaged_frames) {
        FUZZ_CHECK(shape >= 0 && shape < MAX_PACK_ENTRIES && frame >= 0 && frame < MAX_FRAMES);
    }
    for (std::size_t i = 0; i < manifest.frames.size(); ++i) {
        const ManifestFrame& frame = manifest.frames[i];
        FUZZ_CHECK(frame.file.empty() || safe_relative_path(frame.file));
        check_printable(frame.file);
        FUZZ_CHECK(frame.mask.empty() || safe_relative_path(frame.mask));
        FUZZ_CHECK(frame.width >= 0 && frame.height >= 0);
        FUZZ_CHECK(frame.transparent_index >= -1 && frame.transparent_index <= 255);
        check_frame_fields(manifest, frame);
        if (i > 0) {
            const ManifestFrame& before = manifest.frames[i - 1];
            FUZZ_CHECK(std::pair(before.shape, before.frame) < std::pair(frame.shape, frame.frame));
        }
        if (manifest.entry_count) {
            FUZZ_CHECK(frame.shape < *manifest.entry_count);
        }
    }
}

void check_png(const std::uint8_t* data, std::size_t size, int transparent_index) {
    PngPicture picture;
    std::string error;
    if (!decode_png_picture(data, size, picture, error)) {
        FUZZ_CHECK(!error.empty());
        check_printable(error);
        // Nothing of a refused picture is kept.
        FUZZ_CHECK(picture.width == 0 && picture.height == 0 && !picture.indexed);
        FUZZ_CHECK(picture.palette.empty() && picture.alpha.empty() && picture.indices.empty() &&
                   picture.rgba.empty());
        return;
    }
    FUZZ_CHECK(picture.width > 0 && picture.width <= MAX_PNG_SIDE);
    FUZZ_CHECK(picture.height > 0 && picture.height <= MAX_PNG_SIDE);
    const std::size_t n = static_cast<std::size_t>(picture.width) * picture.height;
    if (picture.indexed) {
        FUZZ_CHECK(picture.indices.size() == n);
        FUZZ_CHECK(picture.palette.size() == 3 * picture.alpha.size());
        FUZZ_CHECK(!picture.alpha.empty() && picture.alpha.size() <= 256);
        for (const std::uint8_t k : picture.indices) {
            FUZZ_CHECK(k < picture.alpha.size());
        }
    } else {
        FUZZ_CHECK(picture.rgba.size() == 4 * n);
    }
    // Matching is linear in the pixels: done for pictures that stay inside the time limit.
    if (n > 1U << 20U) {
        return;
    }
    std::uint8_t rgb[768];
    for (int i = 0; i < 768; ++i) {
        rgb[i] = static_cast<std::uint8_t>(i * 7);
    }
    PaletteMatcher matcher(rgb);
    MatchedPicture matched = match_picture(picture, matcher, rgb, transparent_index);
    FUZZ_CHECK(matched.pixels.size() == n && matched.covered.size() == n);
    FUZZ_CHECK(matched.approximated >= 0 && static_cast<std::size_t>(matched.approximated) <= n);
    FUZZ_CHECK(apply_mask(picture, matched));
}

} // namespace

// An IDAT chunk holding a whole zlib stream of stored blocks (as the seeds are written): its
// Adler-32 written anew over the blocks' bytes, so that a changed pixel byte reaches the
// reader. Any other stream is left as it is.
void mend_stored_adler(std::uint8_t* z, std::size_t size) {
    std::size_t at = 2;
    uLong adler = adler32(0, nullptr, 0);
    while (at + 5 <= size && (z[at] & 0x06U) == 0) {
        const bool last = (z[at] & 1U) != 0;
        const std::size_t length = z[at + 1] | (std::size_t{z[at + 2]} << 8U);
        if (length > size - at - 5) {
            return;
        }
        adler = adler32(adler, z + at + 5, static_cast<uInt>(length));
        at += 5 + length;
        if (last) {
            if (size - at >= 4) {
                for (std::size_t i = 0; i < 4; ++i) {
                    z[at + i] = static_cast<std::uint8_t>(adler >> (24U - 8U * i));
                }
            }
            return;
        }
    }
}

// Writes the CRC of every whole chunk of a PNG file anew (chunks from byte 8: length, type,
// data, CRC; a chunk cut short by the end of the file is left as it is), an IDAT's stored
// stream's checksum first.
void mend_crcs(std::vector<std::uint8_t>& png) {
    std::size_t at = 8;
    while (png.size() >= 12 && at <= png.size() - 12) {
        const std::size_t length = (std::size_t{png[at]} << 24U) |
                                   (std::size_t{png[at + 1]} << 16U) |
                                   (std::size_t{png[at + 2]} << 8U) | png[at + 3];
        if (length > png.size() - 12 - at) {
            return;
        }
        if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0) {
            mend_stored_adler(png.data() + at + 8, length);
        }
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, png.data() + at + 4, static_cast<uInt>(4 + length)));
        for (std::size_t i = 0; i < 4; ++i) {
            png[at + 8 + length + i] = static_cast<std::uint8_t>(crc >> (24U - 8U * i));
        }
        at += 12 + length;
    }
}

int fuzz_pack_input(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    if ((data[0] & fuzz_input::PACK_PNG) == 0) {
        check_manifest(data + 1, size - 1, (data[0] & fuzz_input::PACK_TOO_LONG) != 0);
    } else {
        const int transparent_index = static_cast<int>((data[0] & 0x7FU) >> 1U) - 1;
        if ((data[0] & fuzz_input::PACK_MEND_CRC) != 0) {
            std::vector<std::uint8_t> png(data + 1, data + size);
            mend_crcs(png);
            check_png(png.data(), png.size(), transparent_index);
        } else {
            check_png(data + 1, size - 1, transparent_index);
        }
    }
    return 0;
}
