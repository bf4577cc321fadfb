// pack: the frames of an export folder, edited or not, put back into a shape archive; entries
// the manifest doesn't name copied byte for byte from a base archive.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <set>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "formats/archive_file.h"
#include "formats/flx_archive.h"
#include "tools/morvel_tool/colour_match.h"
#include "tools/morvel_tool/commands.h"
#include "tools/morvel_tool/manifest_paths.h"
#include "tools/morvel_tool/manifest_read.h"
#include "tools/morvel_tool/memory_budget.h"
#include "tools/morvel_tool/png_read.h"
#include "tools/morvel_tool/safe_output.h"
#include "writer/flx_writer.h"
#include "writer/span_optimizer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A PNG file larger than this is refused before it is decoded.
constexpr std::size_t MAX_PNG_FILE_BYTES = std::size_t{256} << 20U;

// One frame upright, as the viewer draws it without R: its box, hot spot, colour indices and
// which pixels a span covers.
struct UprightFrame {
    int width = 0;
    int height = 0;
    int hot_x = 0;
    int hot_y = 0;
    Bytes pixels;
    Bytes covered;
};

bool same_frame(const UprightFrame& a, const UprightFrame& b) {
    if (a.width != b.width || a.height != b.height || a.hot_x != b.hot_x || a.hot_y != b.hot_y ||
        a.covered != b.covered) {
        return false;
    }
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        if (a.covered[i] != 0 && a.pixels[i] != b.pixels[i]) {
            return false;
        }
    }
    return true;
}

// The base archive, with the entry inspected last kept for its frames.
struct Base {
    ShapeArchive archive;
    std::int64_t inspected = -1;
    EntryInfo entry;
    Bytes bytes;
    FrameImage image;

    const EntryInfo* entry_at(std::int64_t k) {
        if (k >= archive.listed) {
            return nullptr;
        }
        if (inspected != k) {
            entry = inspect_entry(archive, k, bytes);
            inspected = k;
        }
        return &entry;
    }
};

// Frame f of base entry k upright; false when the base has no such undamaged frame.
bool base_frame(Base& base, std::int64_t k, std::int64_t f, UprightFrame& out) {
    const EntryInfo* entry = base.entry_at(k);
    if (entry == nullptr || f >= static_cast<std::int64_t>(entry->frames.size())) {
        return false;
    }
    const FrameInfo& frame = entry->frames[static_cast<std::size_t>(f)];
    if (frame.damaged) {
        return false;
    }
    const RenderResult drawn = render_frame(base.bytes, *entry, frame, false, base.image);
    if (drawn == RenderResult::damaged) {
        return false;
    }
    out = UprightFrame{};
    if (drawn == RenderResult::no_pixels) {
        out.width = frame.width;
        out.height = frame.height;
        out.hot_x = frame.hot_x;
        out.hot_y = frame.hot_y;
        return true;
    }
    out.width = base.image.width;
    out.height = base.image.height;
    out.hot_x = base.image.hot_x;
    out.hot_y = base.image.hot_y;
    out.pixels = base.image.pixels;
    out.covered.resize(out.pixels.size());
    for (std::size_t i = 0; i < out.covered.size(); ++i) {
        out.covered[i] = base.image.uncovered_mask[i] != 0 ? 0 : 1;
    }
    return true;
}

// The bytes of base entry k as they are in the file (those that lie inside it), and the
// record to write for them; note says what was cut.
Bytes base_entry_bytes(Base& base, std::int64_t k, EntryRecord& record, std::string& note) {
    std::uint8_t stored[FLX_RECORD_SIZE];
    archive_seek(base.archive.file, flx_record_position(k));
    archive_read(base.archive.file, stored, sizeof stored);
    record = flx_record_of(stored);
    const std::int64_t size = base.archive.size;
    if (record.offset == 0 || record.length <= 0) {
        return {}; // empty, or nothing to copy: the record as it is
    }
    if (record.offset < 0 || record.offset >= size) {
        note = fmt::format("entry {}: its record points outside the base ({} bytes): copied as "
                           "it is, with no bytes",
                           k, size);
        return {};
    }
    const std::int64_t inside = std::min<std::int64_t>(record.length, size - record.offset);
    if (inside < record.length) {
        note = fmt::format("entry {}: only {} of its {} bytes lie inside the base: those are "
                           "copied",
                           k, inside, record.length);
    }
    Bytes bytes(static_cast<std::size_t>(inside));
    archive_seek(base.archive.file, record.offset);
    archive_read(base.archive.file, bytes.data(), bytes.size());
    record.length = static_cast<std::int32_t>(inside);
    return bytes;
}

