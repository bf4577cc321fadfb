// export: one indexed PNG per frame and a manifest.json, on every core.
#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tools/morvel_tool/commands.h"
#include "tools/morvel_tool/export_merge.h"
#include "tools/morvel_tool/manifest_paths.h"
#include "tools/morvel_tool/output_files.h"
#include "tools/morvel_tool/png_encode.h"
#include "tools/morvel_tool/progress.h"
#include "tools/morvel_tool/round_trip_fields.h"

namespace {

using nlohmann::json;

struct Job {
    std::size_t entry = 0; // index into the selected entries
    std::size_t frame = 0; // index into that entry's frames
    std::string file;      // empty for a frame whose box has no pixels
};

struct JobResult {
    bool written = false;
    int width = 0;
    int height = 0;
    int hot_x = 0;
    int hot_y = 0;
    int transparent_index = -1;
    std::int64_t uncovered = 0; // pixels no span covers
    bool no_free_index = false; // uncovered pixels, but every colour index is in use
    bool damaged = false;       // the span list turned out unclosed while drawn
    std::string mask;           // the mask file written for holes the PNG can't show
    std::string error;          // set when the file could not be made
};

std::string frame_file_name(std::int64_t shape, std::int64_t frame) {
    return fmt::format("shape{:05}_frame{:03}.png", shape, frame);
}

// Draws and encodes one frame into png; false (with the result telling why, or nothing to
// write for a box without pixels) when there is no PNG.
bool encode_job(const std::vector<std::uint8_t>& bytes, const EntryInfo& entry, const Job& job,
                const ExportOptions& options, const ToolPalette& palette, FrameImage& image,
                std::vector<std::uint8_t>& png, JobResult& result) {
    const FrameInfo& frame = entry.frames[job.frame];
    const RenderResult drawn = render_frame(bytes, entry, frame, options.transposed, image);
    if (drawn == RenderResult::damaged) {
        result.damaged = true;
        return false;
    }
    if (drawn == RenderResult::no_pixels) {
        // A box without pixels: nothing to write; the manifest lists it with no file.
        result.width = options.transposed ? frame.height : frame.width;
        result.height = options.transposed ? frame.width : frame.height;
        result.hot_x = options.transposed ? frame.hot_y : frame.hot_x;
        result.hot_y = options.transposed ? frame.hot_x : frame.hot_y;
        return false;
    }
    result.width = image.width;
    result.height = image.height;
    result.hot_x = image.hot_x;
    result.hot_y = image.hot_y;
    result.uncovered = image.uncovered;
    if (!options.opaque && image.uncovered > 0) {
        result.transparent_index = free_colour_index(image);
        if (result.transparent_index < 0) {
            result.no_free_index = true;
        } else {
            fill_uncovered(image, static_cast<std::uint8_t>(result.transparent_index));
        }
    }
    // (Uncovered pixels of an opaque image are already 0, as the image starts.)
    std::string error;
    if (!encode_indexed_png(image.width, image.height, image.pixels.data(), image.width,
                            palette.rgb, result.transparent_index, png, error,
                            options.fast ? PNG_FAST_LEVEL : PNG_DEFAULT_LEVEL)) {
        result.error = error;
        return false;
    }
    return true;
}

// Draws, encodes and writes one frame. Runs on the worker threads: touches only its own job,
// result and scratch buffers.
void run_job(const std::vector<std::uint8_t>& bytes, const EntryInfo& entry, const Job& job,
             const ExportOptions& options, const ToolPalette& palette, const OutputDir& dir,
             FrameImage& image, std::vector<std::uint8_t>& png, JobResult& result) {
    if (!encode_job(bytes, entry, job, options, palette, image, png, result)) {
        return;
    }
    std::string error;
    if (!write_output_file(dir, job.file, png.data(), png.size(), options.force, error)) {
        result.error = error;
        return;
    }
    if (image.uncovered > 0 && result.transparent_index < 0) {
        // Holes the PNG can't show: a mask keeps them for pack.
        result.mask = mask_file_name(job.file);
        if (!encode_mask_png(image, png, error) ||
            !write_output_file(dir, result.mask, png.data(), png.size(), options.force, error)) {
            result.error = error;
            return;
        }
    }
    result.written = true;
}

// The palette as the manifest in out names it.
json palette_json(const ToolPalette& palette, const std::string& out) {
    if (palette.file.empty()) {
        return {{"builtin", "grey"}};
    }
    json named = {{"index", palette.index}, {"format", palette.intro ? "intro" : "main"}};
    put_manifest_path(named, "file", path_for_manifest(palette.file, out));
    return named;
}

// What an export will do: the entries in range with their frames in range, one job per frame,
// and the damage found on the way (as manifest items), counted in problems.
struct ExportPlan {
    std::vector<EntryInfo> entries;
    std::vector<Job> jobs;
    json damaged = json::array();
    json entries_json = json::array(); // each entry's encoding and frame count, for pack
    std::int64_t listed = 0;           // the archive's entries (records inside the file)
    std::string layout_hash;           // archive_layout_hash
    std::vector<EntryLayout> layouts;  // every entry's, for the others' hash
    std::size_t problems = 0;
};

// Reads the entries of options.shapes and plans a job for each frame of options.frames,
// reporting each problem as it is found. Returns EXIT_OK, or EXIT_DAMAGED (with the message
// given) when there are more than options.max_frames frames.
int plan_export(const ExportOptions& options, ShapeArchive& archive, ToolIo& io, ExportPlan& plan) {
    std::vector<std::uint8_t> bytes;
    plan.listed = archive.listed;
    plan.layouts = archive_entry_layouts(archive);
    plan.layout_hash = archive_layout_hash(plan.layouts);
    const std::int64_t last = std::min(options.shapes.last(), archive.listed - 1);
    for (std::int64_t k = options.shapes.first(); k <= last; ++k) {
        if (!options.shapes.contains(k)) {
            continue;
        }
        // Span lists are checked as they are drawn, saving one walk of each.
        EntryInfo entry = inspect_entry(archive, k, bytes, SpanListCheck::when_drawn);
        for (const std::string& problem : entry.problems) {
            report_error(io, fmt::format("{}: entry {}: {}", archive.path, k, problem));
            plan.damaged.push_back({{"shape", k}, {"problem", problem}});
            ++plan.problems;
        }
        plan.entries_json.push_back(entry_round_trip_json(entry));
        if (static_cast<std::int64_t>(plan.jobs.size() + entry.frames.size()) >
            options.max_frames) {
            report_error(io, fmt::format("{}: more than {} frames to export: nothing written; "
                                         "export fewer shapes at a time with --shapes",
                                         archive.path, options.max_frames));
            return EXIT_DAMAGED;
        }
        bool used = false;
        for (std::size_t f = 0; f < entry.frames.size(); ++f) {
            const FrameInfo& frame = entry.frames[f];
            if (!options.frames.contains(frame.index)) {
                continue;
            }
            if (frame.damaged) {
                report_error(io, fmt::format("{}: entry {} frame {}: damaged: {}", archive.path, k,
                                             frame.index, frame.problem));
                plan.damaged.push_back(
                    {{"shape", k}, {"frame", frame.index}, {"problem", frame.problem}});
                ++plan.problems;
                continue;
            }
            Job job;
            job.entry = plan.entries.size();
            job.frame = f;
            if (frame.width > 0 && frame.height > 0) {
                job.file = frame_file_name(k, frame.index);
            }
            plan.jobs.push_back(std::move(job));
            used = true;
        }
        if (used) {
            plan.entries.push_back(std::move(entry));
        }
    }
    return EXIT_OK;
}

// True, with the message given, when a file of the plan or manifest.json already exists in
// dir and options.force is not set: then nothing is written.
bool would_replace(const ExportOptions& options, const OutputDir& dir, const std::vector<Job>& jobs,
                   ToolIo& io) {
    if (options.force) {
        return false;
    }
    std::vector<std::string> existing;
    for (const Job& job : jobs) {
        if (!job.file.empty() && output_exists(dir, job.file)) {
            existing.push_back(job.file);
        }
        if (!job.file.empty() && output_exists(dir, mask_file_name(job.file))) {
            existing.push_back(mask_file_name(job.file));
        }
    }
    if (output_exists(dir, "manifest.json")) {
        existing.emplace_back("manifest.json");
    }
    if (existing.empty()) {
        return false;
    }
    const std::string others = existing.size() == 1
                                   ? std::string(" exists")
                                   : fmt::format(" and {} other file{} exist", existing.size() - 1,
                                                 existing.size() == 2 ? "" : "s");
    report_error(io, fmt::format("{}/{}{} already: nothing written (--force replaces them)",
                                 options.out, existing.front(), others));
    return true;
}

// Whether the folder has room for what the jobs write, reckoned from their pixels (one byte
// each, which compressed PNG files stay below but for a few bytes a file): a small archive
// whose table repeats a large entry can ask for many gigabytes. Large exports are told before
// they start. Returns false with the error told; a file system that can't tell its free space
// imposes no bound.
bool room_for_export(const ExportOptions& options, const ExportPlan& plan, const OutputDir& dir,
                     ToolIo& io) {
    constexpr std::uint64_t PER_FILE = 1024; // headers, palette and manifest item of a file
    constexpr std::uint64_t TOLD = std::uint64_t{1} << 30U;
    std::uint64_t bytes = 0;
    std::uint64_t files = 0;
    for (const Job& job : plan.jobs) {
        if (!job.file.empty()) {
            const FrameInfo& frame = plan.entries[job.entry].frames[job.frame];
            bytes += static_cast<std::uint64_t>(std::max(0, frame.width)) *
                         static_cast<std::uint64_t>(std::max(0, frame.height)) +
                     PER_FILE;
            ++files;
        }
    }
    struct statvfs room {};
    if (::fstatvfs(dir.fd, &room) != 0) {
        return true;
    }
    const std::uint64_t free = static_cast<std::uint64_t>(room.f_bavail) * room.f_frsize;
    if (bytes > free) {
        report_error(io, fmt::format("{}: {}: the {} frames to export hold up to {} MB, and {} MB "
                                     "are free there: nothing written; export fewer shapes at a "
                                     "time with --shapes",
                                     shown_name(options.out), std::strerror(ENOSPC), files,
                                     (bytes + (1U << 20U) - 1) >> 20U, free >> 20U));
        return false;
    }
    if (bytes > TOLD) {
        report_note(io, fmt::format("{} frames to export into {}: up to {} MB", files,
                                    shown_name(options.out), bytes >> 20U));
    }
    return true;
}

// Runs the jobs of plan on the worker threads, each reading the entries it draws through a
// handle of its own; the calling thread is one of them and keeps the progress bar (where no
// thread can be started, it does every job). Returns false when a worker could not open the
// archive again (the jobs it would have run have no result).
bool run_jobs(const ExportPlan& plan, const std::string& path, const ExportOptions& options,
              const ToolPalette& palette, const OutputDir& dir, ToolIo& io,
              std::vector<JobResult>& results) {
    const std::vector<Job>& jobs = plan.jobs;
    results.assign(jobs.size(), JobResult{});
    std::atomic<std::size_t> next{0};
    std::atomic<std::int64_t> done{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> reopen_failed{false};
    std::mutex mutex;
    std::condition_variable finished;
    unsigned workers = options.jobs > 0 ? static_cast<unsigned>(options.jobs)
                                        : std::max(1U, std::thread::hardware_concurrency());
    workers = static_cast<unsigned>(std::min<std::size_t>(workers, jobs.size()));
    ProgressBar bar(io.err, io.err_is_tty && !io.quiet, static_cast<std::int64_t>(jobs.size()),
                    "exporting");
    unsigned running = 0;
    // One worker's loop; on_job runs after each of its jobs.
    auto work = [&](const auto& on_job) {
        FrameImage image;
        std::vector<std::uint8_t> png;
        std::vector<std::uint8_t> entry_bytes;
        std::size_t entry_read = plan.entries.size(); // none yet
        ArchiveFile* file = archive_open(path.c_str());
        if (file == nullptr) {
            reopen_failed.store(true);
            stop.store(true);
        }
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= jobs.size() || stop.load()) {
                break;
            }
            const Job& job = jobs[i];
            if (job.entry != entry_read) {
                read_entry_bytes(file, plan.entries[job.entry], entry_bytes);
                entry_read = job.entry;
            }
            run_job(entry_bytes, plan.entries[job.entry], job, options, palette, dir, image, png,
                    results[i]);
            if (!results[i].error.empty()) {
                stop.store(true); // a full disk would fail every other frame the same way
            }
            done.fetch_add(1);
            on_job();
        }
        archive_close(file);
    };
    std::vector<std::thread> threads;
    try {
        threads.reserve(workers);
        for (unsigned w = 1; w < workers; ++w) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                ++running; // before the thread, which may end at once
            }
            threads.emplace_back([&] {
                work([] {});
                const std::lock_guard<std::mutex> lock(mutex);
                --running;
                finished.notify_all();
            });
        }
    } catch (const std::system_error&) {
        // no more threads: those started and this one do the work
        const std::lock_guard<std::mutex> lock(mutex);
        --running;
    }
    work([&] { bar.show(done.load()); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (running > 0) {
            finished.wait_for(lock, std::chrono::milliseconds(100));
            bar.show(done.load());
        }
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    bar.finish(done.load());
    return !reopen_failed.load();
}

// The manifest items of the jobs, in archive order, with the damage found while drawing added
// to plan (reported, counted). Returns the number of PNG files written; status becomes
// EXIT_DAMAGED when a job failed or found damage.
std::int64_t collect_results(const std::string& path, const std::vector<JobResult>& results,
                             ExportPlan& plan, ToolIo& io, json& frames, int& status) {
    std::int64_t written = 0;
    for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
        const Job& job = plan.jobs[i];
        const JobResult& result = results[i];
        const EntryInfo& entry = plan.entries[job.entry];
        const FrameInfo& frame = entry.frames[job.frame];
        if (!result.error.empty()) {
            report_error(io, result.error);
            status = EXIT_DAMAGED;
        }
        if (result.damaged) {
            report_error(io, fmt::format("{}: entry {} frame {}: damaged: {}", path, entry.index,
                                         frame.index, UNCLOSED_SPAN_LIST));
            plan.damaged.push_back(
                {{"shape", entry.index}, {"frame", frame.index}, {"problem", UNCLOSED_SPAN_LIST}});
            ++plan.problems;
            status = EXIT_DAMAGED;
            continue;
        }
        if (result.no_free_index) {
            report_note(io, fmt::format("shape {} frame {} uses all 256 colours: written opaque, "
                                        "uncovered pixels colour 0, with {}",
                                        entry.index, frame.index, result.mask));
        }
        if (!result.written && !job.file.empty()) {
            continue;
        }
        json item;
        item["shape"] = entry.index;
        item["frame"] = frame.index;
        item["file"] = job.file.empty() ? json(nullptr) : json(job.file);
        if (!result.mask.empty()) {
            item["mask"] = result.mask;
        }
        item["width"] = result.width;
        item["height"] = result.height;
        item["hot_x"] = result.hot_x;
        item["hot_y"] = result.hot_y;
        item["transparent_index"] =
            result.transparent_index >= 0 ? json(result.transparent_index) : json(nullptr);
        item["uncovered"] = result.uncovered;
        frames.push_back(std::move(item));
        written += job.file.empty() ? 0 : 1;
    }
    // Damage found while drawing joins that found before, in archive order.
    std::stable_sort(plan.damaged.begin(), plan.damaged.end(), [](const json& a, const json& b) {
        return std::make_pair(a["shape"].get<std::int64_t>(), a.value("frame", std::int64_t{-1})) <
               std::make_pair(b["shape"].get<std::int64_t>(), b.value("frame", std::int64_t{-1}));
    });
    return written;
}

