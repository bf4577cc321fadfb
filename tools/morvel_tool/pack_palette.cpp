/*
 * Settles which palette pictures are matched to, and words the report on the colours that had to
 * be replaced. choose_palette takes the first source present; a named source that fails ends in an
 * error instead of falling through to the next, while the grey ramp and the default can't fail.
 * substitution_lines works apart from it, from a MatchedPicture alone.
 */
#include "tools/morvel_tool/pack_palette.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "tools/morvel_tool/manifest_paths.h"

namespace packing {

bool choose_palette(PackContext& ctx, std::string& error) {
    if (ctx.options.palette) {
        return load_tool_palette(*ctx.options.palette, ctx.palette, error);
    }
    if (ctx.manifest.palette) {
        // A copy, because the resolved path goes into choice.file and the manifest's own entry has
        // to stay as read.
        PaletteChoice choice = *ctx.manifest.palette;
        std::vector<std::string> tried;
        if (!resolve_manifest_path(choice.file, ctx.options.dir, ctx.manifest.paths_from_manifest,
                                   choice.file, tried)) {
            std::string places;
            for (const std::string& place : tried) {
                places += (places.empty() ? "" : ", ") + shown_name(place);
            }
            error = fmt::format("{}/manifest.json: palette.file \"{}\": no such file (looked for "
                                "{}); give --palette or --intro",
                                shown_name(ctx.options.dir), shown_name(choice.file), places);
            return false;
        }
        if (!load_tool_palette(choice, ctx.palette, error)) {
            error = fmt::format("the palette manifest.json names: {} (give --palette or --intro)",
                                error);
            return false;
        }
        return true;
    }
    if (ctx.manifest.grey_palette) {
        ctx.palette = grey_palette();
        return true;
    }
    std::string note;
    // The search starts beside the base archive when there is one, else beside the output: with a
    // base of old/a.flx, old/palettes.flx is tried first.
    ctx.palette = default_palette(ctx.options.base.value_or(ctx.options.out), note);
    report_default_palette(ctx.io, ctx.palette, note);
    return true;
}

namespace {

// A colour as #rrggbb.
std::string hex_colour(std::uint32_t rgb) {
    return fmt::format("#{:06x}", rgb);
}

} // namespace

std::string substitution_lines(const MatchedPicture& matched, bool all) {
    constexpr std::size_t SHOWN = 8;
    // The text opens with a colon to follow on from the caller's sentence; without substitutions
    // the colon is all that is returned.
    std::string lines = ":";
    // The tail is cut by position, so the list must come sorted with the most pixels first. With
    // 11 substitutions and all false, 8 are shown and the last line counts 3.
    const std::size_t shown =
        all ? matched.substitutions.size() : std::min(SHOWN, matched.substitutions.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const ColourSubstitution& s = matched.substitutions[i];
        // Three bytes a colour: index 5 starts at byte 15.
        const std::uint8_t* to = &matched.palette_rgb[3 * static_cast<std::size_t>(s.index)];
        lines += fmt::format(
            "\n  {} became colour {} ({}), distance {:.1f}: {} pixel{}", hex_colour(s.rgb), s.index,
            hex_colour((std::uint32_t{to[0]} << 16U) | (std::uint32_t{to[1]} << 8U) | to[2]),
            s.distance, s.pixels, s.pixels == 1 ? "" : "s");
    }
    if (shown < matched.substitutions.size()) {
        std::int64_t rest = 0;
        for (std::size_t i = shown; i < matched.substitutions.size(); ++i) {
            rest += matched.substitutions[i].pixels;
        }
        lines += fmt::format("\n  and {} other colours ({} pixels): --verbose lists them",
                             matched.substitutions.size() - shown, rest);
    }
    return lines;
}

} // namespace packing