struct PackContext {
    const PackOptions& options;
    ToolIo& io;
    std::string dir_real;         // the folder, resolved
    const PackManifest& manifest; // one for every worker, read only
    ToolPalette palette;
    PaletteMatcher* matcher = nullptr;
    Base* base = nullptr; // null without --base
    std::vector<std::string> notes;
};

// Reads a file the manifest names; it must resolve (symbolic links followed) to a regular file
// inside the folder, of at most max bytes.
bool read_inside(const PackContext& ctx, const std::string& name, std::size_t max, Bytes& out,
                 std::string& error) {
    const std::string shown = fmt::format("{}/{}", ctx.options.dir, name);
    const std::string full = ctx.dir_real + "/" + name;
    char resolved[PATH_MAX];
    if (::realpath(full.c_str(), resolved) == nullptr) {
        error = fmt::format("{}: {}", shown, std::strerror(errno));
        return false;
    }
    const std::string real = resolved;
    if (real.compare(0, ctx.dir_real.size() + 1, ctx.dir_real + "/") != 0) {
        error = fmt::format("{}: leads out of {} (a symbolic link)", shown, ctx.options.dir);
        return false;
    }
    const int fd = ::open(resolved, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = fmt::format("{}: {}", shown, fd < 0 ? std::strerror(errno) : "not a regular file");
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    if (static_cast<std::uint64_t>(st.st_size) > max) {
        error = fmt::format("{}: {} bytes, more than the {} accepted", shown, st.st_size, max);
        ::close(fd);
        return false;
    }
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    return true;
}

// Reads and decodes the PNG file of a listed frame, or its mask. Its header must give the box
// the manifest gives, checked before it is decoded: the memory a job may take is reckoned from
// the manifest's boxes (entry_cost).
bool read_picture(const PackContext& ctx, const ManifestFrame& listed, bool mask,
                  PngPicture& picture, std::string& error) {
    const std::string& name = mask ? listed.mask : listed.file;
    Bytes bytes;
    if (!read_inside(ctx, name, MAX_PNG_FILE_BYTES, bytes, error)) {
        return false;
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (png_header_size(bytes.data(), bytes.size(), width, height) &&
        (width != static_cast<std::uint32_t>(listed.width) ||
         height != static_cast<std::uint32_t>(listed.height))) {
        error = mask
                    ? fmt::format("{}/{}: the mask is {}x{}, but its frame is {}x{}",
                                  ctx.options.dir, name, width, height, listed.width, listed.height)
                    : fmt::format("{}/{}: the image is {}x{}, but manifest.json gives shape {} "
                                  "frame {} a box of {}x{} (width, height)",
                                  ctx.options.dir, name, width, height, listed.shape, listed.frame,
                                  listed.width, listed.height);
        return false;
    }
    std::string why;
    if (!decode_png_picture(bytes.data(), bytes.size(), picture, why)) {
        error = fmt::format("{}/{}: {}", ctx.options.dir, name, why);
        return false;
    }
    return true;
}

std::string hex_colour(std::uint32_t rgb) {
    return fmt::format("#{:06x}", rgb);
}

// Each colour the palette lacks, what it became and how far off, most pixels first: all of
// them, or the first few and a count of the others.
std::string substitution_lines(const MatchedPicture& matched, bool all) {
    constexpr std::size_t SHOWN = 8;
    std::string lines = ":";
    const std::size_t shown =
        all ? matched.substitutions.size() : std::min(SHOWN, matched.substitutions.size());
    for (std::size_t i = 0; i < shown; ++i) {
        const ColourSubstitution& s = matched.substitutions[i];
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

bool fits_i16(long long v) {
    return v >= SHRT_MIN && v <= SHRT_MAX;
}

// A span-coded entry of these frames, each span encoded in the fewest bytes.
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

struct Tally {
    std::int64_t packed = 0;
    std::int64_t unchanged = 0;
    std::int64_t copied = 0;
    std::int64_t empty = 0;
};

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

// The bytes of a named entry k; copied is set when they are the base's own.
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

struct EntryJob {
    std::int64_t k = 0;
    const std::vector<const ManifestFrame*>* listed = nullptr;
    const ManifestEntry* entry = nullptr; // null for a manifest without entries
    std::size_t cost = 0;                 // bytes it may hold at its peak (entry_cost)
};

// The size of a file the manifest names, 0 when it can't be looked at (reading it then fails).
std::size_t file_size_inside(const PackContext& ctx, const std::string& name) {
    struct stat st {};
    if (name.empty() || ::stat((ctx.dir_real + "/" + name).c_str(), &st) != 0) {
        return 0;
    }
    return std::min<std::size_t>(static_cast<std::size_t>(st.st_size), MAX_PNG_FILE_BYTES);
}

// What building entry k may hold at its peak, in bytes, reckoned from the boxes: every frame
// upright (its pixels and their coverage) and encoded, three bytes a pixel, until the entry is
// done; and on top, while the largest listed frame is read, its PNG file and its mask's, its
// pixels as RGBA, matched and turned (eight bytes a pixel), and the mask's RGBA (four more).
// Frames the base gives count by their boxes in the base. A PNG of another size than its box
// is refused before it is decoded, so the boxes hold.
std::size_t entry_cost(PackContext& ctx, std::int64_t k,
                       const std::vector<const ManifestFrame*>& listed) {
    constexpr std::size_t KEPT = 3;
    constexpr std::size_t READING = 8;
    constexpr std::size_t MASK = 4;
    std::size_t kept = 0;
    std::size_t reading = 0;
    std::set<std::int64_t> given;
    for (const ManifestFrame* frame : listed) {
        const auto pixels = static_cast<std::size_t>(frame->width) * frame->height;
        kept += KEPT * pixels;
        const std::size_t read = (READING + (frame->mask.empty() ? 0 : MASK)) * pixels +
                                 file_size_inside(ctx, frame->file) +
                                 file_size_inside(ctx, frame->mask);
        reading = std::max(reading, read);
        given.insert(frame->frame);
    }
    const EntryInfo* base = ctx.base != nullptr ? ctx.base->entry_at(k) : nullptr;
    if (base != nullptr) {
        for (const FrameInfo& frame : base->frames) {
            if (given.count(frame.index) == 0 && frame.header_read) {
                kept += KEPT * static_cast<std::size_t>(std::max(0, frame.width)) *
                        static_cast<std::size_t>(std::max(0, frame.height));
            }
        }
    }
    return kept + reading;
}

struct EntryOutcome {
    Bytes bytes;
    std::string error; // set when the entry can't be built
    std::vector<std::string> notes;
    Tally tally;
};

// The cores this process may run on (taskset, cgroups), not all the machine has.
unsigned allowed_cores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
               ? static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)))
               : std::max(1U, std::thread::hardware_concurrency());
}

