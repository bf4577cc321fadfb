// pack's readers of untrusted input: the first byte chooses what the rest is, a manifest.json
// (parse_manifest) or a PNG file (decode_png_picture, then matched to a palette with and
// without a mask of itself). Whatever they accept must be consistent: frames sorted, unique
// and inside their entries, paths inside the folder; pictures as large as they say, every
// palette index inside the palette.
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "tools/morvel_tool/colour_match.h"
#include "tools/morvel_tool/manifest_read.h"
#include "tools/morvel_tool/png_read.h"

namespace {

void check_manifest(const std::uint8_t* data, std::size_t size) {
    PackManifest manifest;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!parse_manifest(text, "manifest.json", manifest, error)) {
        FUZZ_CHECK(error.rfind("manifest.json: ", 0) == 0);
        return;
    }
    for (std::size_t i = 0; i < manifest.frames.size(); ++i) {
        const ManifestFrame& frame = manifest.frames[i];
        FUZZ_CHECK(frame.file.empty() || safe_relative_path(frame.file));
        FUZZ_CHECK(frame.mask.empty() || safe_relative_path(frame.mask));
        FUZZ_CHECK(frame.width >= 0 && frame.height >= 0);
        FUZZ_CHECK(frame.transparent_index >= -1 && frame.transparent_index <= 255);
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
        return;
    }
    FUZZ_CHECK(picture.width > 0 && picture.width <= MAX_PNG_SIDE);
    FUZZ_CHECK(picture.height > 0 && picture.height <= MAX_PNG_SIDE);
    const std::size_t n = static_cast<std::size_t>(picture.width) * picture.height;
    if (picture.indexed) {
        FUZZ_CHECK(picture.indices.size() == n);
        FUZZ_CHECK(picture.palette.size() == 3 * picture.alpha.size());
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

int fuzz_pack_input(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    if ((data[0] & 1U) == 0) {
        check_manifest(data + 1, size - 1);
    } else {
        check_png(data + 1, size - 1, (data[0] >> 1U) - 1);
    }
    return 0;
}
