#include "tools/morvel_tool/pack_entry_build.h"

#include <algorithm>
#include <climits>

#include <fmt/format.h>

#include "tools/morvel_tool/pack_listed_frame.h"
#include "writer/shape_encoder.h"
#include "writer/span_optimizer.h"

namespace packing {

namespace {

// Whether v fits a signed 16-bit field.
bool fits_i16(long long v) {
    return v >= SHRT_MIN && v <= SHRT_MAX;
}

// A span-coded entry of these frames, each span encoded in the fewest bytes. Returns false
// with a message for a box or hot spot beyond the 16-bit extents of a frame, or an entry that
// would pass 2 GB.
bool encode_span_entry(const std::vector<UprightFrame>& frames, std::int64_t k, Bytes& out,
                       std::string& error) {
    std::vector<Bytes> encoded;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const UprightFrame& u = frames[f];
        if (!fits_i16(u.hot_x) || !fits_i16(u.hot_y) || !fits_i16(u.width - u.hot_x) ||
            !fits_i16(u.height - u.hot_y) || !fits_i16(-static_cast<long long>(u.hot_x)) ||
            !fits_i16(-static_cast<long long>(u.hot_y))) {
            error = fmt::format("shape {} frame {}: a box of {}x{} with its hot spot at ({}, {}) "
                                "is too wide or high for the 16-bit extents of a frame",
                                k, f, u.width, u.height, u.hot_x, u.hot_y);
            return false;
        }
        const Frame frame = frame_from_image(
            u.width, u.height, u.pixels.empty() ? nullptr : u.pixels.data(), u.hot_x, u.hot_y, -1,
            false, u.covered.empty() ? nullptr : u.covered.data());
        encoded.push_back(encode_frame_optimal(frame));
    }
    out = encode_span_shape_from(encoded);
    if (out.empty()) {
        error = fmt::format("shape {}: the entry would pass 2 GB", k);
        return false;
    }
    return true;
}

// A tile entry of these frames, one 8x8 tile each; transparent pixels keep their colour, told
// in ctx.notes. Returns false with a message for a frame of another size, or a first tile whose
// bytes would read as a span-coded entry.
bool encode_tile_entry(PackContext& ctx, const std::vector<UprightFrame>& frames, std::int64_t k,
                       Bytes& out, std::string& error) {
    std::vector<Tile> tiles;
    std::int64_t uncovered = 0;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const UprightFrame& u = frames[f];
        if (u.width != 8 || u.height != 8) {
            error = fmt::format("shape {} frame {}: a tile frame must be 8x8, not {}x{}", k, f,
                                u.width, u.height);
            return false;
        }
        Tile tile{};
        std::copy(u.pixels.begin(), u.pixels.end(), tile.begin());
        uncovered += std::count(u.covered.begin(), u.covered.end(), 0);
        tiles.push_back(tile);
    }
    if (uncovered > 0) {
        ctx.notes.push_back(fmt::format("shape {}: {} transparent pixel{} in its tiles keep their "
                                        "colour (tiles cover every pixel)",
                                        k, uncovered, uncovered == 1 ? "" : "s"));
    }
    out = encode_tile_shape(tiles);
    if (out.empty()) {
        error = fmt::format("shape {}: the first four bytes of tile 0 read as the entry's length, "
                            "so it would read as span-coded: change a pixel of its first row",
                            k);
        return false;
    }
    return true;
}

// What entry k of the output holds; frames lists what the manifest gives for it.
struct Planned {
    ManifestEncoding encoding = ManifestEncoding::span_coded;
    std::int64_t frames = 0;
};