// Builds every job's entry on the cores allowed, as many at once as the memory budget holds;
// stops early after an error (the caller reports the first in entry order). Running out of
// memory is such an error, naming the file or the entry; a worker thread that can't be started
// leaves the jobs to the others (to this thread when none starts). Returns false when the
// base can't be opened again or a worker can't even start its work.
bool build_entries(const PackContext& ctx, const std::vector<EntryJob>& jobs,
                   std::vector<EntryOutcome>& outcomes, std::string& error) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> reopen_failed{false};
    std::atomic<bool> no_memory{false};
    const std::size_t budget_total = worker_memory_budget();
    MemoryBudget budget(budget_total);
    auto work = [&] {
        try {
            PackContext own = ctx;
            own.notes.clear();
            PaletteMatcher matcher(own.palette.rgb);
            own.matcher = &matcher;
            Base base;
            if (ctx.base != nullptr) {
                std::string why;
                if (!open_shape_archive(ctx.base->archive.path, base.archive, why)) {
                    reopen_failed.store(true);
                    stop.store(true);
                    return;
                }
                own.base = &base;
            }
            for (std::size_t i = next.fetch_add(1); i < jobs.size() && !stop.load();
                 i = next.fetch_add(1)) {
                const EntryJob& job = jobs[i];
                EntryOutcome& outcome = outcomes[i];
                const BudgetShare share(budget, job.cost);
                if (stop.load()) {
                    break;
                }
                try {
                    if (!build_entry(own, job.k, *job.listed, job.entry, outcome.bytes,
                                     outcome.tally, outcome.error)) {
                        stop.store(true);
                    }
                } catch (const std::bad_alloc&) {
                    outcome.bytes = Bytes();
                    outcome.error = fmt::format("{}: shape {}: not enough memory to build its "
                                                "entry (about {} MB)",
                                                ctx.options.dir, job.k, job.cost >> 20U);
                    stop.store(true);
                }
                outcome.notes = std::move(own.notes);
                own.notes.clear();
            }
        } catch (const std::bad_alloc&) {
            no_memory.store(true);
            stop.store(true);
        }
    };
    // As many workers as there are cores, jobs, jobs of the smallest cost the budget holds,
    // and threads the address space holds; one works on this thread.
    std::size_t smallest = SIZE_MAX;
    for (const EntryJob& job : jobs) {
        smallest = std::min(smallest, job.cost);
    }
    const std::size_t fit =
        smallest == 0 ? SIZE_MAX : std::max<std::size_t>(1, budget_total / smallest);
    const unsigned workers = workers_within_address_space(
        static_cast<unsigned>(std::min<std::size_t>({allowed_cores(), jobs.size(), fit})));
    std::vector<std::thread> threads;
    try {
        threads.reserve(workers);
        for (unsigned w = 1; w < workers; ++w) {
            threads.emplace_back(work);
        }
    } catch (const std::system_error&) {
        // no more threads: those started and this one do the work
    } catch (const std::bad_alloc&) {
    }
    work();
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (reopen_failed.load()) {
        error = fmt::format("can't read {} again: it went away", ctx.base->archive.path);
        return false;
    }
    if (no_memory.load()) {
        error = fmt::format("{}: not enough memory to start building its entries", ctx.options.dir);
        return false;
    }
    return true;
}

