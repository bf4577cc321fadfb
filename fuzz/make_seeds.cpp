// Writes the seed corpora of the fuzzers, built with the project's own writer:
//   morvel-fuzz-seeds DIR    writes DIR/draw_shape/*, DIR/palette/*, DIR/session/*,
//                            DIR/key_decoder/* and DIR/pack_input/*.
// The seeds are small on purpose: both shape encodings, several frames, raw and run-coded
// spans, hot spots outside the image, an empty entry, a short tile, an entry without frame
// bytes, damaged counts and offsets, palette files of both widths, and key scripts that
// reach every key command.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <png.h>
#include <zlib.h>

#include "fuzz/fuzz_inputs.h"
#include "screen/scan_codes.h"
#include "tools/morvel_tool/manifest_read.h"
#include "writer/demo_data.h"
#include "writer/flx_writer.h"
#include "writer/palette_writer.h"
#include "writer/shape_encoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace fuzz_input;

// A small picture with transparent corners (colour 0 is left out), in a few colours with
// runs long enough for repeat runs.
Frame picture_frame(int w, int h, int hot_x, int hot_y, int base, bool run_coded) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool corner = (x + y < 2) || (w - 1 - x + y < 2);
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                   static_cast<std::size_t>(x)] =
                corner ? 0 : static_cast<std::uint8_t>(base + (x / 4 + y) % 5);
        }
    }
    return frame_from_image(w, h, pixels.data(), hot_x, hot_y, 0, run_coded);
}

