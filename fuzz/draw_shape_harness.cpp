// draw_shape and erase_shape over a fuzzed shape archive, in 320 x 200 and in 640 x 480.
// Every draw and erase is repeated on a model that follows the drawing rules one pixel plot
// at a time, reading the archive straight from the input bytes; the screen and the state
// fields the draw writes must come out the same. Besides what the sanitizers catch, this
// finds wrong pixels, a buffer that reaches past the file (its zeros would show as colour 0),
// a negative shape that reads a record inside the header, and wrong frame and box fields.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "displays/memory/memory_display.h"
#include "formats/archive_file.h"
#include "formats/flx.h"
#include "formats/shape_decoder.h"
#include "framebuffer/framebuffer.h"
#include "fuzz/draw_shape_model.h"
#include "fuzz/fuzz_inputs.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/harnesses.h"
#include "screen/console_grid.h"
#include "screen/platform.h"
#include "screen/video_mode.h"
#include "viewer/shape_draw.h"
#include "viewer/state.h"

namespace {

// Written into entry_offset and entry_length before each draw: a draw that reads no record
// must leave them so.
constexpr std::int32_t UNTOUCHED_RECORD = 0x5EC0FFEE;

using namespace draw_shape_model;

// --- comparing the viewer with the model
// ----------------------------------------------------------

void check_state(const Model& m) {
    FUZZ_CHECK(viewer.shape == m.shape);
    FUZZ_CHECK(viewer.frame == m.frame);
    FUZZ_CHECK(viewer.last_frame == m.last_frame);
    FUZZ_CHECK(viewer.box_width == m.box_width);
    FUZZ_CHECK(viewer.box_height == m.box_height);
    FUZZ_CHECK(viewer.rotated == m.rotated);
    FUZZ_CHECK(viewer.backdrop_on == m.backdrop_on);
    FUZZ_CHECK(viewer.last_shape == m.last_shape);
    FUZZ_CHECK(viewer.entry_offset == m.entry_offset);
    FUZZ_CHECK(viewer.entry_length == m.entry_length);
}

// Compares the rows from first_row down; the rows above hold text after a failed buffer.
void check_pixels(const Model& m, int first_row) {
    const Canvas& screen = screen_canvas();
    FUZZ_CHECK(screen.width == m.width && screen.height == m.height && screen.pitch == m.width);
    const auto offset = static_cast<std::size_t>(first_row) * static_cast<std::size_t>(m.width);
    const bool same = std::memcmp(screen.pixels + offset, m.pixels.data() + offset,
                                  m.pixels.size() - offset) == 0;
    FUZZ_CHECK(same);
}

// After the message of a buffer that could not be had, the first text row is wiped; the text
// rows are then taken over into the model.
void take_text_rows(Model& m) {
    for (int column = 0; column < 39; ++column) {
        FUZZ_CHECK(console_char_at(column, 0) == ' ');
    }
    const int rows = 2 * console_cell_height();
    m.text_rows = true;
    const Canvas& screen = screen_canvas();
    std::memcpy(m.pixels.data(), screen.pixels,
                static_cast<std::size_t>(rows) * static_cast<std::size_t>(m.width));
}

void start_state(Model& m, std::uint8_t flags, std::int16_t shape, std::int16_t frame,
                 std::int16_t box_width, std::int16_t box_height) {
    m.shape = shape;
    m.frame = frame;
    m.rotated = (flags & fuzz_input::DRAW_ROTATED) != 0 ? 1 : 0;
    m.backdrop_on = (flags & fuzz_input::DRAW_BACKDROP) != 0 ? 1 : 0;
    m.box_width = box_width;
    m.box_height = box_height;
    m.last_frame = 0;
    viewer.shape = m.shape;
    viewer.frame = m.frame;
    viewer.rotated = m.rotated;
    viewer.backdrop_on = m.backdrop_on;
    viewer.box_width = m.box_width;
    viewer.box_height = m.box_height;
    viewer.last_frame = 0;
}

// A screen of colours 1 to 253, so that erasing (0) and the backdrop (255) always show.
const std::vector<std::uint8_t>& pattern() {
    static std::vector<std::uint8_t> colours;
    if (colours.empty()) {
        colours.resize(std::size_t{FB_MAX_WIDTH} * FB_MAX_HEIGHT);
        for (std::size_t i = 0; i < colours.size(); ++i) {
            colours[i] = static_cast<std::uint8_t>(1 + (i * 3 + i / 7) % 253);
        }
    }
    return colours;
}

void paint_pattern(Model& m) {
    Canvas& screen = screen_canvas();
    m.width = screen.width;
    m.height = screen.height;
    m.pixels.assign(pattern().begin(), pattern().begin() + m.width * m.height);
    std::memcpy(screen.pixels, m.pixels.data(), m.pixels.size());
}

// The span bytes of the draw just made, copied into a buffer of exactly their size and
// decoded onto a canvas of the screen's size: the sanitizer sees any read past them, and the
// pixels and the walk's end must match the model's. (The draw itself may take its bytes from
// a mapping of the file, where a read a little past them goes unseen.)
void check_exact_decode(const Model& m, const ByteView& file) {
    if (!m.spans_drawn) {
        return;
    }
    const std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[m.spans_size]);
    std::memcpy(exact.get(), file.data + m.spans_start, m.spans_size);
    const bool transposed = m.rotated == 1;