bool choose_palette(PackContext& ctx, std::string& error) {
    if (ctx.options.palette) {
        return load_tool_palette(*ctx.options.palette, ctx.palette, error);
    }
    if (ctx.manifest.palette) {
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
    ctx.palette = default_palette(ctx.options.base.value_or(ctx.options.out), note);
    report_note(ctx.io, note);
    return true;
}

// Warns about PNG files in the folder that the manifest names nowhere: an edit there would be
// left out without a word otherwise (a shape exported before, then dropped by a later export).
void warn_unlisted_pictures(const PackContext& ctx) {
    std::set<std::string> named;
    for (const ManifestFrame& frame : ctx.manifest.frames) {
        named.insert(frame.file);
        named.insert(frame.mask);
    }
    std::vector<std::string> unlisted;
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(ctx.dir_real, ec)) {
        const std::string name = item.path().filename().string();
        std::string ending = item.path().extension().string();
        std::transform(ending.begin(), ending.end(), ending.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ending == ".png" && named.count(name) == 0) {
            unlisted.push_back(name);
        }
    }
    std::sort(unlisted.begin(), unlisted.end());
    constexpr std::size_t SHOWN = 10;
    for (std::size_t i = 0; i < unlisted.size() && i < SHOWN; ++i) {
        report_warning(ctx.io, fmt::format("{}/{} is not in manifest.json: it is not packed",
                                           shown_name(ctx.options.dir), shown_name(unlisted[i])));
    }
    if (unlisted.size() > SHOWN) {
        report_warning(ctx.io, fmt::format("and {} other PNG files of {} are not in "
                                           "manifest.json",
                                           unlisted.size() - SHOWN, shown_name(ctx.options.dir)));
    }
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

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// run_pack's work, which may run out of memory.
int pack(const PackOptions& options, ToolIo& io) {
    PackManifest manifest;
    PackContext ctx{options, io, {}, manifest, {}, nullptr, nullptr, {}};
    std::string error;
    auto fail = [&](const std::string& message) {
        report_error(io, message + ": nothing written");
        return EXIT_DAMAGED;
    };

    // A device node, a FIFO or a folder at --out is refused before the work, not after it.
    if (!replaceable_path(options.out, error)) {
        return fail(error);
    }
    struct stat st {};
    if (::lstat(options.out.c_str(), &st) == 0) {
        if (options.base && same_file(options.out, *options.base) && !options.force) {
            return fail(
                fmt::format("--out {} is the base archive (--force replaces it)", options.out));
        }
        if (!options.force) {
            return fail(fmt::format("{} exists (--force replaces it)", options.out));
        }
    }
    char resolved[PATH_MAX];
    if (::realpath(options.dir.c_str(), resolved) == nullptr || ::stat(resolved, &st) != 0 ||
        !S_ISDIR(st.st_mode)) {
        return fail(fmt::format("{}: not a folder", options.dir));
    }
    ctx.dir_real = resolved;
    Bytes manifest_text;
    if (!read_inside(ctx, "manifest.json", MAX_MANIFEST_BYTES, manifest_text, error)) {
        return fail(error);
    }
    const std::string manifest_shown = shown_name(options.dir + "/manifest.json");
    if (!parse_manifest(std::string_view(reinterpret_cast<const char*>(manifest_text.data()),
                                         manifest_text.size()),
                        manifest_shown, manifest, error)) {
        return fail(error);
    }
    if (!choose_palette(ctx, error)) {
        return fail(error);
    }
    PaletteMatcher matcher(ctx.palette.rgb);
    ctx.matcher = &matcher;

    Base base;
    if (options.base) {
        if (!open_shape_archive(*options.base, base.archive, error)) {
            return fail(fmt::format("can't read {}: {}", *options.base, error));
        }
        ctx.base = &base;
    }

    // The entries the manifest names, with their frames.
    std::map<std::int64_t, std::vector<const ManifestFrame*>> named;
    std::map<std::int64_t, const ManifestEntry*> entries;
    for (const ManifestEntry& entry : ctx.manifest.entries) {
        named[entry.shape];
        entries[entry.shape] = &entry;
    }
    for (const ManifestFrame& frame : ctx.manifest.frames) {
        named[frame.shape].push_back(&frame);
    }
    std::int64_t count = named.empty() ? 0 : named.rbegin()->first + 1;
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
        if (const std::int64_t missing = unnamed_entries(named, count); missing > 0) {
            return fail(fmt::format(
                "{}: names {} of the {} entries of the archive it was exported from; the other "
                "{} would be written empty: give --base ARCHIVE to keep them as they are, or "
                "--empty-others to write them empty",
                manifest_shown, count - missing, count, missing));
        }
    }
    if (options.base) {
        count = std::max(count, base.archive.listed);
        if (base.archive.count_field != base.archive.listed) {
            ctx.notes.push_back(fmt::format("{}: its count field says {} entries, but only {} "
                                            "records lie inside it: {} are written",
                                            *options.base, base.archive.count_field,
                                            base.archive.listed, count));
        }
    }

    // The named entries, built on every core: each worker reads the base through a handle of
    // its own and keeps its own colour cache; their notes are told in entry order.
    std::vector<EntryJob> jobs;
    std::map<std::int64_t, std::size_t> outcome_of;
    for (const auto& [k, listed] : named) {
        const auto e = entries.find(k);
        outcome_of[k] = jobs.size();
        jobs.push_back(
            {k, &listed, e == entries.end() ? nullptr : e->second, entry_cost(ctx, k, listed)});
    }
    warn_unlisted_pictures(ctx);
    std::vector<EntryOutcome> outcomes(jobs.size());
    if (!build_entries(ctx, jobs, outcomes, error)) {
        return fail(error);
    }

    std::vector<FlxRecord> records(static_cast<std::size_t>(count));
    Bytes data;
    const std::size_t data_start = flx_data_start(records.size());
    Tally tally;
    for (std::int64_t k = 0; k < count; ++k) {
        Bytes bytes;
        FlxRecord& record = records[static_cast<std::size_t>(k)];
        if (const auto it = outcome_of.find(k); it != outcome_of.end()) {
            EntryOutcome& outcome = outcomes[it->second];
            if (!outcome.error.empty()) {
                return fail(outcome.error);
            }
            bytes = std::move(outcome.bytes);
            ctx.notes.insert(ctx.notes.end(), outcome.notes.begin(), outcome.notes.end());
            tally.packed += outcome.tally.packed;
            tally.unchanged += outcome.tally.unchanged;
            tally.empty += outcome.tally.empty;
        } else if (options.base && k < base.archive.listed) {
            EntryRecord kept;
            std::string note;
            bytes = base_entry_bytes(base, k, kept, note);
            if (!note.empty()) {
                ctx.notes.push_back(note);
            }
            ++tally.copied;
            if (bytes.empty()) {
                record = {kept.offset, kept.length};
                continue;
            }
        } else {
            ++tally.empty;
        }
        if (bytes.empty()) {
            continue; // (0, 0): an empty entry
        }
        if (data.size() + bytes.size() > static_cast<std::size_t>(INT32_MAX) - data_start) {
            return fail(fmt::format("{}: the archive would pass 2 GB", options.out));
        }
        record.offset = static_cast<std::int32_t>(data_start + data.size());
        record.length = static_cast<std::int32_t>(bytes.size());
        data.insert(data.end(), bytes.begin(), bytes.end());
    }

    Bytes archive = flx_build_raw(static_cast<std::uint32_t>(count), records, data);
    if (options.base) {
        // The header as the base has it, but for a count that changed.
        Bytes header(FLX_HEADER_SIZE, 0);
        archive_seek(base.archive.file, 0);
        archive_read(base.archive.file, header.data(), header.size());
        for (std::size_t i = 0; i < FLX_HEADER_SIZE; ++i) {
            const auto count_at = static_cast<std::size_t>(FLX_COUNT_POSITION);
            if (i < count_at || i >= count_at + 4 || count == base.archive.count_field) {
                archive[i] = header[i];
            }
        }
    }
    for (const std::string& note : ctx.notes) {
        report_note(io, note);
    }
    if (!write_file_safely(options.out, archive.data(), archive.size(), options.force, error)) {
        return fail(error);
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