// Writes manifest.json into dir, with what earlier keeps of the manifest that was there.
// Returns false, with the message given, when it can't be.
bool write_manifest(const ExportOptions& options, const std::string& path,
                    const ToolPalette& palette, json frames, const ExportPlan& plan,
                    const EarlierManifest& earlier, const OutputDir& dir, ToolIo& io) {
    json manifest;
    put_manifest_path(manifest, "archive", path_for_manifest(path, options.out));
    manifest["archive_layout"] = plan.layout_hash;
    manifest[MANIFEST_PATHS_FIELD] = MANIFEST_PATHS_RELATIVE;
    manifest["palette"] = palette_json(palette, options.out);
    manifest["rotated"] = options.transposed;
    manifest["opaque"] = options.opaque;
    manifest["entry_count"] = plan.listed;
    manifest["entries"] = merged_items(earlier.entries, plan.entries_json);
    // The entries the manifest doesn't list, which pack --base keeps: what tells another
    // archive's export from this one's, however the listed entries' frames were edited.
    std::set<std::int64_t> listed;
    for (const json& entry : manifest["entries"]) {
        if (entry.contains("shape") && entry["shape"].is_number_integer()) {
            listed.insert(entry["shape"].get<std::int64_t>());
        }
    }
    manifest["others_layout"] = others_layout_hash(plan.layouts, listed);
    manifest["frames"] = merged_items(earlier.frames, std::move(frames));
    manifest["damaged"] = merged_items(earlier.damaged, plan.damaged);
    const std::string text = manifest.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    std::string error;
    if (!write_output_file(dir, "manifest.json", text.data(), text.size(), options.force, error)) {
        report_error(io, error);
        return false;
    }
    if (earlier.present) {
        report_note(io, fmt::format("{}/manifest.json keeps shape{} {} of the export before",
                                    shown_name(options.out), earlier.kept.size() == 1 ? "" : "s",
                                    shape_list(earlier.kept)));
    }
    if (earlier.link) {
        report_note(io, fmt::format("{}/manifest.json was a symbolic link: replaced by a file{}",
                                    shown_name(options.out),
                                    earlier.present ? " that keeps what it listed" : ""));
    }
    if (earlier.unreadable) {
        report_note(io, fmt::format("{}/manifest.json was not a manifest this tool can read: "
                                    "replaced",
                                    shown_name(options.out)));
    }
    return true;
}