Tile numbered_tile(int base) {
    Tile tile{};
    for (int i = 0; i < 64; ++i) {
        tile[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(base + i);
    }
    return tile;
}

// Shapes of every kind, six entries.
Bytes mixed_archive() {
    std::vector<Bytes> entries;
    entries.push_back(encode_span_shape({picture_frame(12, 8, 4, 3, 20, false),
                                         picture_frame(10, 6, 2, 5, 40, true),
                                         picture_frame(6, 5, -3, 8, 60, false)}));
    entries.push_back(encode_tile_shape({numbered_tile(1), numbered_tile(65), numbered_tile(129)}));
    entries.emplace_back(); // empty entry
    entries.push_back(encode_span_shape({picture_frame(16, 4, 8, 2, 80, true)}));
    // A tile entry of 40 bytes, shorter than one tile: its first four bytes are not 40.
    Bytes short_tile;
    for (int i = 0; i < 40; ++i) {
        short_tile.push_back(static_cast<std::uint8_t>(0x90 + i));
    }
    entries.push_back(short_tile);
    // A span-coded entry whose offset0 equals its length: no frame bytes at all.
    entries.push_back({12, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0});
    return flx_build(entries, "morvel fuzz seed");
}

// A few entries of the demo archive, each under 2 KB, with several frames where they have.
Bytes demo_sample_archive() {
    std::vector<Bytes> entries;
    bool have_tiles = false;
    int spans = 0;
    for (const DemoShape& shape : demo_shapes()) {
        if (shape.entry.empty() || shape.entry.size() > 2048) {
            continue;
        }
        if (shape.tiles && !have_tiles && shape.entry.size() >= 128) {
            entries.push_back(shape.entry);
            have_tiles = true;
        } else if (!shape.tiles && spans < 2 && get_u32(shape.entry, 4) > 8) {
            entries.push_back(shape.entry);
            ++spans;
        }
        if (have_tiles && spans == 2) {
            break;
        }
    }
    return flx_build(entries, "morvel fuzz demo sample");
}

// Damaged archives: counts and offsets that point nowhere useful.
std::vector<Bytes> damaged_archives() {
    const Bytes good = encode_span_shape({picture_frame(8, 4, 2, 1, 30, true)});
    std::vector<Bytes> out;
    out.push_back(flx_build_raw(0, {}, {}));
    out.push_back(flx_build_raw(70000, {{144, static_cast<std::int32_t>(good.size())}}, good));
    out.push_back(flx_build_raw(0xFFFFFFFFU, {{200000, 50}, {0, 0}}, {}));
    out.push_back(flx_build_raw(2, {{136, 0x7FFFFFFF}, {4, 60}}, good));
    Bytes odd = good;
    set_u32(odd, 4, 13);
    out.push_back(flx_build_raw(1, {{136, static_cast<std::int32_t>(odd.size())}}, odd));
    Bytes cut = flx_build({good, good});
    cut.resize(cut.size() - 9);
    out.push_back(cut);
    return out;
}

Palette gradient(int shift) {
    Palette p{};
    for (int i = 0; i < 256; ++i) {
        p[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>((i + shift) & 63),
                                          static_cast<std::uint8_t>((i * 3 + shift) & 63),
                                          static_cast<std::uint8_t>((255 - i) & 63)};
    }
    return p;
}

struct Writer {
    std::filesystem::path dir;
    int count = 0;

    void put(const Bytes& bytes) {
        char name[32];
        std::snprintf(name, sizeof name, "seed-%03d", count++);
        if (!write_file((dir / name).string(), bytes)) {
            std::fprintf(stderr, "can't write %s\n", (dir / name).c_str());
            std::exit(1);
        }
    }
};

void draw_shape_seeds(Writer& out) {
    const Bytes mixed = mixed_archive();
    struct Choice {
        std::uint8_t flags;
        std::int16_t shape;
        std::int16_t frame;
    };
    const Choice choices[] = {
        {0, 0, 0},
        {DRAW_ROTATED, 0, 1},
        {DRAW_BACKDROP, 0, 2},
        {3, 0, 5},
        {0, 1, 2},
        {1, 1, 0},
        {0, 2, 0},
        {0, 3, 0},
        {3, 3, 0},
        {0, 4, 0},
        {0, 4, -1},
        {2, 5, 0},
        {0, -1, 0},
        {0, 6, 0},
        {1, 32767, 0},
    };
    for (const Choice& c : choices) {
        out.put(draw_shape_input(c.flags, c.shape, c.frame, 0, 0, mixed));
    }
    out.put(draw_shape_input(DRAW_BACKDROP, 0, 1, -5, 300, mixed));
    const Bytes demo = demo_sample_archive();
    for (std::int16_t shape = 0; shape < 3; ++shape) {
        out.put(draw_shape_input(static_cast<std::uint8_t>(shape), shape, 1, 0, 0, demo));
    }
    std::int16_t shape = 0;
    for (const Bytes& damaged : damaged_archives()) {
        out.put(draw_shape_input(0, shape, 1, 0, 0, damaged));
        shape = static_cast<std::int16_t>(1 - shape);
    }
    // A transposed frame whose run-coded spans come close to filling the decoder's stage
    // before it is handed on: two spans of the longest length and two short ones, all repeat
    // runs. Random mutations make about two pixels a byte, far from that size on their own,
    // so without this seed a fault in the stage's bound would go unnoticed.
    Frame full;
    full.extent_right = 10;
    full.extent_down = 10;
    for (int i = 0; i < 4; ++i) {
        Span span;
        span.dy = static_cast<std::int16_t>(i);
        span.run_coded = true;
        span.pixels.assign(static_cast<std::size_t>(i < 2 ? MAX_SPAN_PIXELS : 100),
                           static_cast<std::uint8_t>(7 + i));
        full.spans.push_back(span);
    }
    out.put(draw_shape_input(DRAW_ROTATED, 0, 0, 0, 0, flx_build({encode_span_shape({full})})));
    // Transposed frames wide and tall enough for the column writes in groups of sixteen: a
    // solid block of 20 x 130 (more spans than one batch holds), two bars side by side (every
    // row two spans, so every column of the transposed frame two writes; the first bar too
    // narrow for a group of its own), and a slanted band
    // (columns starting at different rows, with a long stretch in common).
    std::vector<std::uint8_t> block(20 * 130);
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<std::uint8_t>(1 + (i * 7) % 250);
    }
    std::vector<std::uint8_t> bars(40 * 40);
    std::vector<std::uint8_t> band(60 * 40);
    for (std::size_t y = 0; y < 40; ++y) {
        for (std::size_t x = 0; x < 40; ++x) {
            const bool on_bar = x < 8 || x >= 22;
            bars[y * 40 + x] = on_bar ? static_cast<std::uint8_t>(1 + (x + 3 * y) % 200) : 0;
        }
        for (std::size_t x = 0; x < 60; ++x) {
            const bool on_band = x >= y / 2 && x < y / 2 + 40;
            band[y * 60 + x] = on_band ? static_cast<std::uint8_t>(1 + (x * 5 + y) % 200) : 0;
        }
    }
    const Bytes big =
        flx_build({encode_span_shape({frame_from_image(20, 130, block.data(), 0, 0, 0, false)}),
                   encode_span_shape({frame_from_image(40, 40, bars.data(), 0, 0, 0, false)}),
                   encode_span_shape({frame_from_image(60, 40, band.data(), 0, 0, 0, false)})},
                  "morvel fuzz seed, large frames");
    for (std::int16_t shape = 0; shape < 3; ++shape) {
        out.put(draw_shape_input(DRAW_ROTATED, shape, 0, 0, 0, big));
    }
    // The screen as 32-bit pixels at each scale, the glyphs painted before it cut by each edge
    // of the screen (their cell from the box fields: x = width % (screen width + 16) - 8,
    // likewise y) and once whole.
    struct Argb {
        std::int16_t shape;
        std::int16_t box_width;
        std::int16_t box_height;
    };
    const Argb argb[] = {{0, 3, 2}, {1, 333, 100}, {2, 100, 204}, {0, 60, 60}};
    for (std::uint8_t scale = 0; scale < 4; ++scale) {
        const Argb& a = argb[scale];
        const auto flags = static_cast<std::uint8_t>(DRAW_ARGB | scale * DRAW_ARGB_SCALE);
        out.put(draw_shape_input(flags, a.shape, 0, a.box_width, a.box_height, mixed));
    }
}

