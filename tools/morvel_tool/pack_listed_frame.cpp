#include "tools/morvel_tool/pack_listed_frame.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include <fmt/format.h>

#include "tools/morvel_tool/pack_folder_files.h"
#include "tools/morvel_tool/pack_palette.h"

namespace packing {

// Tells of the pixels of a frame that no span covered, but that its picture now covers: a
// picture flattened onto a background in an editor. Counted against the base's frame of the
// same box, else against the number export wrote into the manifest.
void note_filled_holes(PackContext& ctx, const ManifestFrame& listed, const UprightFrame& frame,
                       const UprightFrame* old) {
    if (frame.covered.empty()) {
        return;
    }
    std::int64_t filled = 0;
    if (old != nullptr && old->covered.size() == frame.covered.size() &&
        old->width == frame.width) {
        for (std::size_t i = 0; i < frame.covered.size(); ++i) {
            filled += frame.covered[i] != 0 && old->covered[i] == 0 ? 1 : 0;
        }
    } else if (listed.uncovered > 0) {
        const auto now = std::count(frame.covered.begin(), frame.covered.end(), 0);
        filled = std::max<std::int64_t>(0, listed.uncovered - now);
    }
    if (filled > 0) {
        ctx.notes.push_back(fmt::format("shape {} frame {} ({}): {} uncovered pixel{} now "
                                        "covered (a picture flattened onto a background?)",
                                        listed.shape, listed.frame, shown_name(listed.file), filled,
                                        filled == 1 ? " is" : "s are"));
    }
}

namespace {

// A frame the manifest lists, read from its PNG (and mask), matched to the palette and turned
// upright.
bool listed_frame(PackContext& ctx, const ManifestFrame& listed, UprightFrame& out,
                  std::string& error) {
    out = UprightFrame{};
    const bool turned = ctx.manifest.transposed;
    out.width = turned ? listed.height : listed.width;
    out.height = turned ? listed.width : listed.height;
    out.hot_x = turned ? listed.hot_y : listed.hot_x;
    out.hot_y = turned ? listed.hot_x : listed.hot_y;
    if (listed.file.empty()) {
        return true;
    }
    PngPicture picture;
    if (!read_picture(ctx, listed, false, picture, error)) {
        return false;
    }
    MatchedPicture matched =
        match_picture(picture, *ctx.matcher, ctx.palette.rgb, listed.transparent_index);
    if (!listed.mask.empty()) {
        PngPicture mask;
        if (!read_picture(ctx, listed, true, mask, error)) {
            return false;
        }
        if (!apply_mask(mask, matched)) {
            error = fmt::format("{}/{}: the mask is {}x{}, but its frame is {}x{}", ctx.options.dir,
                                listed.mask, mask.width, mask.height, listed.width, listed.height);
            return false;
        }
    }
    if (matched.faded > 0) {
        ctx.notes.push_back(fmt::format("shape {} frame {} ({}): {} pixel{} of alpha below one "
                                        "half made wholly transparent",
                                        listed.shape, listed.frame, shown_name(listed.file),
                                        matched.faded, matched.faded == 1 ? "" : "s"));
    }
    if (matched.approximated > 0) {
        const std::string what =
            fmt::format("shape {} frame {} ({}): {} pixel{} given the "
                        "nearest palette colour",
                        listed.shape, listed.frame, shown_name(listed.file), matched.approximated,
                        matched.approximated == 1 ? "" : "s");
        if (ctx.options.strict) {
            error = what + " (--strict)";
            return false;
        }
        ctx.notes.push_back(what + substitution_lines(matched, ctx.options.verbose));
    }
    if (!turned) {
        out.pixels = std::move(matched.pixels);
        out.covered = std::move(matched.covered);
        return true;
    }
    // Transposed back: the upright pixel (x, y) is the image's (y, x).
    const std::size_t n = matched.pixels.size();
    out.pixels.resize(n);
    out.covered.resize(n);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const std::size_t from = static_cast<std::size_t>(x) * listed.width + y;
            const std::size_t to = static_cast<std::size_t>(y) * out.width + x;
            out.pixels[to] = matched.pixels[from];
            out.covered[to] = matched.covered[from];
        }
    }
    return true;
}

} // namespace

// listed_frame, with running out of memory told as an error naming the file.
bool listed_frame_in_memory(PackContext& ctx, const ManifestFrame& listed, UprightFrame& out,
                            std::string& error) {
    try {
        return listed_frame(ctx, listed, out, error);
    } catch (const std::bad_alloc&) {
        out = UprightFrame{};
        error = fmt::format("{}/{}: not enough memory for its {}x{} pixels", ctx.options.dir,
                            listed.file, listed.width, listed.height);
        return false;
    }
}

} // namespace packing
