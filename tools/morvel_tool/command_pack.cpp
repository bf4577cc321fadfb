// pack: the frames of an export folder, edited or not, put back into a shape archive; entries
// the manifest doesn't name copied byte for byte from a base archive. Its steps: the output
// checked, the manifest read, the palette chosen, the entries planned, built and assembled,
// and the archive written.
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <set>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "formats/archive_file.h"
#include "formats/flx.h"
#include "tools/morvel_tool/commands.h"
#include "tools/morvel_tool/entry_inspect.h"
#include "tools/morvel_tool/pack_folder_files.h"
#include "tools/morvel_tool/pack_palette.h"
#include "tools/morvel_tool/pack_plan.h"
#include "tools/morvel_tool/safe_output.h"
#include "writer/flx_writer.h"

namespace {

using packing::Base;
using packing::Bytes;
using packing::EntryOutcome;
using packing::EntryPlan;
using packing::PackContext;
using packing::Tally;

// Tells a step's error, adding that nothing was written; returns the exit status to end with.
int fail(ToolIo& io, const std::string& message) {
    report_error(io, message + ": nothing written");
    return EXIT_DAMAGED;
}

// Whether a and b name the same file; false when either can't be looked at.
bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// A device node, a FIFO or a folder at --out is refused before the work, not after it; so is a
// file there without --force, and the base archive itself. Returns false with a message.
bool check_output(const PackOptions& options, std::string& error) {
    if (!replaceable_path(options.out, error)) {
        return false;
    }
    struct stat st {};
    if (::lstat(options.out.c_str(), &st) == 0) {
        if (options.base && same_file(options.out, *options.base) && !options.force) {
            error = fmt::format("--out {} is the base archive (--force replaces it)", options.out);
            return false;
        }
        if (!options.force) {
            error = fmt::format("{} exists (--force replaces it)", options.out);
            return false;
        }
    }
    return true;
}

// Whether path names the file at out: out's own directory entry (a hard link or another path
// to it), or the file a symbolic link at path leads to. False when either can't be looked at.
bool is_at(const struct stat& out, const std::string& path) {
    struct stat own {};
    struct stat led {};
    const auto same = [&](const struct stat& st) {
        return st.st_dev == out.st_dev && st.st_ino == out.st_ino;
    };
    return (::lstat(path.c_str(), &own) == 0 && same(own)) ||
           (::stat(path.c_str(), &led) == 0 && same(led));
}

// --out naming a file this run reads (the manifest, a frame's PNG or mask, the palette) is
// refused, --force or not: the archive would take the place of its own input. The base is
// the one input --out may name on purpose (check_output). Returns false with a message.
bool check_output_is_no_input(const PackContext& ctx, std::string& error) {
    const PackOptions& options = ctx.options;
    struct stat out {};
    if (::lstat(options.out.c_str(), &out) != 0) {
        return true; // a new file is no input
    }
    std::vector<std::pair<std::string, std::string>> inputs = {
        {ctx.dir_real + "/manifest.json", "its manifest"}};
    for (const ManifestFrame& frame : ctx.manifest.frames) {
        for (const std::string* name : {&frame.file, &frame.mask}) {
            if (!name->empty()) {
                inputs.emplace_back(
                    ctx.dir_real + "/" + *name,
                    fmt::format("the picture of shape {} frame {}", frame.shape, frame.frame));
            }
        }
    }
    if (!ctx.palette.file.empty()) {
        inputs.emplace_back(ctx.palette.file, "the palette it reads");
    }
    for (const auto& [path, what] : inputs) {
        if (is_at(out, path)) {
            error = fmt::format("--out {} is {} ({}): give another file", shown_name(options.out),
                                what, shown_name(path));
            return false;
        }
    }
    return true;
}

// The folder resolved into ctx.dir_real, and its manifest.json read and parsed into manifest
// (the one ctx refers to). Returns false with a message when the folder is none, or its
// manifest can't be read or is no manifest.
bool read_manifest(PackContext& ctx, PackManifest& manifest, std::string& error) {
    const PackOptions& options = ctx.options;
    char resolved[PATH_MAX];
    struct stat st {};
    if (::realpath(options.dir.c_str(), resolved) == nullptr || ::stat(resolved, &st) != 0 ||
        !S_ISDIR(st.st_mode)) {
        error = fmt::format("{}: not a folder", options.dir);
        return false;
    }
    ctx.dir_real = resolved;
    Bytes manifest_text;
    if (!packing::read_inside(ctx, "manifest.json", MAX_MANIFEST_BYTES, manifest_text, error)) {
        return false;
    }
    const std::string manifest_shown = shown_name(options.dir + "/manifest.json");
    return parse_manifest(
        std::string_view(reinterpret_cast<const char*>(manifest_text.data()), manifest_text.size()),
        manifest_shown, manifest, error);
}

// Whether the base is the archive the manifest was exported from: its layout (entry count,
// kinds, frame counts) the one the export recorded, or, for an archive packed in place from
// this export before (the listed shapes' frames added or taken away), the layout of the
// entries the manifest doesn't list, which a pack with --base keeps byte for byte. A manifest
// that records neither is taken as it is.
bool base_is_exported_archive(const PackManifest& manifest, ShapeArchive& base,
                              std::string& base_layout) {
    const std::vector<EntryLayout> layouts = archive_entry_layouts(base);
    base_layout = archive_layout_hash(layouts);
    if (!manifest.archive_layout && !manifest.others_layout) {
        return true;
    }
    if (manifest.archive_layout && *manifest.archive_layout == base_layout) {
        return true;
    }
    std::set<std::int64_t> listed;
    for (const ManifestEntry& entry : manifest.entries) {
        listed.insert(entry.shape);
    }
    return manifest.others_layout && *manifest.others_layout == others_layout_hash(layouts, listed);
}

// With --base, the base archive opened into base and made ctx.base. Returns false with a
// message when it can't be read, or when the manifest is another archive's export, whose
// frames the pack would mix with the base's entries.
bool open_base(PackContext& ctx, Base& base, std::string& error) {
    if (!ctx.options.base) {
        return true;
    }
    if (!open_shape_archive(*ctx.options.base, base.archive, error)) {
        error = fmt::format("can't read {}: {}", *ctx.options.base, error);
        return false;
    }
    std::string base_layout;
    if (!base_is_exported_archive(ctx.manifest, base.archive, base_layout)) {
        error = fmt::format("{} is the export of another archive than the base {} "
                            "(archive_layout {} there, {} here): give --base the archive it "
                            "was exported from",
                            shown_name(ctx.options.dir + "/manifest.json"),
                            shown_name(*ctx.options.base),
                            ctx.manifest.archive_layout.value_or("not recorded"), base_layout);
        return false;
    }
    ctx.base = &base;
    return true;
}

// The entries of the archive written, in order, with their records and what they count.
struct Assembled {
    std::vector<FlxRecord> records;
    Bytes data;
    Tally tally;
};

// The bytes of entry k, counted in tally: its job's (whose notes join ctx.notes), else the
// base's below its records (a base record that gives no bytes is kept as it is in record),
// else none. Returns false with the error its job ended with.
bool entry_bytes_at(PackContext& ctx, const EntryPlan& plan, std::vector<EntryOutcome>& outcomes,
                    std::int64_t k, FlxRecord& record, Tally& tally, Bytes& bytes,
                    std::string& error) {
    if (const auto it = plan.outcome_of.find(k); it != plan.outcome_of.end()) {
        EntryOutcome& outcome = outcomes[it->second];
        if (!outcome.error.empty()) {
            error = outcome.error;
            return false;
        }
        bytes = std::move(outcome.bytes);
        ctx.notes.insert(ctx.notes.end(), outcome.notes.begin(), outcome.notes.end());
        tally.packed += outcome.tally.packed;
        tally.unchanged += outcome.tally.unchanged;
        tally.empty += outcome.tally.empty;
    } else if (ctx.options.base && k < ctx.base->archive.listed) {
        EntryRecord kept;
        std::string note;
        bytes = packing::base_entry_bytes(*ctx.base, k, kept, note);
        if (!note.empty()) {
            ctx.notes.push_back(note);
        }
        ++tally.copied;
        if (bytes.empty()) {
            record = {kept.offset, kept.length};
        }
    } else {
        ++tally.empty;
    }
    return true;
}

// Every entry of the plan put in order into out: its record, and its bytes after the others.
// Returns false with the first entry's error in entry order, or when the archive would pass
// 2 GB.
bool assemble_entries(PackContext& ctx, const EntryPlan& plan, std::vector<EntryOutcome>& outcomes,
                      Assembled& out, std::string& error) {
    out.records.resize(static_cast<std::size_t>(plan.count));
    const std::size_t data_start = flx_data_start(out.records.size());
    for (std::int64_t k = 0; k < plan.count; ++k) {
        Bytes bytes;
        FlxRecord& record = out.records[static_cast<std::size_t>(k)];
        if (!entry_bytes_at(ctx, plan, outcomes, k, record, out.tally, bytes, error)) {
            return false;
        }
        if (bytes.empty()) {
            continue; // (0, 0): an empty entry, or the base's record as it is
        }
        if (out.data.size() + bytes.size() > static_cast<std::size_t>(INT32_MAX) - data_start) {
            error = fmt::format("{}: the archive would pass 2 GB", ctx.options.out);
            return false;
        }
        record.offset = static_cast<std::int32_t>(data_start + out.data.size());
        record.length = static_cast<std::int32_t>(bytes.size());
        out.data.insert(out.data.end(), bytes.begin(), bytes.end());
    }
    return true;
}

// The archive of count entries assembled; with --base, its header as the base has it, but for
// a count that changed. Never fails.
Bytes archive_of(const PackContext& ctx, std::int64_t count, const Assembled& assembled) {
    Bytes archive =
        flx_build_raw(static_cast<std::uint32_t>(count), assembled.records, assembled.data);
    if (ctx.options.base) {
        const ShapeArchive& base = ctx.base->archive;
        Bytes header(FLX_HEADER_SIZE, 0);
        archive_seek(base.file, 0);
        archive_read(base.file, header.data(), header.size());
        for (std::size_t i = 0; i < FLX_HEADER_SIZE; ++i) {
            const auto count_at = static_cast<std::size_t>(FLX_COUNT_POSITION);
            if (i < count_at || i >= count_at + 4 || count == base.count_field) {
                archive[i] = header[i];
            }
        }
    }
    return archive;
}

// Tells the notes, writes the archive (whole or not at all) and tells what it holds. Returns
// the exit status, a write that fails told as an error.
int write_archive(const PackContext& ctx, const Bytes& archive, std::int64_t count,
                  const Tally& tally) {
    const PackOptions& options = ctx.options;
    ToolIo& io = ctx.io;
    for (const std::string& note : ctx.notes) {
        report_note(io, note);
    }
    std::string error;
    if (!write_file_safely(options.out, archive.data(), archive.size(), options.force, error)) {
        return fail(io, error);
    }
    report_summary(io, fmt::format("{}: {} entries: {} packed, {} unchanged, {} copied from the "
                                   "base, {} empty; {} bytes",
                                   shown_name(options.out), count, tally.packed, tally.unchanged,
                                   tally.copied, tally.empty, archive.size()));
    io.summary = {{"out", options.out},      {"entries", count},
                  {"packed", tally.packed},  {"unchanged", tally.unchanged},
                  {"copied", tally.copied},  {"empty", tally.empty},
                  {"bytes", archive.size()}, {"notes", ctx.notes}};
    return EXIT_OK;
}

// run_pack's work, which may run out of memory: its steps one after the other, the first that
// fails told as an error with nothing written.
int pack(const PackOptions& options, ToolIo& io) {
    PackManifest manifest;
    PackContext ctx{options, io, {}, manifest, {}, nullptr, nullptr, {}};
    std::string error;
    if (!check_output(options, error) || !read_manifest(ctx, manifest, error) ||
        !packing::choose_palette(ctx, error) || !check_output_is_no_input(ctx, error)) {
        return fail(io, error);
    }
    PaletteMatcher matcher(ctx.palette.rgb);
    ctx.matcher = &matcher;
    Base base;
    EntryPlan plan;
    if (!open_base(ctx, base, error) || !packing::plan_entries(ctx, plan, error)) {
        return fail(io, error);
    }
    packing::warn_unlisted_pictures(ctx);
    std::vector<EntryOutcome> outcomes(plan.jobs.size());
    Assembled assembled;
    if (!packing::build_entries(ctx, plan.jobs, outcomes, error) ||
        !assemble_entries(ctx, plan, outcomes, assembled, error)) {
        return fail(io, error);
    }
    return write_archive(ctx, archive_of(ctx, plan.count, assembled), plan.count, assembled.tally);
}

} // namespace

int run_pack(const PackOptions& options, ToolIo& io) {
    try {
        return pack(options, io);
    } catch (const std::bad_alloc&) {
        report_error(io, fmt::format("{}: not enough memory to pack {}: nothing written",
                                     options.out, options.dir));
        return EXIT_DAMAGED;
    }
}
