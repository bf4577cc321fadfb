// The page's gallery and shape panel draw through these calls: an archive's entries read and
// checked by the tools' reader (formats/shape_archive.h), each frame drawn by the viewer's own
// drawing (drawing/shape_frame.h) into an image of its box, coloured through the palette
// chosen, as R, G, B, A bytes with alpha 0 wherever no span or tile pixel landed. One archive
// and one palette at a time; the page reads results through the pointers returned, which stay
// valid until the next call.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/draw_buffer.h"
#include "drawing/shape_frame.h"
#include "formats/archive_recognise.h"
#include "formats/flx.h"
#include "formats/palette.h"
#include "formats/shape_archive.h"
#include "framebuffer/framebuffer.h"

namespace {

// The fields of studio_info, in this order.
enum InfoField { KIND, FRAMES, WIDTH, HEIGHT, HOT_X, HOT_Y, INFO_FIELDS };

// A box wider or higher than this is not drawn (the inspection calls it damage first).
constexpr int MAX_SIDE = MAX_FRAME_SIDE;
// The mark of a pixel no write has covered.
constexpr std::uint8_t UNCOVERED = 1;

struct Studio {
    ShapeArchive archive;
    bool open = false;
    std::string message;
    std::vector<std::uint8_t> entry_bytes;
    EntryInfo entry;
    bool entry_read = false;
    std::int32_t info[INFO_FIELDS] = {};
    std::uint8_t rgb[PALETTE_COMPONENTS] = {};
    DrawBuffer buffer;
    std::vector<std::uint8_t> pixels; // the canvas drawn into: the box and a margin row and column
    std::vector<std::uint8_t> marks;
    std::vector<std::uint8_t> rgba;
    std::int32_t image[4] = {};
};

Studio& studio() {
    static Studio state;
    return state;
}

// Entry k inspected into studio().entry, unless it is the one inspected last.
const EntryInfo& inspected(std::int64_t k) {
    Studio& s = studio();
    if (!s.entry_read || s.entry.index != k) {
        s.entry = inspect_entry(s.archive, k, s.entry_bytes);
        s.entry_read = true;
    }
    return s.entry;
}

// Frame frame of entry k with a box the drawing can fill, or nullptr (the message tells why).
const FrameInfo* drawable_frame(std::int64_t k, std::int64_t frame) {
    Studio& s = studio();
    const EntryInfo& entry = inspected(k);
    if (entry.kind == EntryKind::damaged || entry.kind == EntryKind::empty) {
        s.message = entry.problems.empty() ? entry_kind_name(entry.kind) : entry.problems.front();
        return nullptr;
    }
    if (frame < 0 || frame >= static_cast<std::int64_t>(entry.frames.size())) {
        s.message = "no such frame";
        return nullptr;
    }
    const FrameInfo& info = entry.frames[static_cast<std::size_t>(frame)];
    if (info.damaged || !info.header_read || info.width > MAX_SIDE || info.height > MAX_SIDE) {
        s.message = info.problem.empty() ? "damaged" : info.problem;
        return nullptr;
    }
    return &info;
}

// The canvas colours of the box (its top-left at 1, 1 of the canvas) as R, G, B, A bytes.
void box_to_rgba(int width, int height) {
    Studio& s = studio();
    const int pitch = width + 1;
    s.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    std::uint8_t* out = s.rgba.data();
    for (int y = 0; y < height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y + 1) * static_cast<std::size_t>(pitch);
        for (int x = 0; x < width; ++x) {
            const std::size_t at = row + static_cast<std::size_t>(x + 1);
            const std::size_t colour = s.pixels[at] * std::size_t{3};
            const bool covered = s.marks[at] != UNCOVERED;
            *out++ = covered ? s.rgb[colour] : 0;
            *out++ = covered ? s.rgb[colour + 1] : 0;
            *out++ = covered ? s.rgb[colour + 2] : 0;
            *out++ = covered ? 255 : 0;
        }
    }
}

} // namespace