void palette_seeds(Writer& out) {
    const Bytes main = palettes_flx({gradient(0), gradient(7)});
    const Bytes intro = intro_flx({gradient(3), gradient(11)}, {0xA5, 0x01});
    for (const Bytes* file : {&main, &intro}) {
        out.put(palette_input(INDEX_IS_COUNT, 0, *file));
        out.put(palette_input(INDEX_IS_LAST, 0, *file));
        out.put(palette_input(INDEX_16_BIT, 1, *file));
        out.put(palette_input(INDEX_16_BIT, -1, *file));
        out.put(palette_input(INDEX_32_BIT, 70000, *file));
    }
    Bytes short_file = main;
    short_file.resize(128 + 16 + 100); // shorter than one palette
    out.put(palette_input(INDEX_16_BIT, 0, short_file));
    out.put(palette_input(INDEX_16_BIT, 0, flx_build_raw(1, {{5000, 768}}, {})));
    out.put(palette_input(INDEX_IS_COUNT, 0, flx_build_raw(0xFFFFFFFFU, {{0, 768}}, {})));
    out.put(palette_input(INDEX_16_BIT, 0, {}));
}

void session_seeds(Writer& out) {
    const Bytes mixed = mixed_archive();
    // Every command once, in table order.
    std::vector<std::uint8_t> every;
    for (std::uint8_t key = 0; key < S_KEY_COUNT; ++key) {
        if (key == S_ESC) {
            continue;
        }
        every.push_back(key);
        if (key == S_GOTO) {
            every.push_back(5);
        } else if (key == S_LOAD) {
            every.push_back(P_HALF);
            every.push_back(1);
        } else if (key == S_EXTENDED_RAW) {
            every.push_back(77);
        } else if (key == S_RAW) {
            every.push_back('x');
        }
    }
    out.put(session_input(0, 0, every, mixed));
    out.put(session_input(0x10, 3, every, mixed)); // -svga
    // Browsing frames and palettes up to the count and back.
    out.put(session_input(0, 0,
                          {S_PLUS, S_PLUS, S_PLUS, S_MINUS, S_ROTATE_UPPER, S_BACKDROP_LOWER,
                           S_STAR, S_STAR, S_STAR, S_STAR, S_SLASH, S_PALETTE_UPPER, S_SLASH,
                           S_SPACE, S_SPACE, S_END, S_LEFT, S_PGDN, S_PGUP},
                          mixed));
    // Every path of the load prompt, one after the other.
    std::vector<std::uint8_t> loads;
    for (std::uint8_t path = 0; path < P_PATH_COUNT; ++path) {
        loads.push_back(S_LOAD);
        loads.push_back(path);
        if (path == P_TYPED) {
            for (const char c : std::string("adir/../shapes.vga")) {
                loads.push_back(static_cast<std::uint8_t>(c));
            }
            loads.push_back(1);
        }
        loads.push_back(static_cast<std::uint8_t>(path));
        loads.push_back(S_RIGHT);
    }
    out.put(session_input(0x20, 12, loads, mixed));
    // Shape numbers at "G", the fuzzed archive as palette files, then missing palette files.
    std::vector<std::uint8_t> gotos;
    for (std::uint8_t line = 0; line < 16; ++line) {
        gotos.push_back(S_GOTO);
        gotos.push_back(line);
        gotos.push_back(S_STAR);
    }
    out.put(session_input(PALETTE_FUZZED | (PALETTE_FUZZED << 2U), 4, gotos, mixed));
    out.put(session_input(PALETTE_MISSING | (PALETTE_MISSING << 2U) | 0x40, 5,
                          {S_PALETTE_LOWER, S_STAR, S_SLASH, S_PALETTE_UPPER}, mixed));
    for (std::uint8_t args = 2; args < 8; ++args) {
        out.put(session_input(static_cast<std::uint8_t>(args << 4U), args, {S_RIGHT, S_PLUS, S_END},
                              mixed));
    }
    for (const Bytes& damaged : damaged_archives()) {
        out.put(session_input(0, 0, {S_PLUS, S_MINUS, S_RIGHT, S_PLUS, S_END, S_STAR}, damaged));
    }
    out.put(session_input(0, 1, {S_PLUS, S_RIGHT, S_ROTATE_LOWER, S_PLUS}, demo_sample_archive()));
    // "-svga" on a display with too little video memory for 640 x 480.
    out.put(session_input(0x10 | SESSION_SMALL_DISPLAY, 0, {S_RIGHT, S_PLUS}, mixed));
    // A typed path that wraps onto the next row, Backspace back over the row's start, and the
    // script ending within the line.
    std::vector<std::uint8_t> wrapped{S_LOAD, P_TYPED};
    wrapped.insert(wrapped.end(), 45, 'a');
    wrapped.insert(wrapped.end(), 10, static_cast<std::uint8_t>(KEY_BACKSPACE));
    out.put(session_input(0, 0, wrapped, mixed));
    // The runs that end at start-up or only print the usage, and one without "shapes.vga" that
    // browses "half.vga"; "-svga /?" also on a small display.
    for (std::uint8_t run = 0; run < 8; ++run) {
        out.put(session_input(static_cast<std::uint8_t>(PALETTE_OTHER_RUN | (run << 4U)), 0,
                              {S_RIGHT, S_PLUS, S_LOAD, P_SHAPES, 0}, mixed));
    }
    out.put(session_input(static_cast<std::uint8_t>(PALETTE_OTHER_RUN | (R_HELP_AFTER_SVGA << 4U) |
                                                    SESSION_SMALL_DISPLAY),
                          0, {}, mixed));
    // Numbers above 2^31 and control keys in typed lines, input ending at a prompt and
    // between an extended key's 0 and its scan code within a typed path.
    out.put(
        session_input(0, L_ABOVE_2_31, {S_GOTO, L_CONTROL, S_RIGHT, S_GOTO, L_ABOVE_2_31}, mixed));
    out.put(session_input(0, 1, {S_RIGHT, S_GOTO, L_INPUT_ENDS, S_RIGHT}, mixed));
    out.put(session_input(0, L_INPUT_ENDS, {S_RIGHT}, mixed));
    out.put(session_input(0, 1, {S_LOAD, P_TYPED, 'a', 0, SCAN_LEFT, 'b', 1, 0, S_LOAD, P_TYPED, 0},
                          mixed));
    // Files changed between keys: each change once, on the default archive and on the named
    // ones (half.vga, the 79-character path, the one in a subdirectory), the intro palette in
    // use, and changes made while the help waits for its key, reported together later.
    std::vector<std::uint8_t> changes;
    for (std::uint8_t change = 0; change < C_CHANGE_COUNT; ++change) {
        changes.insert(changes.end(), {S_CHANGE, change, S_RIGHT});
    }
    changes.insert(changes.end(), {S_CHANGE, C_ARCHIVE_REMOVED, S_CHANGE, C_ARCHIVE_BACK});
    for (const std::uint8_t args : {0, 2, 6, 7}) {
        out.put(session_input(static_cast<std::uint8_t>(args << 4U), 5, changes, mixed));
    }
    out.put(session_input(0, 2,
                          {S_PALETTE_UPPER, S_CHANGE, C_INTRO_FUZZED, S_CHANGE, C_INTRO_REMOVED,
                           S_CHANGE, C_INTRO_GOOD, S_CHANGE, C_MAIN_REMOVED},
                          mixed));
    out.put(session_input(0, 3,
                          {S_RAW, '?', S_CHANGE, C_ARCHIVE_OTHER, S_CHANGE, C_MAIN_FUZZED, S_RIGHT,
                           S_CHANGE, C_INTRO_GOOD, S_LOAD, P_HALF, 1, S_CHANGE, C_ARCHIVE_HALF},
                          mixed));
}

