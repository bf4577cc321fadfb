/*
 * Turns palettes into archive entries, one byte per component for main palettes and two for intro
 * palettes, and wraps lists of them with flx_build. Entry order is palette order, and components
 * are copied without a range check, so keeping them within 0 to 63 is up to the caller.
 */
#include "writer/palette_writer.h"

#include "writer/flx_writer.h"

std::vector<std::uint8_t> encode_main_palette(const Palette& palette) {
    std::vector<std::uint8_t> out;
    out.reserve(MAIN_PALETTE_SIZE);
    for (const Rgb6& colour : palette) {
        out.push_back(colour.r);
        out.push_back(colour.g);
        out.push_back(colour.b);
    }
    return out;
}

std::vector<std::uint8_t> encode_intro_palette(const Palette& palette,
                                               const std::vector<std::uint8_t>& high_bytes) {
    std::vector<std::uint8_t> out;
    out.reserve(INTRO_PALETTE_SIZE);
    // Counts components, not colours, so the high byte pattern runs on across colour borders: with
    // five high bytes, colour 1 holds components 3, 4 and 5 and gets high bytes 3, 4 and 0.
    std::size_t i = 0;
    for (const Rgb6& colour : palette) {
        for (const std::uint8_t component : {colour.r, colour.g, colour.b}) {
            // The empty case must be tested first, as the remainder by a size of 0 is undefined.
            const std::uint8_t high = high_bytes.empty() ? 0 : high_bytes[i % high_bytes.size()];
            out.push_back(component);
            out.push_back(high);
            ++i;
        }
    }
    return out;
}

std::vector<std::uint8_t> palettes_flx(const std::vector<Palette>& palettes) {
    std::vector<std::vector<std::uint8_t>> entries;
    entries.reserve(palettes.size());
    for (const Palette& palette : palettes) {
        entries.push_back(encode_main_palette(palette));
    }
    return flx_build(entries, "morvel palettes");
}

std::vector<std::uint8_t> intro_flx(const std::vector<Palette>& palettes,
                                    const std::vector<std::uint8_t>& high_bytes) {
    std::vector<std::vector<std::uint8_t>> entries;
    entries.reserve(palettes.size());
    for (const Palette& palette : palettes) {
        // The pattern starts again at its first byte for each palette, because the component count
        // is local to encode_intro_palette.
        entries.push_back(encode_intro_palette(palette, high_bytes));
    }
    return flx_build(entries, "morvel intro palettes");
}