extern "C" {

// Opens the shape archive at path, closing the one open before. Returns how many entries it
// lists (records inside the file), or -1 when it can't be opened or is no shape archive, with
// the reason in studio_message.
EMSCRIPTEN_KEEPALIVE int studio_open(const char* path) {
    Studio& s = studio();
    s.open = false;
    s.entry_read = false;
    s.message.clear();
    if (path == nullptr || !open_shape_archive(path, s.archive, s.message)) {
        return -1;
    }
    s.open = true;
    return static_cast<int>(std::min<std::int64_t>(s.archive.listed, 0x7FFFFFFF));
}

// The message of the last call that failed, or of the last damaged entry inspected.
EMSCRIPTEN_KEEPALIVE const char* studio_message() {
    return studio().message.c_str();
}

// Inspects entry shape of the open archive: returns its kind (0 empty, 1 span-coded, 2 tile,
// 3 damaged; its first problem then in studio_message), or -1 when no archive is open or the
// entry lies outside its table. studio_info then holds kind, frame count, and frame 0's box
// and hot spot (0 when it has none).
EMSCRIPTEN_KEEPALIVE int studio_inspect(int shape) {
    Studio& s = studio();
    std::fill(std::begin(s.info), std::end(s.info), 0);
    if (!s.open || shape < 0 || shape >= s.archive.listed) {
        return -1;
    }
    const EntryInfo& entry = inspected(shape);
    s.message = entry.problems.empty() ? std::string() : entry.problems.front();
    s.info[KIND] = static_cast<std::int32_t>(entry.kind);
    s.info[FRAMES] = static_cast<std::int32_t>(entry.frames.size());
    if (!entry.frames.empty() && entry.frames.front().header_read) {
        const FrameInfo& frame = entry.frames.front();
        s.info[WIDTH] = frame.width;
        s.info[HEIGHT] = frame.height;
        s.info[HOT_X] = frame.hot_x;
        s.info[HOT_Y] = frame.hot_y;
        if (frame.damaged && s.message.empty()) {
            s.message = frame.problem;
        }
    }
    return s.info[KIND];
}

// How many palettes the palette file at path lists (records inside the file), or -1 when it
// can't be opened.
EMSCRIPTEN_KEEPALIVE int studio_palette_count(const char* path) {
    ArchiveFile* file = archive_open(path == nullptr ? "" : path);
    if (file == nullptr) {
        return -1;
    }
    const FlxTable table = flx_table_of(flx_entry_count(file), archive_size(file));
    archive_close(file);
    return static_cast<int>(std::min<std::int64_t>(table.listed, 0x7FFFFFFF));
}

// The colours of the palette chosen last: red, green and blue of colours 0 to 255, 8-bit.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* studio_palette_rgb() {
    return studio().rgb;
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* studio_info() {
    return studio().info;
}

// Chooses palette index of the palette file at path (intro: 16-bit components). Returns 1, or
// 0 when the file can't be opened or its entry is not of a palette's length (the palette is
// then all black, and studio_message tells why).
EMSCRIPTEN_KEEPALIVE int studio_palette(const char* path, int index, int intro) {
    Studio& s = studio();
    std::fill(std::begin(s.rgb), std::end(s.rgb), 0);
    const PaletteLayout layout = intro != 0 ? PaletteLayout::intro : PaletteLayout::main;
    const PaletteRead read = read_palette(path == nullptr ? "" : path, index, layout);
    if (!read.opened) {
        s.message = "can't be opened";
        return 0;
    }
    const std::string mismatch =
        palette_length_mismatch(path, index, read.record.length, intro != 0);
    if (!mismatch.empty()) {
        s.message = mismatch;
        return 0;
    }
    for (std::size_t i = 0; i < PALETTE_COMPONENTS; ++i) {
        s.rgb[i] = dac_to_8bit(read.components[i]);
    }
    return 1;
}

// The box and hot spot of frame of shape (transposed: the box turned) into studio_image.
// Returns 1, or 0 when the entry is empty or damaged, the frame is not there or is damaged, or
// the shape lies past what a draw can name (the reason in studio_message).
EMSCRIPTEN_KEEPALIVE int studio_frame(int shape, int frame, int transposed) {
    Studio& s = studio();
    std::fill(std::begin(s.image), std::end(s.image), 0);
    s.message.clear();
    if (!s.open || shape < 0 || shape >= s.archive.listed || shape > INT16_MAX ||
        frame > INT16_MAX) {
        s.message = "no such shape";
        return 0;
    }
    const FrameInfo* info = drawable_frame(shape, frame);
    if (info == nullptr) {
        return 0;
    }
    s.image[0] = transposed != 0 ? info->height : info->width;
    s.image[1] = transposed != 0 ? info->width : info->height;
    s.image[2] = transposed != 0 ? info->hot_y : info->hot_x;
    s.image[3] = transposed != 0 ? info->hot_x : info->hot_y;
    return 1;
}

// Draws frame of shape (transposed: rows as columns) into an image of its box. Returns 1 with
// the image at studio_pixels and its width, height and hot spot in studio_image; 2 for a box
// without pixels (nothing at studio_pixels); 0 as studio_frame does.
EMSCRIPTEN_KEEPALIVE int studio_draw(int shape, int frame, int transposed) {
    Studio& s = studio();
    s.rgba.clear();
    if (studio_frame(shape, frame, transposed) == 0) {
        return 0;
    }
    const int width = s.image[0];
    const int height = s.image[1];
    if (width <= 0 || height <= 0) {
        return 2;
    }
    // The drawing plots colour 0 at the canvas's (0, 0) before each frame: the box starts at
    // (1, 1) so that the plot lands outside it.
    const std::size_t count =
        static_cast<std::size_t>(width + 1) * static_cast<std::size_t>(height + 1);
    s.pixels.assign(count, 0);
    s.marks.assign(count, UNCOVERED);
    Canvas canvas;
    canvas.pixels = s.pixels.data();
    canvas.marks = s.marks.data();
    canvas.pitch = width + 1;
    canvas.width = width + 1;
    canvas.height = height + 1;
    DrawRequest request;
    request.shape = static_cast<std::int16_t>(shape);
    request.frame = static_cast<std::int16_t>(frame);
    request.transposed = transposed != 0;
    request.x0 = 1;
    request.y0 = 1;
    const DrawResult drawn = draw_shape_frame(s.archive.file, request, canvas, s.buffer);
    if (drawn.status != DrawStatus::drawn) {
        s.message = "the frame's bytes could not be had";
        return 0;
    }
    box_to_rgba(width, height);
    return 1;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* studio_pixels() {
    return studio().rgba.data();
}

EMSCRIPTEN_KEEPALIVE const std::int32_t* studio_image() {
    return studio().image;
}

// What the file at path is not: for a palette file (as_palette 1 main, 2 intro) why its entry 0
// is no palette of that kind; for an archive why it is no shape archive. Empty when it may be
// what it is taken for, or can't be opened (the viewer tells that).
EMSCRIPTEN_KEEPALIVE const char* studio_recognise(const char* path, int as_palette) {
    Studio& s = studio();
    s.message.clear();
    if (path == nullptr) {
        return s.message.c_str();
    }
    if (as_palette != 0) {
        ArchiveFile* file = archive_open(path);
        if (file != nullptr) {
            const std::int64_t size = archive_size(file);
            const FlxTable table = flx_table_of(flx_entry_count(file), size);
            if (table.listed < 1) {
                s.message = "it holds no palette";
            } else {
                const EntryRecord record = flx_entry_record(file, 0);
                s.message = palette_length_mismatch(path, 0, record.length, as_palette == 2);
            }
            archive_close(file);
        }
        return s.message.c_str();
    }
    ShapeArchive archive;
    std::string why;
    if (archive_openable(path) && !open_shape_archive(path, archive, why)) {
        s.message = why;
    }
    return s.message.c_str();
}

} // extern "C"