// Terminal input: the key sequences of each terminal family, replies to the queries, text
// in UTF-8 and broken sequences; the first byte chooses the reads (0x80 keeps replies).
void key_decoder_seeds(Writer& out) {
    const std::vector<std::string> streams = {
        "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[1;5A\x1bOH\x1bOF\x1b[H\x1b[F",
        "\x1bOP\x1bOQ\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~\x1b[1;2P",
        "\x1b[1~\x1b[4~\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[[A\x1b[[E",
        "\x1b[7~\x1b[8~\x1b[a\x1bOd\x1b[2$\x1b[5^\x1b[11@",
        "ab\r\n\x7f\b\t\x1b[Z\x1b\x1b\x1bx\x1bOM\x1bOp",
        "\x1b[?62;4;22c\x1b[6;16;8t\x1b[4;400;640t\x1b_Gi=31;OK\x1b\\",
        "\x1b]11;rgb:0000/0000/0000\x07\x1bP>|xterm\x1b\\\x1b[M !!\x1b[<0;1;2M",
        "\xc3\xa9\xe2\x96\x88\xce\xb1\xe2\x82\xac\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xff",
        "\x1b[1\x1b[B\x1b[1\r\x1b_Gi=1\x1b[A\x1b[99~\x1bO5A",
        // Esc O with a final byte of no key, then broken by an Esc and by a control byte.
        "\x1bOZ\x1bO\x1b[A\x1bO\x01\x1bO1234567890A",
        // Numbers too long, parameters beyond what is kept, rxvt's '$' after no number.
        "\x1b[1234~\x1b[3;5~\x1b[" + std::string(80, '1') + "~\x1b[$\x1b[1;2$",
        // The look-alike letters: Greek small beta and mu, the ohm sign.
        "\xce\xb2\xce\xbc\xe2\x84\xa6",
        // UTF-8 cut short by ASCII, by an Esc and at the end; a NUL byte between.
        std::string("\xc3"
                    "A\xe2\x96\x1b[A\xf0\x9f"
                    "b\0c\xce",
                    13),
    };
    std::uint8_t seed = 0;
    for (const std::string& stream : streams) {
        for (const std::uint8_t first : {seed, static_cast<std::uint8_t>(seed | 0x80U)}) {
            Bytes input{first};
            input.insert(input.end(), stream.begin(), stream.end());
            out.put(input);
        }
        seed = static_cast<std::uint8_t>(seed + 37);
    }
}

