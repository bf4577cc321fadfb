#include "tools/morvel_tool/pack_plan.h"

#include <algorithm>
#include <set>

#include <fmt/format.h>

#include "tools/morvel_tool/pack_folder_files.h"

namespace packing {

namespace {

// What building entry k may hold at its peak, in bytes, reckoned from the boxes. Its frames
// are encoded one at a time, so the peak is that of the largest frame: upright (its pixels and
// their coverage) and encoded, three bytes a pixel, beside the base's frame it is compared
// with (two more); and, for a listed frame, while it is read, its PNG file and its mask's, its
// pixels as RGBA, matched and turned (eight bytes a pixel), and the mask's RGBA (four more).
// Frames the base gives count by their boxes in the base. A PNG of another size than its box
// is refused before it is decoded, so the boxes hold.
std::size_t entry_cost(PackContext& ctx, std::int64_t k,
                       const std::vector<const ManifestFrame*>& listed) {
    constexpr std::size_t KEPT = 3;
    constexpr std::size_t OLD = 2;
    constexpr std::size_t READING = 8;
    constexpr std::size_t MASK = 4;
    std::size_t peak = 0;
    std::set<std::int64_t> given;
    for (const ManifestFrame* frame : listed) {
        const auto pixels = static_cast<std::size_t>(frame->width) * frame->height;
        const std::size_t read =
            (KEPT + OLD + READING + (frame->mask.empty() ? 0 : MASK)) * pixels +
            file_size_inside(ctx, frame->file) + file_size_inside(ctx, frame->mask);
        peak = std::max(peak, read);
        given.insert(frame->frame);
    }
    const EntryInfo* base = ctx.base != nullptr ? ctx.base->entry_at(k) : nullptr;
    if (base != nullptr) {
        for (const FrameInfo& frame : base->frames) {
            if (given.count(frame.index) == 0 && frame.header_read) {
                peak = std::max(peak, (KEPT + OLD) *
                                          static_cast<std::size_t>(std::max(0, frame.width)) *
                                          static_cast<std::size_t>(std::max(0, frame.height)));
            }
        }
    }
    return peak;
}

// The entries below count that the manifest doesn't name.
std::int64_t unnamed_entries(const std::map<std::int64_t, std::vector<const ManifestFrame*>>& named,
                             std::int64_t count) {
    std::int64_t inside = 0;
    for (const auto& item : named) {
        inside += item.first < count ? 1 : 0;
    }
    return count - inside;
}

// The entries the manifest names, with their frames.
void name_entries(const PackContext& ctx, EntryPlan& plan) {
    for (const ManifestEntry& entry : ctx.manifest.entries) {
        plan.named[entry.shape];
        plan.entries[entry.shape] = &entry;
    }
    for (const ManifestFrame& frame : ctx.manifest.frames) {
        plan.named[frame.shape].push_back(&frame);
    }
}

// The entry count of the archive written: up to the last named entry, the manifest's count
// and the base's records. Returns false with a message when entries the manifest's count
// holds would be written empty without a word.
bool count_entries(PackContext& ctx, EntryPlan& plan, std::string& error) {
    const PackOptions& options = ctx.options;
    std::int64_t count = plan.named.empty() ? 0 : plan.named.rbegin()->first + 1;
    if (ctx.manifest.entry_count) {
        count = std::max(count, *ctx.manifest.entry_count);
    } else if (!options.base) {
        ctx.notes.push_back(fmt::format(
            "manifest.json gives no entry count (an older export): {} entries, up to the last "
            "shape it lists",
            count));
    }
    if (!ctx.manifest.has_entries) {
        ctx.notes.push_back(options.base
                                ? "manifest.json gives no entry encodings (an older export): "
                                  "each entry keeps the base's, or is span-coded"
                                : "manifest.json gives no entry encodings (an older export): "
                                  "8x8 frames at (0, 0) without transparency are taken for "
                                  "tiles, the others for span-coded frames");
    }
    if (!options.base && !options.empty_others && ctx.manifest.entry_count) {
        // The manifest knows how many entries the archive had: those it leaves out would be
        // lost without a word.
        if (const std::int64_t missing = unnamed_entries(plan.named, count); missing > 0) {
            error = fmt::format(
                "{}: names {} of the {} entries of the archive it was exported from; the other "
                "{} would be written empty: give --base ARCHIVE to keep them as they are, or "
                "--empty-others to write them empty",
                shown_name(options.dir + "/manifest.json"), count - missing, count, missing);
            return false;
        }
    }
    if (options.base) {
        const ShapeArchive& base = ctx.base->archive;
        count = std::max(count, base.listed);
        if (base.count_field != base.listed) {
            ctx.notes.push_back(fmt::format("{}: its count field says {} entries, but only {} "
                                            "records lie inside it: {} are written",
                                            *options.base, base.count_field, base.listed, count));
        }
    }
    plan.count = count;
    return true;
}

} // namespace

bool plan_entries(PackContext& ctx, EntryPlan& plan, std::string& error) {
    name_entries(ctx, plan);
    if (!count_entries(ctx, plan, error)) {
        return false;
    }
    for (const auto& [k, listed] : plan.named) {
        const auto e = plan.entries.find(k);
        plan.outcome_of[k] = plan.jobs.size();
        plan.jobs.push_back({k, &listed, e == plan.entries.end() ? nullptr : e->second,
                             entry_cost(ctx, k, listed)});
    }
    return true;
}

} // namespace packing