// The encoding and frame count of a named entry: from the manifest's entries, else inferred
// from the base entry of the same index, else from the frames.
Planned plan_entry(PackContext& ctx, std::int64_t k,
                   const std::vector<const ManifestFrame*>& listed, const ManifestEntry* entry) {
    Planned plan;
    if (entry != nullptr) {
        plan.encoding = entry->encoding;
        plan.frames = entry->frames;
        return plan;
    }
    plan.frames = listed.empty() ? 0 : listed.back()->frame + 1;
    const EntryInfo* base = ctx.base != nullptr ? ctx.base->entry_at(k) : nullptr;
    if (base != nullptr && (base->kind == EntryKind::span_coded || base->kind == EntryKind::tile)) {
        plan.encoding =
            base->kind == EntryKind::tile ? ManifestEncoding::tile : ManifestEncoding::span_coded;
        plan.frames =
            std::max<std::int64_t>(plan.frames, static_cast<std::int64_t>(base->frames.size()));
        return plan;
    }
    const bool tiles = std::all_of(listed.begin(), listed.end(), [](const ManifestFrame* f) {
        return f->width == 8 && f->height == 8 && f->hot_x == 0 && f->hot_y == 0 &&
               f->transparent_index < 0 && f->mask.empty();
    });
    plan.encoding =
        tiles && !listed.empty() ? ManifestEncoding::tile : ManifestEncoding::span_coded;
    return plan;
}

} // namespace

// The bytes of a named entry k, built from its frames or, when none changed, the base's own.
bool build_entry(PackContext& ctx, std::int64_t k, const std::vector<const ManifestFrame*>& listed,
                 const ManifestEntry* entry, Bytes& out, Tally& tally, std::string& error) {
    const Planned plan = plan_entry(ctx, k, listed, entry);
    const EntryInfo* base = ctx.base != nullptr ? ctx.base->entry_at(k) : nullptr;
    if (plan.encoding == ManifestEncoding::empty || plan.encoding == ManifestEncoding::damaged) {
        if (!listed.empty()) {
            error = fmt::format("manifest.json: shape {} is listed as {} but has frames", k,
                                plan.encoding == ManifestEncoding::empty ? "empty" : "damaged");
            return false;
        }
        if (plan.encoding == ManifestEncoding::damaged && base == nullptr) {
            ctx.notes.push_back(
                fmt::format("shape {} was damaged and there is no --base to copy it from: "
                            "written empty",
                            k));
        }
        out.clear();
        ++tally.empty;
        return true;
    }
    const EntryKind kind =
        plan.encoding == ManifestEncoding::tile ? EntryKind::tile : EntryKind::span_coded;
    const bool base_alike = base != nullptr && base->kind == kind &&
                            static_cast<std::int64_t>(base->frames.size()) == plan.frames;
    std::vector<UprightFrame> frames(static_cast<std::size_t>(plan.frames));
    bool unchanged = base_alike;
    std::size_t next = 0;
    for (std::int64_t f = 0; f < plan.frames; ++f) {
        UprightFrame& frame = frames[static_cast<std::size_t>(f)];
        const bool given = next < listed.size() && listed[next]->frame == f;
        if (given) {
            const ManifestFrame& given_frame = *listed[next++];
            if (!listed_frame_in_memory(ctx, given_frame, frame, error)) {
                return false;
            }
            UprightFrame old;
            const bool has_old = ctx.base != nullptr && base_frame(*ctx.base, k, f, old);
            unchanged = unchanged && has_old && same_frame(frame, old);
            note_filled_holes(ctx, given_frame, frame, has_old ? &old : nullptr);
        } else if (base != nullptr && base->kind == kind && base_frame(*ctx.base, k, f, frame)) {
            // taken from the base as it is
        } else if (ctx.manifest.damaged_frames.count({k, f}) != 0) {
            // Damaged when exported: an empty frame stands in for it.
            frame = UprightFrame{};
            ctx.notes.push_back(fmt::format("shape {} frame {} was damaged and is not in the "
                                            "base: written as an empty frame",
                                            k, f));
        } else {
            error = fmt::format("manifest.json: shape {} frame {} is missing (not listed, and no "
                                "--base holds it)",
                                k, f);
            return false;
        }
    }
    if (unchanged) {
        EntryRecord record;
        std::string note;
        out = base_entry_bytes(*ctx.base, k, record, note);
        ++tally.unchanged;
        return true;
    }
    ++tally.packed;
    return kind == EntryKind::tile ? encode_tile_entry(ctx, frames, k, out, error)
                                   : encode_span_entry(frames, k, out, error);
}

} // namespace packing