// --- pack_input: manifests with each kind of bad field, PNG files of every colour type --------

// A PNG file written by libpng: width x height pixels of colour_type at depth bits, rows packed
// as PNG keeps them (row_bytes each), with a palette and tRNS bytes where given. Invalid
// palette indices are written as they are (the reader must refuse them).
Bytes png_file(int width, int height, int colour_type, int depth, bool interlaced,
               const Bytes& rows, const Bytes& plte = {}, const Bytes& trns = {}) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "libpng can't write a %dx%d seed\n", width, height);
        std::exit(1);
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    png_set_check_for_invalid_index(png, -1);
    // Stored, unfiltered rows: the pixel bytes stand in the file as they are, for the fuzzer
    // to change (the harness mends the chunk's CRC; the stream's own checksum, checked after
    // the last row, is only a warning).
    png_set_compression_level(png, 0);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 depth, colour_type, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!plte.empty()) {
        std::vector<png_color> colours(plte.size() / 3);
        for (std::size_t i = 0; i < colours.size(); ++i) {
            colours[i] = {plte[3 * i], plte[3 * i + 1], plte[3 * i + 2]};
        }
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    }
    if (!trns.empty()) {
        if (colour_type == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
        } else {
            png_color_16 key{};
            key.gray = trns[0];
            key.red = trns[0];
            key.green = trns.size() > 1 ? trns[1] : 0;
            key.blue = trns.size() > 2 ? trns[2] : 0;
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }
    png_write_info(png, info);
    const std::size_t row_bytes = rows.size() / static_cast<std::size_t>(height);
    std::vector<png_bytep> row_pointers(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < row_pointers.size(); ++y) {
        row_pointers[y] = const_cast<png_bytep>(rows.data() + y * row_bytes);
    }
    png_write_image(png, row_pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Row bytes of a pattern, (width * channels * depth + 7) / 8 a row; indexed pixels stay below
// colours (at depth 8 and below).
Bytes png_rows(int width, int height, int channels, int depth, int colours = 256) {
    const std::size_t row_bytes = (static_cast<std::size_t>(width * channels * depth) + 7) / 8;
    Bytes rows(row_bytes * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    if (colours < 256 && depth <= 8) {
        // Every packed pixel reduced below the palette's size.
        const unsigned per_byte = 8U / static_cast<unsigned>(depth);
        const unsigned mask = (1U << static_cast<unsigned>(depth)) - 1U;
        for (std::uint8_t& b : rows) {
            unsigned v = 0;
            for (unsigned k = 0; k < per_byte; ++k) {
                const unsigned shift = k * static_cast<unsigned>(depth);
                const unsigned pixel = ((b >> shift) & mask) % static_cast<unsigned>(colours);
                v |= pixel << shift;
            }
            b = static_cast<std::uint8_t>(v);
        }
    }
    return rows;
}

Bytes palette_bytes(int colours) {
    Bytes plte;
    for (int i = 0; i < colours; ++i) {
        plte.push_back(static_cast<std::uint8_t>(i * 5));
        plte.push_back(static_cast<std::uint8_t>(255 - i));
        plte.push_back(static_cast<std::uint8_t>(i * 91));
    }
    return plte;
}

// Sets the big-endian 32-bit value at `at` and the CRC of the chunk whose type starts at
// chunk_type, so that libpng reads the changed header rather than refusing its checksum.
void set_png_u32(Bytes& png, std::size_t at, std::uint32_t v, std::size_t chunk_type,
                 std::size_t chunk_length) {
    for (std::size_t i = 0; i < 4; ++i) {
        png[at + i] = static_cast<std::uint8_t>(v >> (24U - 8U * i));
    }
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, png.data() + chunk_type, static_cast<uInt>(4 + chunk_length)));
    for (std::size_t i = 0; i < 4; ++i) {
        png[chunk_type + 4 + chunk_length + i] = static_cast<std::uint8_t>(crc >> (24U - 8U * i));
    }
}

void pack_png_seeds(Writer& out) {
    struct Kind {
        int colour_type;
        int depth;
        int channels;
        bool interlaced;
        int colours; // indexed: palette entries
        Bytes trns;
    };
    const Kind kinds[] = {
        {PNG_COLOR_TYPE_PALETTE, 8, 1, false, 256, {0, 128}},
        {PNG_COLOR_TYPE_PALETTE, 1, 1, false, 2, {}},
        {PNG_COLOR_TYPE_PALETTE, 2, 1, true, 3, {7}},
        {PNG_COLOR_TYPE_PALETTE, 4, 1, false, 16, {}},
        {PNG_COLOR_TYPE_GRAY, 1, 1, false, 0, {}},
        {PNG_COLOR_TYPE_GRAY, 2, 1, false, 0, {}},
        {PNG_COLOR_TYPE_GRAY, 4, 1, true, 0, {}},
        {PNG_COLOR_TYPE_GRAY, 8, 1, false, 0, {9}},
        {PNG_COLOR_TYPE_GRAY, 16, 1, false, 0, {}},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, false, 0, {}},
        {PNG_COLOR_TYPE_GRAY_ALPHA, 16, 2, true, 0, {}},
        {PNG_COLOR_TYPE_RGB, 8, 3, false, 0, {11, 48, 85}},
        {PNG_COLOR_TYPE_RGB, 16, 3, false, 0, {}},
        {PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, true, 0, {}},
        {PNG_COLOR_TYPE_RGB_ALPHA, 16, 4, false, 0, {}},
    };
    int transparent = -1;
    bool mend = false;
    for (const Kind& k : kinds) {
        const int w = 7;
        const int h = 5;
        const bool indexed = k.colour_type == PNG_COLOR_TYPE_PALETTE;
        mend = !mend;
        out.put(
            pack_png_input(transparent, mend,
                           png_file(w, h, k.colour_type, k.depth, k.interlaced,
                                    png_rows(w, h, k.channels, k.depth, indexed ? k.colours : 256),
                                    indexed ? palette_bytes(k.colours) : Bytes{}, k.trns)));
        transparent = transparent + 9 > PACK_MAX_TRANSPARENT ? -1 : transparent + 9;
    }
    // Indexed pixels inside a palette of 20 and beyond it, at 8 bits; beyond one of 5 at 4;
    // and at both depths a picture whose only pixel outside is its last, equal to the
    // palette's size (the first index that is no entry).
    out.put(pack_png_input(-1, true,
                           png_file(6, 3, PNG_COLOR_TYPE_PALETTE, 8, false,
                                    png_rows(6, 3, 1, 8, 20), palette_bytes(20))));
    out.put(pack_png_input(
        -1, true,
        png_file(6, 3, PNG_COLOR_TYPE_PALETTE, 8, false, png_rows(6, 3, 1, 8), palette_bytes(20))));
    out.put(pack_png_input(
        3, false,
        png_file(5, 2, PNG_COLOR_TYPE_PALETTE, 4, false, png_rows(5, 2, 1, 4), palette_bytes(5))));
    Bytes last_out = png_rows(6, 3, 1, 8, 20);
    last_out.back() = 20;
    out.put(pack_png_input(
        -1, true, png_file(6, 3, PNG_COLOR_TYPE_PALETTE, 8, false, last_out, palette_bytes(20))));
    last_out = png_rows(4, 2, 1, 4, 5); // two pixels a byte, the last in the low nibble
    last_out.back() = static_cast<std::uint8_t>((last_out.back() & 0xF0U) | 5U);
    out.put(pack_png_input(
        2, true, png_file(4, 2, PNG_COLOR_TYPE_PALETTE, 4, false, last_out, palette_bytes(5))));
    // Damaged files: cut short in the header, in the pixels, before the end; not a PNG; too
    // wide, too tall (the header's CRC mended); a zero width; a broken checksum.
    const Bytes good = png_file(9, 9, PNG_COLOR_TYPE_RGB, 8, false, png_rows(9, 9, 3, 8));
    constexpr std::size_t IHDR_TYPE = 12;
    constexpr std::size_t IHDR_LENGTH = 13;
    for (const std::size_t cut :
         {std::size_t{8}, std::size_t{20}, std::size_t{40}, good.size() / 2, good.size() - 12}) {
        out.put(pack_png_input(-1, cut % 2 == 0,
                               Bytes(good.begin(), good.begin() + static_cast<long>(cut))));
    }
    Bytes not_png = good;
    not_png[1] = 'Q';
    out.put(pack_png_input(-1, true, not_png));
    out.put(pack_png_input(-1, false, Bytes(good.begin(), good.begin() + 5)));
    for (const auto& [at, value] :
         {std::pair{std::size_t{16}, 5000U}, std::pair{std::size_t{20}, 4097U},
          std::pair{std::size_t{16}, 0U}, std::pair{std::size_t{20}, 4096U}}) {
        Bytes big = good;
        set_png_u32(big, at, value, IHDR_TYPE, IHDR_LENGTH);
        out.put(pack_png_input(-1, false, big));
    }
    Bytes bad_crc = good;
    bad_crc[IHDR_TYPE + 4 + IHDR_LENGTH] ^= 0x5AU;
    out.put(pack_png_input(-1, false, bad_crc));
}