// --out -: the one frame planned, as a PNG on io.out; no manifest. Returns the exit status.
int export_to_standard_output(const ExportOptions& options, ShapeArchive& archive,
                              const ToolPalette& palette, const ExportPlan& plan, ToolIo& io) {
    if (io.json) {
        report_error(io, "export: --out - writes the picture to standard output, --json too: "
                         "give one of them");
        return EXIT_USAGE;
    }
    if (plan.jobs.size() != 1 || plan.jobs.front().file.empty()) {
        report_error(io,
                     fmt::format("--out - writes the PNG of one frame, and the shapes and "
                                 "frames chosen hold {} with pixels: choose one with "
                                 "--shapes K --frames F",
                                 std::count_if(plan.jobs.begin(), plan.jobs.end(),
                                               [](const Job& job) { return !job.file.empty(); })));
        return EXIT_USAGE;
    }
    const Job& job = plan.jobs.front();
    std::vector<std::uint8_t> bytes;
    read_entry_bytes(archive.file, plan.entries[job.entry], bytes);
    FrameImage image;
    std::vector<std::uint8_t> png;
    JobResult result;
    std::string error;
    if (!encode_job(bytes, plan.entries[job.entry], job, options, palette, image, png, result)) {
        report_error(io, result.damaged ? fmt::format("{}: the frame is damaged: {}",
                                                      shown_name(archive.path), UNCLOSED_SPAN_LIST)
                                        : result.error);
        return EXIT_DAMAGED;
    }
    if (result.no_free_index) {
        report_note(io, "the frame uses all 256 colours: written opaque, its holes colour 0 "
                        "(export into a folder keeps them in a mask)");
    }
    if (!write_png_output(io, "-", png, true, error)) {
        report_error(io, error);
        return EXIT_DAMAGED;
    }
    return plan.problems > 0 ? EXIT_DAMAGED : EXIT_OK;
}

