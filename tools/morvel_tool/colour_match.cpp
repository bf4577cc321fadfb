/*
 * Converts pictures to palette indices with a coverage flag for each pixel. match_picture first
 * asks same_palette whether the indices can be copied unchanged; otherwise it sends each pixel
 * through PaletteMatcher::index_of and tallies the colours that had to be replaced. The matcher
 * keeps the palette in CIELAB and remembers its answers, so one matcher can serve several pictures
 * with the same target. apply_mask works on a finished MatchedPicture and replaces its coverage,
 * leaving the indices alone.
 */
#include "tools/morvel_tool/colour_match.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The lowest alpha that still covers: 128 is covered, 127 is not.
constexpr std::uint8_t HALF_ALPHA = 128;

// Undoes the sRGB transfer curve, giving light intensity from 0 to 1. The darkest values lie on a
// straight piece: 10 / 255 = 0.039 takes it, 11 / 255 = 0.043 the power curve.
float linear(std::uint8_t c) {
    const float v = static_cast<float>(c) / 255.0F;
    return v <= 0.04045F ? v / 12.92F : std::pow((v + 0.055F) / 1.055F, 2.4F);
}

// Cube root, with a straight line near black where the root is too steep. The two meet at t =
// (6/29)^3, about 0.0089, where both give 6/29. For t = 0 the line gives 4/29, which makes the
// lightness 116 * 4/29 - 16 = 0.
float lab_f(float t) {
    constexpr float delta = 6.0F / 29.0F;
    return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0F / 29.0F;
}

// sRGB to CIELAB under D65.
void to_lab(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8, float* lab) {
    const float r = linear(r8);
    const float g = linear(g8);
    const float b = linear(b8);
    // Dividing by the D65 white point makes x, y and z all about 1 for white, which comes out as
    // lightness 100 with a and b near 0.
    const float x = (0.4124F * r + 0.3576F * g + 0.1805F * b) / 0.95047F;
    const float y = 0.2126F * r + 0.7152F * g + 0.0722F * b;
    const float z = (0.0193F * r + 0.1192F * g + 0.9505F * b) / 1.08883F;
    const float fx = lab_f(x);
    const float fy = lab_f(y);
    const float fz = lab_f(z);
    lab[0] = 116 * fy - 16;
    lab[1] = 500 * (fx - fy);
    lab[2] = 200 * (fy - fz);
}

// The indexed picture's palette holds the target's colours at the same indices.
bool same_palette(const PngPicture& picture, const std::uint8_t* target_rgb) {
    // A palette of fewer than 256 colours matches when it equals the start of the target. The
    // limit of 768 bytes (256 * 3) keeps memcmp inside the target.
    return picture.indexed && !picture.palette.empty() && picture.palette.size() <= 768 &&
           std::memcmp(picture.palette.data(), target_rgb, picture.palette.size()) == 0;
}

} // namespace

// Only the pointer is kept, so the 768 bytes must outlive the matcher and stay unchanged, or lab_
// and cache_ would no longer agree with them.
PaletteMatcher::PaletteMatcher(const std::uint8_t* rgb) : rgb_(rgb) {
    for (int i = 0; i < 256; ++i) {
        to_lab(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], lab_[i]);
    }
}

std::uint8_t PaletteMatcher::index_of(std::uint8_t r, std::uint8_t g, std::uint8_t b, bool& exact,
                                      float& distance) {
    const std::uint32_t key =
        (static_cast<std::uint32_t>(r) << 16U) | (static_cast<std::uint32_t>(g) << 8U) | b;
    if (const auto it = cache_.find(key); it != cache_.end()) {
        exact = it->second.exact;
        distance = it->second.distance;
        return it->second.index;
    }
    int best = -1;
    // Stops at the first hit, so of duplicate colours the lowest index wins.
    for (int i = 0; i < 256 && best < 0; ++i) {
        if (rgb_[3 * i] == r && rgb_[3 * i + 1] == g && rgb_[3 * i + 2] == b) {
            best = i;
        }
    }
    exact = best >= 0;
    float nearest = 0;
    if (!exact) {
        float lab[3];
        to_lab(r, g, b, lab);
        nearest = std::numeric_limits<float>::max();
        for (int i = 0; i < 256; ++i) {
            const float dl = lab[0] - lab_[i][0];
            const float da = lab[1] - lab_[i][1];
            const float db = lab[2] - lab_[i][2];
            const float d = dl * dl + da * da + db * db;
            // Squared distances order the same way, so the root is taken once at the end. The
            // strict comparison keeps the lowest index on a tie.
            if (d < nearest) {
                nearest = d;
                best = i;
            }
        }
    }
    distance = std::sqrt(nearest);
    cache_[key] = Match{static_cast<std::uint8_t>(best), exact, distance};
    return static_cast<std::uint8_t>(best);
}

