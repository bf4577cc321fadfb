#include "tools/morvel_tool/pack_entry_build.h"

#include <algorithm>
#include <climits>
#include <cstdint>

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

// An entry's frames encoded as they come, one at a time, so that only the frame being read is
// held as pixels however many frames the entry has: span-coded frames as their encoded bytes,
// tile frames as their 64 bytes.
class EntryEncoder {
  public:
    EntryEncoder(PackContext& ctx, std::int64_t k, EntryKind kind)
        : ctx_(ctx), k_(k), kind_(kind) {}

    // Adds frame f. Returns false with a message for a box or hot spot beyond the 16-bit
    // extents of a frame, a tile frame that isn't 8x8, or frames that would pass 2 GB.
    bool add(const UprightFrame& u, std::int64_t f, std::string& error) {
        return kind_ == EntryKind::tile ? add_tile(u, f, error) : add_spans(u, f, error);
    }

    // The whole entry; transparent pixels of tiles are told in ctx.notes. Returns false with a
    // message for an entry that would pass 2 GB or a first tile whose bytes would read as a
    // span-coded entry.
    bool finish(Bytes& out, std::string& error) {
        if (kind_ == EntryKind::tile) {
            return finish_tiles(out, error);
        }
        out = encode_span_shape_from(encoded_);
        if (out.empty()) {
            error = fmt::format("shape {}: the entry would pass 2 GB", k_);
            return false;
        }
        return true;
    }

  private:
    // The entry's length field is signed 32-bit: frames past it are refused as they come.
    static constexpr std::size_t MAX_ENTRY_BYTES = INT32_MAX;

    bool add_spans(const UprightFrame& u, std::int64_t f, std::string& error) {
        if (!fits_i16(u.hot_x) || !fits_i16(u.hot_y) || !fits_i16(u.width - u.hot_x) ||
            !fits_i16(u.height - u.hot_y) || !fits_i16(-static_cast<long long>(u.hot_x)) ||
            !fits_i16(-static_cast<long long>(u.hot_y))) {
            error = fmt::format("shape {} frame {}: a box of {}x{} with its hot spot at ({}, {}) "
                                "is too wide or high for the 16-bit extents of a frame",
                                k_, f, u.width, u.height, u.hot_x, u.hot_y);
            return false;
        }
        const Frame frame = frame_from_image(
            u.width, u.height, u.pixels.empty() ? nullptr : u.pixels.data(), u.hot_x, u.hot_y, -1,
            false, u.covered.empty() ? nullptr : u.covered.data());
        encoded_.push_back(encode_frame_optimal(frame));
        bytes_ += encoded_.back().size() + 4; // and its offset in the table
        if (bytes_ > MAX_ENTRY_BYTES) {
            error = fmt::format("shape {}: the entry would pass 2 GB at frame {}", k_, f);
            return false;
        }
        return true;
    }

    bool add_tile(const UprightFrame& u, std::int64_t f, std::string& error) {
        if (u.width != 8 || u.height != 8) {
            error = fmt::format("shape {} frame {}: a tile frame must be 8x8, not {}x{}", k_, f,
                                u.width, u.height);
            return false;
        }
        Tile tile{};
        std::copy(u.pixels.begin(), u.pixels.end(), tile.begin());
        uncovered_ += std::count(u.covered.begin(), u.covered.end(), 0);
        tiles_.push_back(tile);
        return true;
    }

    bool finish_tiles(Bytes& out, std::string& error) {
        if (uncovered_ > 0) {
            ctx_.notes.push_back(fmt::format("shape {}: {} transparent pixel{} in its tiles keep "
                                             "their colour (tiles cover every pixel)",
                                             k_, uncovered_, uncovered_ == 1 ? "" : "s"));
        }
        out = encode_tile_shape(tiles_);
        if (out.empty()) {
            error = fmt::format("shape {}: the first four bytes of tile 0 read as the entry's "
                                "length, so it would read as span-coded: change a pixel of its "
                                "first row",
                                k_);
            return false;
        }
        return true;
    }

    PackContext& ctx_;
    std::int64_t k_;
    EntryKind kind_;
    std::vector<Bytes> encoded_;
    std::size_t bytes_ = 8; // the length field and frame 0's offset
    std::vector<Tile> tiles_;
    std::int64_t uncovered_ = 0;
};

// Adds frame f to the encoder, and first the frames before it that were skipped while they
// matched the base (taken from the base again, one at a time). Returns false with the
// encoder's message.
bool encode_so_far(PackContext& ctx, std::int64_t k, std::int64_t f, const UprightFrame& frame,
                   EntryEncoder& encoder, std::int64_t& encoded, std::string& error) {
    for (; encoded < f; ++encoded) {
        UprightFrame same;
        base_frame(*ctx.base, k, encoded, same);
        if (!encoder.add(same, encoded, error)) {
            return false;
        }
    }
    ++encoded;
    return encoder.add(frame, f, error);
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
    EntryEncoder encoder(ctx, k, kind);
    std::int64_t encoded = 0; // frames before it are in the encoder
    bool unchanged = base_alike;
    std::size_t next = 0;
    for (std::int64_t f = 0; f < plan.frames; ++f) {
        UprightFrame frame;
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
            ctx.notes.push_back(fmt::format("shape {} frame {} was damaged and is not in the "
                                            "base: written as an empty frame",
                                            k, f));
        } else {
            error = fmt::format("manifest.json: shape {} frame {} is missing (not listed, and no "
                                "--base holds it)",
                                k, f);
            return false;
        }
        if (!unchanged && !encode_so_far(ctx, k, f, frame, encoder, encoded, error)) {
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
    return encoder.finish(out, error);
}

} // namespace packing