    static Model direct;
    direct.width = m.width;
    direct.height = m.height;
    direct.pixels.assign(pattern().begin(), pattern().begin() + m.width * m.height);
    static std::vector<std::uint8_t> pixels;
    pixels = direct.pixels;
    Canvas canvas{pixels.data(), nullptr, m.width, m.width, m.height, false};

    const SpanListResult result =
        decode_spans(exact.get(), m.spans_size, 0, 0, m.hot_x, m.hot_y, transposed, canvas);
    const SpanWalk walk =
        model_spans(direct, exact.get(), m.spans_size, m.hot_x, m.hot_y, transposed);
    FUZZ_CHECK(result.closed == walk.closed);
    FUZZ_CHECK(result.bytes_used == walk.used);
    FUZZ_CHECK(pixels == direct.pixels);
}

void erase_step(Model& m) {
    erase_shape(0, 0);
    model_erase(m);
    check_state(m);
    check_pixels(m, 0);
}

void draw_step(Model& m, const ByteView& file) {
    viewer.entry_offset = UNTOUCHED_RECORD;
    viewer.entry_length = UNTOUCHED_RECORD;
    m.entry_offset = UNTOUCHED_RECORD;
    m.entry_length = UNTOUCHED_RECORD;
    int expected = 0;
    const DrawEnd end = model_draw(m, file, expected);
    const int result = draw_shape(0, 0);
    FUZZ_CHECK(result == expected);
    check_state(m);
    if (end == DrawEnd::no_buffer) {
        take_text_rows(m);
        check_pixels(m, 2 * console_cell_height());
    } else {
        check_pixels(m, 0);
        check_exact_decode(m, file);
    }
}

// --- the screen as 32-bit pixels -----------------------------------------------------------

// A 6-bit palette component as 8 bits: its six bits, then its top two again.
std::uint32_t widened(std::uint8_t component) {
    const unsigned six = component % 64U;
    return six * 4U + six / 16U;
}

// A glyph of eight rows taken from the file, its cell at (x, y) and at (x + 24, y) (often cut by
// the screen's edge), then a palette from the file, then the screen as 32-bit pixels (scale 0 to 3,
// 0 meaning 1, into rows wider than the picture) against the model: ink pixels of the glyph are
// colour 15 shown as the fixed ink colour, paper colour 0 shown as the fixed paper colour,
// every other pixel the palette's colour at the index the model holds; what lies right of the
// picture in each row is left alone.
void check_argb(Model& m, const ByteView& file, int x, int y, int scale) {
    std::uint8_t glyph[8];
    for (std::size_t r = 0; r < 8; ++r) {
        glyph[r] = file.size > r ? file.data[r] : static_cast<std::uint8_t>(0x5A >> r);
    }
    // Two glyphs on the same rows, with unmarked pixels between them.
    std::vector<std::uint8_t> marks(m.pixels.size(), TEXT_NONE);
    for (const int gx : {x, x + 24}) {
        screen_paint_glyph(glyph, 8, gx, y);
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 8; ++c) {
                if (gx + c < 0 || y + r < 0 || gx + c >= m.width || y + r >= m.height) {
                    continue;
                }
                const bool ink = (glyph[r] & (0x80U >> static_cast<unsigned>(c))) != 0;
                const auto offset =
                    static_cast<std::size_t>(y + r) * static_cast<std::size_t>(m.width) +
                    static_cast<std::size_t>(gx + c);
                m.pixels[offset] = ink ? 15 : 0;
                marks[offset] = ink ? TEXT_INK : TEXT_PAPER;
            }
        }
    }
    check_pixels(m, 0);

    std::uint8_t table[768];
    for (std::size_t i = 0; i < sizeof table; ++i) {
        table[i] = file.size > 0 ? static_cast<std::uint8_t>(file.data[i % file.size] + i)
                                 : static_cast<std::uint8_t>(i);
    }
    gfx_load_palette(table, 0, 255);

    const int factor = std::max(scale, 1);
    const int pitch = m.width * factor + 3;
    static std::vector<std::uint32_t> out;
    const std::uint32_t untouched = 0x5EA5EA5EU;
    out.assign(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(m.height * factor),
               untouched);
    if (scale == 1 && m.height > 300) {
        screen_to_argb(out.data(), pitch);
    } else {
        screen_to_argb_scaled(out.data(), pitch, scale);
    }
    // The model's colour of each palette index, and of each pixel of a row.
    std::uint32_t colours[256];
    for (std::size_t i = 0; i < 256; ++i) {
        colours[i] = 0xFF000000U | widened(table[3 * i]) << 16U | widened(table[3 * i + 1]) << 8U |
                     widened(table[3 * i + 2]);
    }
    const auto model_at = [&](int px, int py) -> std::uint32_t {
        if (px < 0 || py < 0 || px >= m.width || py >= m.height) {
            return 0;
        }
        const auto offset = static_cast<std::size_t>(py) * static_cast<std::size_t>(m.width) +
                            static_cast<std::size_t>(px);
        if (marks[offset] != TEXT_NONE) {
            return marks[offset] == TEXT_INK ? TEXT_INK_RGB : TEXT_PAPER_RGB;
        }
        return colours[m.pixels[offset]];
    };
    // One pixel at a time, at the glyphs' cells and just outside the screen (0 there).
    for (int py = y - 1; py <= y + 8; ++py) {
        for (int px = x - 1; px <= x + 32; ++px) {
            FUZZ_CHECK(screen_argb_at(px, py) == model_at(px, py));
        }
    }
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(pitch), untouched);
    bool same = true;
    for (int py = 0; py < m.height && same; ++py) {
        for (int px = 0; px < m.width * factor; ++px) {
            expected[static_cast<std::size_t>(px)] = model_at(px / factor, py);
        }
        for (int k = 0; k < factor; ++k) {
            const std::uint32_t* row =
                out.data() + static_cast<std::ptrdiff_t>(py * factor + k) * pitch;
            same = same && std::memcmp(row, expected.data(), expected.size() * 4) == 0;
        }
    }
    FUZZ_CHECK(same);
}