// Every field of a manifest as export writes it, in two entries (one span-coded, one of
// tiles) and three frames.
nlohmann::json good_manifest() {
    using nlohmann::json;
    return json{
        {"rotated", false},
        {"opaque", false},
        {"entry_count", 4},
        {"palette", {{"file", "palettes.flx"}, {"index", 1}, {"format", "main"}}},
        {"entries", json::array({{{"shape", 0}, {"encoding", "span-coded"}, {"frames", 2}},
                                 {{"shape", 2}, {"encoding", "tile"}, {"frames", 1}}})},
        {"frames", json::array({{{"shape", 0},
                                 {"frame", 0},
                                 {"file", "s0/f0.png"},
                                 {"mask", "s0/f0_mask.png"},
                                 {"width", 3},
                                 {"height", 2},
                                 {"hot_x", 1},
                                 {"hot_y", -1},
                                 {"transparent_index", nullptr}},
                                {{"shape", 0},
                                 {"frame", 1},
                                 {"file", nullptr},
                                 {"width", 0},
                                 {"height", 5},
                                 {"hot_x", -32768},
                                 {"hot_y", 32767}},
                                {{"shape", 2},
                                 {"frame", 0},
                                 {"file", "t.png"},
                                 {"width", 8},
                                 {"height", 8},
                                 {"hot_x", 0},
                                 {"hot_y", 0},
                                 {"transparent_index", 255}}})},
        {"damaged", json::array({{{"shape", 1}, {"frame", 0}}, {{"shape", 3}}})},
    };
}