// matcher must have been built from the same colours as target_rgb: one path compares with
// target_rgb, the other takes its indices from matcher. The result keeps the target_rgb pointer,
// so the palette must outlive it.
MatchedPicture match_picture(const PngPicture& picture, PaletteMatcher& matcher,
                             const std::uint8_t* target_rgb, int transparent_index) {
    MatchedPicture out;
    out.width = picture.width;
    out.height = picture.height;
    const std::size_t n = static_cast<std::size_t>(picture.width) * picture.height;
    out.pixels.assign(n, 0);
    out.covered.assign(n, 1);
    out.palette_rgb = target_rgb;
    out.kept_indices = same_palette(picture, target_rgb);
    if (out.kept_indices) {
        // Indices as they are; coverage by a table of the palette entries.
        std::uint8_t hole[256] = {};
        // Entries beyond the alpha list stay 0 in both tables and so count as covered. The
        // transparent index is a hole whatever its alpha.
        for (std::size_t k = 0; k < picture.alpha.size(); ++k) {
            hole[k] =
                (static_cast<int>(k) == transparent_index || picture.alpha[k] < HALF_ALPHA) ? 1 : 0;
        }
        std::uint8_t faded[256] = {};
        for (std::size_t k = 0; k < picture.alpha.size(); ++k) {
            // Alpha 1 to 127 is faded. Alpha 0 is plainly a hole, and the transparent index was
            // left out on purpose, so neither is counted.
            faded[k] = static_cast<int>(k) != transparent_index && picture.alpha[k] > 0 &&
                               picture.alpha[k] < HALF_ALPHA
                           ? 1
                           : 0;
        }
        out.pixels = picture.indices;
        for (std::size_t i = 0; i < n; ++i) {
            out.covered[i] = hole[picture.indices[i]] != 0 ? 0 : 1;
            out.faded += faded[picture.indices[i]];
        }
        return out;
    }
    std::unordered_map<std::uint32_t, std::size_t> substituted; // colour -> its substitution
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t r = 0;
        std::uint8_t g = 0;
        std::uint8_t b = 0;
        std::uint8_t a = 0;
        if (picture.indexed) {
            const std::uint8_t k = picture.indices[i];
            a = picture.alpha[k];
            r = picture.palette[3 * k];
            g = picture.palette[3 * k + 1];
            b = picture.palette[3 * k + 2];
        } else {
            r = picture.rgba[4 * i];
            g = picture.rgba[4 * i + 1];
            b = picture.rgba[4 * i + 2];
            a = picture.rgba[4 * i + 3];
        }
        bool exact = false;
        float distance = 0;
        // Uncovered pixels get an index too, but don't count as approximated below.
        out.pixels[i] = matcher.index_of(r, g, b, exact, distance);
        out.covered[i] = a < HALF_ALPHA ? 0 : 1;
        out.faded += a > 0 && a < HALF_ALPHA ? 1 : 0;
        if (!exact && out.covered[i] != 0) {
            ++out.approximated;
            const std::uint32_t rgb =
                (static_cast<std::uint32_t>(r) << 16U) | (static_cast<std::uint32_t>(g) << 8U) | b;
            // The map holds positions in out.substitutions: a new colour gets the present size,
            // which is where push_back then puts it. Positions survive the vector's growth, where
            // pointers might not.
            const auto [it, added] = substituted.try_emplace(rgb, out.substitutions.size());
            if (added) {
                out.substitutions.push_back({rgb, out.pixels[i], distance, 0});
            }
            ++out.substitutions[it->second].pixels;
        }
    }
    // Sorting must wait until the loop is over, since it makes the positions in the map wrong.
    // Equal counts are ordered by colour, so the result doesn't depend on the sort.
    std::sort(out.substitutions.begin(), out.substitutions.end(),
              [](const ColourSubstitution& a, const ColourSubstitution& b) {
                  return a.pixels != b.pixels ? a.pixels > b.pixels : a.rgb < b.rgb;
              });
    return out;
}

bool apply_mask(const PngPicture& mask, MatchedPicture& matched) {
    // Checked before anything is changed, so on false the matched picture is as it was.
    if (mask.width != matched.width || mask.height != matched.height) {
        return false;
    }
    const std::size_t n = matched.covered.size();
    matched.faded = 0;
    for (std::size_t i = 0; i < n; ++i) {
        int sum = 0;
        int a = 0;
        if (mask.indexed) {
            const std::uint8_t k = mask.indices[i];
            sum = mask.palette[3 * k] + mask.palette[3 * k + 1] + mask.palette[3 * k + 2];
            a = mask.alpha[k];
        } else {
            sum = mask.rgba[4 * i] + mask.rgba[4 * i + 1] + mask.rgba[4 * i + 2];
            a = mask.rgba[4 * i + 3];
        }
        // The sum is compared with 384 to avoid dividing: 128, 128, 128 just covers, while 255,
        // 128, 0 adds up to 383 and doesn't.
        matched.covered[i] = (sum >= 3 * 128 && a >= HALF_ALPHA) ? 1 : 0;
    }
    return true;
}
