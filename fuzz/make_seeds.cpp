// Writes the seed corpora of the fuzzers, built with the project's own writer:
//   morvel-fuzz-seeds DIR    writes DIR/draw_shape/*, DIR/palette/*, DIR/session/* and
//                            DIR/key_decoder/*.
// The seeds are small on purpose: both shape encodings, several frames, raw and run-coded
// spans, hot spots outside the image, an empty entry, a short tile, an entry without frame
// bytes, damaged counts and offsets, palette files of both widths, and key scripts that
// reach every key command.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "screen/scan_codes.h"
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
                        {"key_decoder", key_decoder_seeds}};
    for (const Set& set : sets) {
        Writer out{root / set.name};
        std::filesystem::create_directories(out.dir);
        set.make(out);
        std::printf("%s: %d seeds\n", set.name, out.count);
    }
    return 0;
}