void pack_manifest_seeds(Writer& out) {
    using nlohmann::json;
    using Change = void (*)(json&);
    // One change to the good manifest each: the good one itself, other valid choices, then a
    // bad field of every kind (wrong type, out of range, missing, listed twice, a path out of
    // the folder, a shape not below entry_count, a frame beyond its entry).
    const Change changes[] = {
        [](json&) {},
        [](json& m) { m["rotated"] = true, m["opaque"] = true, m["palette"] = nullptr; },
        [](json& m) {
            m["palette"] = {{"builtin", "grey"}}, m["palette"]["format"] = "x";
        },
        [](json& m) { m["palette"]["format"] = "intro"; },
        [](json& m) { m.erase("palette"), m.erase("entries"), m.erase("damaged"); },
        [](json& m) { m.erase("entry_count"), m["entries"][0]["encoding"] = "empty"; },
        [](json& m) { m["entries"][0]["encoding"] = "damaged"; },
        [](json& m) { m["rotated"] = "yes"; },
        [](json& m) { m["opaque"] = 1; },
        [](json& m) { m["entry_count"] = 65536; },
        [](json& m) { m["entry_count"] = -1; },
        [](json& m) { m["entry_count"] = 18446744073709551615U; },
        [](json& m) { m["entry_count"] = 2.5; },
        [](json& m) { m["entry_count"] = "4"; },
        [](json& m) { m["palette"] = 7; },
        [](json& m) { m["palette"].erase("file"); },
        [](json& m) { m["palette"]["file"] = nullptr; },
        [](json& m) { m["palette"]["index"] = 32768; },
        [](json& m) { m["palette"]["format"] = "other"; },
        [](json& m) {
            m["entries"] = {{"shape", 0}};
        },
        [](json& m) { m["entries"][1] = "tile"; },
        [](json& m) { m["entries"][0]["encoding"] = "rle"; },
        [](json& m) { m["entries"][0]["encoding"] = 3; },
        [](json& m) { m["entries"][0].erase("frames"); },
        [](json& m) { m["entries"][0]["frames"] = 32769; },
        [](json& m) { m["entries"][1]["shape"] = 0; },
        [](json& m) { m["entries"][1]["shape"] = 65535; },
        [](json& m) { m.erase("frames"); },
        [](json& m) { m["frames"] = "all"; },
        [](json& m) { m["frames"][2] = json::array(); },
        [](json& m) { m["frames"][0].erase("hot_y"); },
        [](json& m) { m["frames"][0]["hot_x"] = 32768; },
        [](json& m) { m["frames"][0]["width"] = -1; },
        [](json& m) { m["frames"][0]["frame"] = 32768; },
        [](json& m) { m["frames"][0]["file"] = 12; },
        [](json& m) { m["frames"][0]["mask"] = false; },
        [](json& m) { m["frames"][0]["transparent_index"] = 256; },
        [](json& m) { m["frames"][0]["transparent_index"] = "0"; },
        [](json& m) { m["frames"][0]["file"] = "/etc/f0.png"; },
        [](json& m) { m["frames"][0]["file"] = "s0/../../f0.png"; },
        [](json& m) { m["frames"][0]["file"] = "s0//f0.png"; },
        [](json& m) { m["frames"][0]["file"] = "./f0.png"; },
        [](json& m) { m["frames"][0]["file"] = "s0/"; },
        [](json& m) { m["frames"][0]["mask"] = std::string("m\0.png", 6); },
        [](json& m) { m["frames"][0]["mask"] = ".."; },
        [](json& m) { m["frames"][0]["file"] = ""; },
        [](json& m) { m["frames"][1]["width"] = 4; },
        [](json& m) { m["frames"][2]["shape"] = 0, m["frames"][2]["frame"] = 1; },
        [](json& m) { m["entry_count"] = 2; },
        [](json& m) { m["entry_count"] = 1, m.erase("entries"); },
        [](json& m) { m["frames"][2]["shape"] = 1; },
        [](json& m) { m["frames"][1]["frame"] = 2; },
        [](json& m) { m["frames"][2]["width"] = 4; },
        [](json& m) { m["frames"][2]["height"] = 16; },
        [](json& m) {
            m["damaged"] = {{"shape", 1}};
        },
        [](json& m) { m["damaged"][1] = 1; },
        [](json& m) { m["damaged"][0]["frame"] = -1; },
        [](json& m) { m["damaged"][1].erase("shape"); },
    };
    for (const Change change : changes) {
        json manifest = good_manifest();
        change(manifest);
        out.put(pack_manifest_input(0, manifest.dump()));
    }
    // Text that is no manifest: not JSON, cut short, an array, a string; and the good one read
    // as the start of a text longer than a manifest may be.
    const std::string good = good_manifest().dump(2);
    for (const std::string& text :
         {std::string("{\"frames\": [}"), good.substr(0, good.size() / 2), std::string("[1, 2]"),
          std::string("\"manifest\""), std::string()}) {
        out.put(pack_manifest_input(0, text));
    }
    out.put(pack_manifest_input(PACK_TOO_LONG, good));
}

