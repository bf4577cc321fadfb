#include "tools/morvel_tool/entry_inspect.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "data/archive_file.h"
#include "data/flx.h"
#include "data/span_decoder.h"
#include "screen/framebuffer.h"

namespace {

constexpr std::size_t FRAME_HEADER_BYTES = 8;

std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8U) |
           (static_cast<std::uint32_t>(p[2]) << 16U) | (static_cast<std::uint32_t>(p[3]) << 24U);
}

std::int16_t le16s(const std::uint8_t* p) {
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(p[0] | static_cast<unsigned>(p[1] << 8U)));
}

void add_header_problems(ShapeArchive& archive) {
    const std::int64_t size = archive.size;
    if (size < FLX_TABLE_POSITION) {
        archive.problems.push_back(
            fmt::format("the file has {} bytes, too few for the 128-byte archive header", size));
    }
    if (archive.count_field < 0) {
        archive.problems.push_back(fmt::format("entry count {} is negative", archive.count_field));
        archive.listed = 0;
        return;
    }
    const std::int64_t room = size >= FLX_TABLE_POSITION ? (size - FLX_TABLE_POSITION) / 8 : 0;
    archive.listed = std::min<std::int64_t>(archive.count_field, room);
    if (archive.listed < archive.count_field) {
        archive.problems.push_back(fmt::format(
            "entry table of {} records runs past the end of the file ({} bytes): only {} "
            "records lie inside it",
            archive.count_field, size, archive.listed));
    }
}

// A span-coded entry: the frame table, then each frame's header, box and span list.
void inspect_span_coded(const std::uint8_t* e, std::size_t n, SpanListCheck check,
                        EntryInfo& entry) {
    if (n < 8) {
        entry.kind = EntryKind::damaged;
        entry.problems.push_back(
            fmt::format("span-coded entry of {} bytes has no room for its frame table", n));
        return;
    }
    const auto offset0 = static_cast<std::int32_t>(le32(e + 4));
    if (offset0 < 8) {
        entry.kind = EntryKind::damaged;
        entry.problems.push_back(fmt::format(
            "frame 0 offset {} lies inside the entry's length fields: no frames", offset0));
        return;
    }
    // As the viewer computes it: the last frame index from offset0, and frame 0 read where the
    // table of the other frames' offsets ends.
    const std::int64_t last_frame = (static_cast<std::int64_t>(offset0) - 8) >> 2;
    const std::int64_t frames = last_frame + 1;
    if (frames > MAX_FRAMES) {
        entry.kind = EntryKind::damaged;
        entry.problems.push_back(
            fmt::format("frame table of {} frames: more than the {} a 16-bit frame index reaches",
                        frames, MAX_FRAMES));
        return;
    }
    const std::int64_t table_end = 8 + 4 * last_frame;
    if (table_end > static_cast<std::int64_t>(n)) {
        entry.kind = EntryKind::damaged;
        entry.problems.push_back(fmt::format(
            "frame table of {} frames runs past the end of the entry ({} bytes)", frames, n));
        return;
    }
    if (table_end != offset0) {
        entry.problems.push_back(
            fmt::format("frame 0 offset {} does not end the frame table: frame 0 is read at {}",
                        offset0, table_end));
    }

    Canvas nowhere; // 0 x 0: the walk only checks the list, every pixel is dropped
    entry.frames.resize(static_cast<std::size_t>(frames));
    for (std::int64_t k = 0; k < frames; ++k) {
        FrameInfo& frame = entry.frames[static_cast<std::size_t>(k)];
        frame.index = k;
        const std::int64_t at =
            k == 0 ? table_end
                   : static_cast<std::int32_t>(le32(e + 8 + 4 * static_cast<std::size_t>(k - 1)));
        if (at < 0 ||
            at + static_cast<std::int64_t>(FRAME_HEADER_BYTES) > static_cast<std::int64_t>(n)) {
            frame.damaged = true;
            frame.problem = fmt::format("frame offset {} lies outside the entry ({} bytes)", at, n);
            continue;
        }
        const std::uint8_t* h = e + at;
        frame.has_extents = true;
        frame.extent_right = le16s(h);
        frame.extent_left = le16s(h + 2);
        frame.extent_up = le16s(h + 4);
        frame.extent_down = le16s(h + 6);
        frame.header_read = true;
        frame.width = frame.extent_left + std::max<int>(frame.extent_right, 0);
        frame.height = frame.extent_up + std::max<int>(frame.extent_down, 0);
        frame.hot_x = frame.extent_left;
        frame.hot_y = frame.extent_up;
        frame.data_offset = static_cast<std::size_t>(at) + FRAME_HEADER_BYTES;
        frame.data_size = n - frame.data_offset;
        if (frame.width < 0 || frame.height < 0) {
            frame.damaged = true;
            frame.problem = fmt::format("negative box {}x{}", frame.width, frame.height);
            continue;
        }
        if (frame.width > MAX_FRAME_SIDE || frame.height > MAX_FRAME_SIDE) {
            frame.damaged = true;
            frame.problem = fmt::format("box {}x{} is larger than {}x{}", frame.width, frame.height,
                                        MAX_FRAME_SIDE, MAX_FRAME_SIDE);
            continue;
        }
        if (check == SpanListCheck::walk &&
            !decode_spans(e + frame.data_offset, frame.data_size, 0, 0, frame.hot_x, frame.hot_y,
                          false, nowhere)
                 .closed) {
            frame.damaged = true;
            frame.problem = UNCLOSED_SPAN_LIST;
        }
    }
}