// "-" as the key command does it, on the model and the viewer alike.
void previous_frame(Model& m) {
    if (m.last_frame != 0) {
        m.frame = wrap16(m.frame - 1);
        if (m.frame < 0) {
            m.frame = m.last_frame;
        }
    }
    viewer.frame = m.frame;
}

void run_in_mode(bool svga, const MemoryFile& archive, const ByteView& file, InputReader fields) {
    memory_reset();
    video_mode_reset();
    reset_viewer_state();
    FUZZ_CHECK(gfx_detect() != 0);
    if (svga) {
        gfx_set_640x480();
    } else {
        gfx_set_320x200();
    }
    viewer.shape_file.reset(archive_open(archive.path.c_str()));
    FUZZ_CHECK(viewer.shape_file != nullptr);
    if (viewer.shape_file == nullptr) {
        return;
    }
    // One model for every run, so that its screen is not allocated afresh each time.
    static Model m;
    std::vector<std::uint8_t> screen = std::move(m.pixels);
    m = Model{};
    m.pixels = std::move(screen);
    viewer.last_shape = flx_last_entry(viewer.shape_file.get());
    m.last_shape = wrap16(static_cast<std::int64_t>(file.u16(84)) - 1);
    paint_pattern(m);

    const std::uint8_t flags = fields.u8();
    const std::int16_t shape = fields.i16();
    const std::int16_t frame = fields.i16();
    const std::int16_t box_width = fields.i16();
    const std::int16_t box_height = fields.i16();
    start_state(m, flags, shape, frame, box_width, box_height);

    // The loop's repaint, then "R" (erase with the box on the screen, toggle, draw), then
    // "-" twice, then "C" (backdrop toggled, with the erase when it goes off).
    erase_step(m);
    draw_step(m, file);
    erase_step(m);
    m.rotated = m.rotated == 1 ? 0 : 1;
    viewer.rotated = m.rotated;
    draw_step(m, file);
    for (int i = 0; i < 2; ++i) {
        previous_frame(m);
        erase_step(m);
        draw_step(m, file);
    }
    m.backdrop_on = m.backdrop_on == 1 ? 0 : 1;
    viewer.backdrop_on = m.backdrop_on;
    if (m.backdrop_on == 0) {
        erase_step(m);
    }
    draw_step(m, file);
    // Some inputs end with the screen as 32-bit pixels, at the scale their flags choose:
    // in 320 x 200 at each, in 640 x 480 at scale 1 only (the direct conversion).
    const int scale = (flags / fuzz_input::DRAW_ARGB_SCALE) % 4;
    if ((flags & fuzz_input::DRAW_ARGB) != 0 && !m.text_rows && (!svga || scale == 1)) {
        check_argb(m, file, box_width % (m.width + 16) - 8, box_height % (m.height + 16) - 8,
                   scale);
    }

    viewer.shape_file.reset();
}

} // namespace

int fuzz_draw_shape(const std::uint8_t* data, std::size_t size) {
    static const MemoryFile archive = memory_file_create("shapes.vga");
    InputReader fields{data, size};
    for (std::size_t i = 0; i < fuzz_input::DRAW_HEADER_SIZE; ++i) {
        fields.u8();
    }
    const ByteView file{fields.rest(), fields.rest_size()};
    memory_file_set(archive, file.data, file.size);
    const InputReader front{data, size};
    run_in_mode(false, archive, file, front);
    run_in_mode(true, archive, file, front);
    // The display lets go of what it kept of this run (see the session harness).
    memory_reset();
    return 0;
}