// The output folder opened and locked (held until the manifest is written: another export
// into it waits, then sees what this one wrote before it decides to refuse, or merges with
// it), and everything that refuses the export decided before a file is written: files it
// would replace without --force, an earlier manifest it can't merge with, too little room.
// Returns false with the error told; dir is left for the caller to close.
bool prepare_output(const ExportOptions& options, const ShapeArchive& archive,
                    const ToolPalette& palette, const ExportPlan& plan, OutputDir& dir,
                    EarlierManifest& earlier, ToolIo& io) {
    std::string error;
    const auto waiting = [&] {
        report_note(
            io, fmt::format("waiting for another run writing into {}", shown_name(options.out)));
    };
    if (!open_output_dir(options.out, dir, error) || !lock_output_dir(dir, waiting, error)) {
        report_error(io, error);
        return false;
    }
    if (would_replace(options, dir, plan.jobs, io)) {
        return false;
    }
    const ExportHeader header{archive.path,    palette_json(palette, options.out),
                              palette.file,    options.transposed,
                              options.opaque,  plan.listed,
                              plan.layout_hash};
    if (!read_earlier_manifest(
            options.out, header, [&](std::int64_t k) { return options.shapes.contains(k); },
            earlier, error)) {
        report_error(io, error);
        return false;
    }
    return room_for_export(options, plan, dir, io);
}

} // namespace