// Arrays nested levels deep around an empty one.
nlohmann::json nested_arrays(int levels) {
    nlohmann::json value = nlohmann::json::array();
    for (int i = 1; i < levels; ++i) {
        value = nlohmann::json::array({value});
    }
    return value;
}

// Manifests of a hostile hand: names with terminal controls in them (accepted, or refused with
// the name in the message), nesting up to the limit and one level past it (in a field pack
// doesn't read, so that only the depth decides), brackets and an escaped quote inside a
// string, and bytes after a NUL.
void pack_hostile_seeds(Writer& out) {
    using nlohmann::json;
    using Change = void (*)(json&);
    const Change changes[] = {
        [](json& m) {
            m["frames"][0]["file"] = "\x1b]0;PWNED\x07\x1b]52;c;cHduZWQ=\x07\x1b[2J.png";
        },
        [](json& m) {
            m["frames"][2]["file"] = "t\xc2\x9b"
                                     "2J\x7f\t.png";
        },
        [](json& m) { m["frames"][0]["mask"] = "\x1b[2J/../m.png"; },
        [](json& m) { m["frames"][0]["file"] = "/\x1b]0;x\x07.png"; },
        [](json& m) { m["archive"] = nested_arrays(MAX_MANIFEST_DEPTH - 1); },
        [](json& m) { m["archive"] = nested_arrays(MAX_MANIFEST_DEPTH); },
        [](json& m) { m["archive"] = "\\\"" + std::string(40, '[') + "{"; },
    };
    for (const Change change : changes) {
        json manifest = good_manifest();
        change(manifest);
        out.put(pack_manifest_input(0, manifest.dump()));
    }
    const std::string good = good_manifest().dump();
    out.put(pack_manifest_input(0, good + std::string(1, '\0') + "garbage"));
    out.put(pack_manifest_input(0, std::string(4096, '[')));
    out.put(pack_manifest_input(0, std::string(MAX_MANIFEST_DEPTH + 1, '[') +
                                       std::string(MAX_MANIFEST_DEPTH + 1, ']')));
}

void pack_input_seeds(Writer& out) {
    pack_manifest_seeds(out);
    pack_png_seeds(out);
    pack_hostile_seeds(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: morvel-fuzz-seeds DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    struct Set {
        const char* name;
        void (*make)(Writer&);
    };
    const Set sets[] = {{"draw_shape", draw_shape_seeds},
                        {"palette", palette_seeds},
                        {"session", session_seeds},
                        {"key_decoder", key_decoder_seeds},
                        {"pack_input", pack_input_seeds}};
    for (const Set& set : sets) {
        Writer out{root / set.name};
        std::filesystem::create_directories(out.dir);
        set.make(out);
        std::printf("%s: %d seeds\n", set.name, out.count);
    }
    return 0;
}