void inspect_tiles(std::size_t n, EntryInfo& entry) {
    const std::size_t whole = n / TILE_BYTES;
    if (n < static_cast<std::size_t>(TILE_BYTES)) {
        entry.problems.push_back(
            fmt::format("tile entry of {} bytes is shorter than one 64-byte tile", n));
    } else if (n % TILE_BYTES != 0) {
        entry.problems.push_back(fmt::format(
            "tile entry length {} is not a multiple of 64: {} bytes after the last tile", n,
            n % TILE_BYTES));
    }
    if (static_cast<std::int64_t>(whole) > MAX_FRAMES) {
        entry.kind = EntryKind::damaged;
        entry.problems.push_back(fmt::format(
            "{} tiles: more than the {} a 16-bit frame index reaches", whole, MAX_FRAMES));
        return;
    }
    entry.frames.resize(whole);
    for (std::size_t k = 0; k < whole; ++k) {
        FrameInfo& frame = entry.frames[k];
        frame.index = static_cast<std::int64_t>(k);
        frame.header_read = true;
        frame.width = TILE_SIZE;
        frame.height = TILE_SIZE;
        frame.data_offset = k * TILE_BYTES;
        frame.data_size = TILE_BYTES;
    }
}

} // namespace

const char* const UNCLOSED_SPAN_LIST =
    "span list runs past the end of the entry without its closing 0 header";

const char* entry_kind_name(EntryKind kind) {
    switch (kind) {
    case EntryKind::empty:
        return "empty";
    case EntryKind::span_coded:
        return "span-coded";
    case EntryKind::tile:
        return "tile";
    case EntryKind::damaged:
        break;
    }
    return "damaged";
}

ShapeArchive::~ShapeArchive() {
    archive_close(file);
}

bool open_shape_archive(const std::string& path, ShapeArchive& archive, std::string& error) {
    archive_close(archive.file);
    archive.file = nullptr;
    archive.problems.clear();
    errno = 0;
    ArchiveFile* file = archive_open(path.c_str());
    if (file == nullptr) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            error = std::strerror(errno);
        } else if (!S_ISREG(st.st_mode)) {
            error = "not a regular file";
        } else {
            error = "can't be opened for reading";
        }
        return false;
    }
    const std::int64_t size = archive_size(file);
    if (size > MAX_ARCHIVE_BYTES) {
        archive_close(file);
        error = fmt::format("{} bytes: too large for an archive of 32-bit offsets", size);
        return false;
    }
    archive.path = path;
    archive.file = file;
    archive.size = size;
    archive.count_field = flx_entry_count(file);
    add_header_problems(archive);
    return true;
}

EntryInfo inspect_entry(ShapeArchive& archive, std::int64_t k, std::vector<std::uint8_t>& bytes,
                        SpanListCheck check) {
    EntryInfo entry;
    entry.index = k;
    bytes.clear();
    if (k < 0 || k >= archive.listed) {
        entry.kind = EntryKind::damaged;
        entry.problems.emplace_back("entry record lies outside the file");
        return entry;
    }
    // The record at 128 + 8k, read as the viewer reads it, with an index not limited to 16 bits.
    archive_seek(archive.file, FLX_TABLE_POSITION + 8 * k);
    entry.offset = static_cast<std::int32_t>(read_u32(archive.file));
    entry.length = static_cast<std::int32_t>(read_u32(archive.file));
    if (entry.offset == 0) {
        entry.kind = EntryKind::empty;
        return entry;
    }
    if (entry.offset < 0 || entry.length < 0 ||
        static_cast<std::int64_t>(entry.offset) + entry.length > archive.size) {
        entry.kind = EntryKind::damaged;
        entry.problems.push_back(
            fmt::format("entry (offset {}, length {}) lies outside the file ({} bytes)",
                        entry.offset, entry.length, archive.size));
        return entry;
    }
    read_entry_bytes(archive.file, entry, bytes);
    const std::uint8_t* e = bytes.data();
    const auto n = static_cast<std::size_t>(entry.length);
    // Span-coded entries start with their own length; anything else is a row of tiles.
    if (n >= 4 && le32(e) == static_cast<std::uint32_t>(entry.length)) {
        entry.kind = EntryKind::span_coded;
        inspect_span_coded(e, n, check, entry);
    } else {
        entry.kind = EntryKind::tile;
        inspect_tiles(n, entry);
    }
    return entry;
}