int run_export(const ExportOptions& options, ToolIo& io) {
    ShapeArchive archive;
    ToolPalette palette;
    ExportPlan plan;
    if (const int status = open_for_pictures(options.archive, options.shapes, options.palette,
                                             archive, palette, plan.problems, io);
        status != 0) {
        return status;
    }
    if (plan_export(options, archive, io, plan) != EXIT_OK) {
        return EXIT_DAMAGED;
    }
    if (options.out == "-") {
        return export_to_standard_output(options, archive, palette, plan, io);
    }
    OutputDir dir;
    EarlierManifest earlier;
    if (!prepare_output(options, archive, palette, plan, dir, earlier, io)) {
        close_output_dir(dir);
        return EXIT_DAMAGED;
    }
    std::vector<JobResult> results;
    if (!run_jobs(plan, archive.path, options, palette, dir, io, results)) {
        report_error(io, fmt::format("can't read {} again: it went away", archive.path));
        plan.problems += 1;
    }
    int status = plan.problems > 0 ? EXIT_DAMAGED : EXIT_OK;
    json frames = json::array();
    const std::int64_t written = collect_results(archive.path, results, plan, io, frames, status);
    // A manifest that listed fewer frames than the one before it would leave PNG files of the
    // earlier export unlisted: it is written only when every frame was.
    bool complete = true;
    for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
        complete =
            complete && (results[i].written || results[i].damaged || plan.jobs[i].file.empty());
    }
    if (!complete) {
        report_error(io, fmt::format("{}/manifest.json not written: not every frame was",
                                     shown_name(options.out)));
        status = EXIT_DAMAGED;
    } else if (!write_manifest(options, archive.path, palette, std::move(frames), plan, earlier,
                               dir, io)) {
        status = EXIT_DAMAGED;
        complete = false;
    }
    close_output_dir(dir);
    report_summary(io, fmt::format("{}: {} PNG file{}{} written to {}", shown_name(archive.path),
                                   written, written == 1 ? "" : "s",
                                   complete ? " and manifest.json" : "", shown_name(options.out)));
    io.summary = {{"archive", archive.path},
                  {"out", options.out},
                  {"files", written},
                  {"manifest", complete},
                  {"problems", plan.problems}};
    if (earlier.present) {
        io.summary["kept_shapes"] = earlier.kept;
    }
    if (plan.problems > 0) {
        report_error(io, fmt::format("{}: {} problem{} in the shapes exported", archive.path,
                                     plan.problems, plan.problems == 1 ? "" : "s"));
    }
    return status;
}