void read_entry_bytes(ArchiveFile* file, const EntryInfo& entry, std::vector<std::uint8_t>& bytes) {
    if (entry.offset <= 0 || entry.length <= 0) {
        bytes.clear();
        return;
    }
    bytes.resize(static_cast<std::size_t>(entry.length));
    archive_seek(file, entry.offset);
    archive_read(file, bytes.data(), bytes.size());
}

RenderResult render_frame(const std::vector<std::uint8_t>& bytes, const EntryInfo& entry,
                          const FrameInfo& frame, bool transposed, FrameImage& image) {
    image.width = 0;
    image.height = 0;
    image.hot_x = 0;
    image.hot_y = 0;
    image.uncovered = 0;
    image.pixels.clear();
    image.uncovered_mask.clear();
    if (frame.damaged || !frame.header_read ||
        (entry.kind != EntryKind::span_coded && entry.kind != EntryKind::tile) ||
        entry.length < 0 || bytes.size() != static_cast<std::size_t>(entry.length) ||
        frame.data_offset + (entry.kind == EntryKind::tile ? TILE_BYTES : 0) > bytes.size() ||
        frame.data_offset + frame.data_size > bytes.size()) {
        return RenderResult::damaged;
    }
    if (frame.width <= 0 || frame.height <= 0) {
        return RenderResult::no_pixels;
    }
    image.width = transposed ? frame.height : frame.width;
    image.height = transposed ? frame.width : frame.height;
    image.hot_x = transposed ? frame.hot_y : frame.hot_x;
    image.hot_y = transposed ? frame.hot_x : frame.hot_y;
    const auto count =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    image.pixels.assign(count, 0);
    // Every canvas write clears the text mark of the pixels it sets: started all marked, the
    // marks left afterwards are exactly the pixels that no span or tile pixel covered.
    image.uncovered_mask.assign(count, TEXT_INK);
    Canvas canvas;
    canvas.pixels = image.pixels.data();
    canvas.text_mask = image.uncovered_mask.data();
    canvas.pitch = image.width;
    canvas.width = image.width;
    canvas.height = image.height;

    const std::uint8_t* data = bytes.data() + frame.data_offset;
    if (entry.kind == EntryKind::tile) {
        decode_tile(data, 0, 0, transposed, canvas);
    } else if (!decode_spans(data, frame.data_size, 0, 0, frame.hot_x, frame.hot_y, transposed,
                             canvas)
                    .closed) {
        return RenderResult::damaged;
    }

    // Branch-free, so that the compiler can vectorise it.
    const std::uint8_t* mask = image.uncovered_mask.data();
    std::size_t open = 0;
    for (std::size_t i = 0; i < count; ++i) {
        open += mask[i] != TEXT_NONE ? 1 : 0;
    }
    image.uncovered = static_cast<std::int64_t>(open);
    return RenderResult::drawn;
}

int free_colour_index(const FrameImage& image) {
    const std::uint8_t* pixels = image.pixels.data();
    const std::uint8_t* mask = image.uncovered_mask.data();
    const std::size_t count = std::min(image.pixels.size(), image.uncovered_mask.size());
    // The common case first, in one vectorisable pass: no covered pixel has colour 255.
    unsigned hits = 0;
    for (std::size_t i = 0; i < count; ++i) {
        hits |=
            static_cast<unsigned>(pixels[i] == 255U) & static_cast<unsigned>(mask[i] == TEXT_NONE);
    }
    if (hits == 0) {
        return 255;
    }
    // Stores only, no read-modify-write: uncovered pixels all land in the extra slot 256.
    std::uint8_t used[257] = {};
    for (std::size_t i = 0; i < count; ++i) {
        used[mask[i] != TEXT_NONE ? 256U : pixels[i]] = 1;
    }
    for (int c = 255; c >= 0; --c) {
        if (used[c] == 0) {
            return c;
        }
    }
    return -1;
}

void fill_uncovered(FrameImage& image, std::uint8_t c) {
    std::uint8_t* pixels = image.pixels.data();
    const std::uint8_t* mask = image.uncovered_mask.data();
    const std::size_t count = image.pixels.size();
    for (std::size_t i = 0; i < count; ++i) {
        pixels[i] = mask[i] != TEXT_NONE ? c : pixels[i];
    }
}
