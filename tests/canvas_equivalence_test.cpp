// The span writes, the span decoder and draw_shape set exactly the pixels (and clear exactly
// the text marks) that one clipped plot per pixel would. Each write or span list is checked
// against a plain model that plots pixel by pixel: tables of lengths and of positions around
// every edge of the canvas, both orientations, and seeded random span lists and archives.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/shape_draw.h"
#include "formats/flx_file.h"
#include "formats/span_decoder.h"
#include "screen/canvas_reference.h"
#include "screen/framebuffer.h"
#include "screen/platform.h"
#include "tests/test_support.h"
#include "viewer/state.h"
#include "writer/flx_writer.h"
#include "writer/shape_encoder.h"

namespace {

constexpr std::uint8_t UNTOUCHED = 0xEE;
constexpr std::uint8_t MARKED = 0x77;

// A canvas with a pitch wider than its width (the bytes past the width must stay as they
// are) and a text mask, and beside it the model: the same bytes written pixel by pixel.
struct Pair {
    int width;
    int height;
    int pitch;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> mask;
    std::vector<std::uint8_t> model_pixels;
    std::vector<std::uint8_t> model_mask;
    Canvas canvas;
    Canvas model;

    Pair(int w, int h, int extra)
        : width(w), height(h), pitch(w + extra),
          pixels(static_cast<std::size_t>(pitch * h), UNTOUCHED),
          mask(static_cast<std::size_t>(pitch * h), MARKED), model_pixels(pixels),
          model_mask(mask), canvas{pixels.data(), mask.data(), pitch, w, h, false},
          model{model_pixels.data(), model_mask.data(), pitch, w, h, false} {}
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;

    void model_plot(std::uint8_t colour, std::int64_t x, std::int64_t y) {
        reference_plot(model, colour, x, y);
    }
    [[nodiscard]] bool same() const { return pixels == model_pixels && mask == model_mask; }
};

// Colours that differ from pixel to pixel, so that a shifted copy shows.
std::vector<std::uint8_t> colours_for(int count, int seed) {
    std::vector<std::uint8_t> c(static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t i = 0; i < c.size(); ++i) {
        c[i] = static_cast<std::uint8_t>((i * 29 + static_cast<std::size_t>(seed) * 7 + 1) % 251);
    }
    return c;
}

enum class Write { Row, FillRow, Column, FillColumn };
const char* name_of(Write w) {
    switch (w) {
    case Write::Row:
        return "row";
    case Write::FillRow:
        return "fill_row";
    case Write::Column:
        return "column";
    case Write::FillColumn:
        return "fill_column";
    }
    return "?";
}

// One write through the canvas call (or a one-write batch) and the model.
void write_both(Pair& p, Write kind, const std::vector<std::uint8_t>& colours, int count, int x,
                int y, bool batch) {
    const bool fill = kind == Write::FillRow || kind == Write::FillColumn;
    const bool column = kind == Write::Column || kind == Write::FillColumn;
    const std::uint8_t colour = 0x42;
    if (batch) {
        const CanvasWrite w{fill ? nullptr : colours.data(), x, y, count, colour};
        canvas_write_batch(p.canvas, &w, 1, column);
    } else if (kind == Write::Row) {
        canvas_row(p.canvas, colours.data(), count, x, y);
    } else if (kind == Write::FillRow) {
        canvas_fill_row(p.canvas, colour, count, x, y);
    } else if (kind == Write::Column) {
        canvas_column(p.canvas, colours.data(), count, x, y);
    } else {
        canvas_fill_column(p.canvas, colour, count, x, y);
    }
    reference_span(p.model, fill ? nullptr : colours.data(), colour, count, x, y, column);
}

// Lengths around the sizes where the copies change method, and longer than the canvas.
const int LENGTHS[] = {0,  1,  2,  3,  4,  5,   7,   8,   9,   15,  16,  17, 31,
                       32, 33, 63, 64, 65, 127, 128, 255, 256, 257, 300, 700};

// Start positions along the span for a canvas `extent` long: cut at the start, touching
// either edge, cut at the end, and wholly outside on both sides.
std::vector<int> starts_for(int length, int extent) {
    return {-length - 1,
            -length,
            -length + 1,
            -length / 2,
            -1,
            0,
            1,
            extent / 3,
            extent - length - 1,
            extent - length,
            extent - length + 1,
            extent - 1,
            extent,
            extent + 1};
}

TEST(CanvasEquivalence, EveryLengthAtEveryEdgeSetsThePixelsOfAPlotPerPixel) {
    for (const bool batch : {false, true}) {
        for (const Write kind : {Write::Row, Write::FillRow, Write::Column, Write::FillColumn}) {
            const bool column = kind == Write::Column || kind == Write::FillColumn;
            Pair p(150, 90, 13);
            const int along = column ? p.height : p.width;
            const int across = column ? p.width : p.height;
            for (const int length : LENGTHS) {
                const std::vector<std::uint8_t> colours = colours_for(length, length);
                for (const int start : starts_for(length, along)) {
                    for (const int line : {-1, 0, 1, across / 2, across - 1, across}) {
                        const int x = column ? line : start;
                        const int y = column ? start : line;
                        write_both(p, kind, colours, length, x, y, batch);
                        ASSERT_TRUE(p.same()) << name_of(kind) << (batch ? " (batch)" : "")
                                              << " length " << length << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(CanvasEquivalence, HugeAndExtremeSpansAreClippedWithoutOverflow) {
    struct Case {
        int x;
        int y;
        int count;
    };
    const Case cases[] = {{INT_MAX - 3, 5, 100},
                          {INT_MIN, 5, 100},
                          {-1000000, 5, 1000010},
                          {5, INT_MAX, 10},
                          {5, INT_MIN, 10},
                          {-5, 7, INT_MIN},
                          {-(1 << 30), 2, (1 << 30) + 3},
                          {7, -(1 << 30), (1 << 30) + 9}};
    for (const Write kind : {Write::FillRow, Write::FillColumn}) {
        Pair p(40, 30, 3);
        for (const Case& c : cases) {
            write_both(p, kind, {}, c.count, c.x, c.y, false);
            ASSERT_TRUE(p.same()) << name_of(kind) << " " << c.x << "," << c.y << " x" << c.count;
        }
    }
}

TEST(CanvasEquivalence, SeededRandomBatchesMatchThePlotPerPixelModel) {
    std::mt19937 rng(20240501);
    for (const bool column : {false, true}) {
        Pair p(97, 61, 7);
        std::vector<std::vector<std::uint8_t>> sources;
        std::vector<CanvasWrite> writes;
        for (int round = 0; round < 400; ++round) {
            writes.clear();
            sources.clear();
            // A third of the rounds the writes lie side by side, as the spans of a frame drawn
            // transposed do: column writes are then made sixteen at a time. Another third
            // has two to four writes to each column side by side, as a ring's spans give,
            // often overlapping within a column (the later must win) and sometimes with too
            // few rows in common to go together.
            const bool side_by_side = round % 3 == 1;
            const bool layered = round % 3 == 2;
            const int layers = layered ? 2 + static_cast<int>(rng() % 3) : 1;
            const int n = layered ? layers * (12 + static_cast<int>(rng() % 30))
                                  : 1 + static_cast<int>(rng() % 40);
            sources.reserve(static_cast<std::size_t>(n));
            const int first_x = static_cast<int>(rng() % 120) - 20;
            for (int i = 0; i < n; ++i) {
                const int length = side_by_side ? 30 + static_cast<int>(rng() % 70)
                                   : layered    ? 8 + static_cast<int>(rng() % 60)
                                                : LENGTHS[rng() % std::size(LENGTHS)];
                const int x = side_by_side ? first_x + i
                              : layered    ? first_x + i / layers
                                           : static_cast<int>(rng() % 140) - 30 - (length & 31);
                const int y = side_by_side ? static_cast<int>(rng() % 16) - 8
                              : layered    ? static_cast<int>(rng() % 50) - 8
                                           : static_cast<int>(rng() % 100) - 20;
                const bool fill = rng() % (side_by_side || layered ? 25 : 3) == 0;
                sources.push_back(colours_for(length, round + i));
                writes.push_back({fill ? nullptr : sources.back().data(), x, y, length,
                                  static_cast<std::uint8_t>(rng())});
            }
            canvas_write_batch(p.canvas, writes.data(), n, column);
            // Later writes win where they overlap, as in the batch's order.
            for (const CanvasWrite& w : writes) {
                reference_span(p.model, w.colours, w.colour, w.count, w.x, w.y, column);
            }
            ASSERT_TRUE(p.same()) << (column ? "columns" : "rows") << ", round " << round;
        }
    }
}

// --- the screen: text marks, clearing them, and the conversion to 32-bit pixels, also enlarged

// What screen_to_argb must give for a pixel value and a text mark.
std::uint32_t model_argb(const std::uint8_t* dac, std::uint8_t pixel, std::uint8_t mark) {
    if (mark == TEXT_INK) {
        return TEXT_INK_RGB;
    }
    if (mark == TEXT_PAPER) {
        return TEXT_PAPER_RGB;
    }
    const std::uint8_t* c = dac + 3 * pixel;
    return 0xFF000000U | (static_cast<std::uint32_t>(dac_to_8bit(c[0])) << 16U) |
           (static_cast<std::uint32_t>(dac_to_8bit(c[1])) << 8U) | dac_to_8bit(c[2]);
}

TEST(CanvasEquivalence, ScreenTextMarksAreClearedExactlyUnderWritesAndShownElsewhere) {
    for (const bool svga : {false, true}) {
        enter_graphics_mode(svga);
        Canvas& screen = screen_canvas();
        const int w = screen.width;
        const int h = screen.height;
        std::vector<std::uint8_t> dac(768);
        for (std::size_t i = 0; i < dac.size(); ++i) {
            dac[i] = static_cast<std::uint8_t>((i * 13) & 63);
        }
        gfx_load_palette(dac.data(), 0, 255);
        std::vector<std::uint8_t> model_pixels(static_cast<std::size_t>(w * h), 0);
        std::vector<std::uint8_t> model_marks(static_cast<std::size_t>(w * h), TEXT_NONE);
        std::mt19937 rng(svga ? 77 : 78);
        std::vector<std::uint32_t> argb(static_cast<std::size_t>(w * h));
        for (int round = 0; round < 300; ++round) {
            // A few glyphs, some hanging over an edge: one alone, then runs of glyphs side by
            // side from a font of four, some starting left of the screen or running past it, with
            // stretches of one glyph repeated.
            for (int g = 0; g < 3; ++g) {
                const int cell = svga ? 16 : 8;
                // A blank glyph, one whose rows are each all ink or all paper (both painted
                // by fills where they repeat), and two of any rows.
                std::uint8_t font[4][16] = {};
                for (int k = 1; k < 4; ++k) {
                    for (std::uint8_t& r : font[k]) {
                        r = static_cast<std::uint8_t>(rng());
                        if (k == 1) {
                            r = (r & 1U) != 0 ? 0xFF : 0x00;
                        }
                    }
                }
                const int count = g == 0 ? 1 : 1 + static_cast<int>(rng() % 12);
                unsigned char codes[12];
                for (unsigned char& code : codes) {
                    code = static_cast<unsigned char>(rng() % 4);
                }
                const int gx = static_cast<int>(rng() % static_cast<unsigned>(w + 8 * count)) - 4 -
                               8 * (count - 1) / 2;
                const int gy = static_cast<int>(rng() % static_cast<unsigned>(h + cell)) - cell / 2;
                // The same four glyphs as screen_paint_text takes a font: cell rows each.
                std::uint8_t packed[4 * 16];
                for (int k = 0; k < 4; ++k) {
                    std::memcpy(packed + k * cell, font[k], static_cast<std::size_t>(cell));
                }
                if (g == 0) {
                    screen_paint_glyph(font[codes[0]], cell, gx, gy);
                } else {
                    screen_paint_text(packed, cell, codes, count, gx, gy);
                }
                for (int k = 0; k < count; ++k) {
                    const std::uint8_t* rows = font[codes[k]];
                    for (int r = 0; r < cell; ++r) {
                        for (int c = 0; c < 8; ++c) {
                            const int x = gx + 8 * k + c;
                            const int y = gy + r;
                            if (x < 0 || y < 0 || x >= w || y >= h) {
                                continue;
                            }
                            const bool ink = ((rows[r] >> (7 - c)) & 1U) != 0;
                            model_pixels[static_cast<std::size_t>(y) * w + x] = ink ? 15 : 0;
                            model_marks[static_cast<std::size_t>(y) * w + x] =
                                ink ? TEXT_INK : TEXT_PAPER;
                        }
                    }
                }
            }
            // A few writes of every kind over them.
            for (int k = 0; k < 6; ++k) {
                const int length = LENGTHS[rng() % std::size(LENGTHS)];
                const int x = static_cast<int>(rng() % static_cast<unsigned>(w + 40)) - 20;
                const int y = static_cast<int>(rng() % static_cast<unsigned>(h + 40)) - 20;
                const std::vector<std::uint8_t> colours = colours_for(length, round * 6 + k);
                const auto kind = static_cast<int>(rng() % 5);
                for (int j = 0; j < length; ++j) {
                    int px = x + j;
                    int py = y;
                    if (kind == 2 || kind == 3) {
                        px = x;
                        py = y + j;
                    }
                    if (kind == 4 && j > 0) {
                        break;
                    }
                    const std::uint8_t c =
                        kind == 1 || kind == 3 ? 0x42 : colours[static_cast<std::size_t>(j)];
                    if (px >= 0 && py >= 0 && px < w && py < h) {
                        model_pixels[static_cast<std::size_t>(py) * w + px] = c;
                        model_marks[static_cast<std::size_t>(py) * w + px] = TEXT_NONE;
                    }
                }
                switch (kind) {
                case 0:
                    canvas_row(screen, colours.data(), length, x, y);
                    break;
                case 1:
                    canvas_fill_row(screen, 0x42, length, x, y);
                    break;
                case 2:
                    canvas_column(screen, colours.data(), length, x, y);
                    break;
                case 3:
                    canvas_fill_column(screen, 0x42, length, x, y);
                    break;
                default:
                    if (length > 0) {
                        canvas_plot(screen, colours[0], x, y);
                    }
                    break;
                }
            }
            screen_to_argb(argb.data(), w);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const std::size_t at = static_cast<std::size_t>(y) * w + x;
                    ASSERT_EQ(screen.pixels[y * screen.pitch + x], model_pixels[at])
                        << "pixel " << x << "," << y << " round " << round;
                    ASSERT_EQ(argb[at], model_argb(dac.data(), model_pixels[at], model_marks[at]))
                        << "shown colour " << x << "," << y << " round " << round;
                    ASSERT_EQ(screen_argb_at(x, y), argb[at]);
                }
            }
            // Enlarged, every pixel is a block of its colour (checked now and then: slow).
            if (round % 60 == 0) {
                for (const int scale : {2, 3}) {
                    const int pitch = w * scale + 5;
                    std::vector<std::uint32_t> big(static_cast<std::size_t>(pitch * h * scale), 1);
                    screen_to_argb_scaled(big.data(), pitch, scale);
                    for (int y = 0; y < h * scale; ++y) {
                        for (int x = 0; x < pitch; ++x) {
                            const std::uint32_t want =
                                x < w * scale
                                    ? argb[static_cast<std::size_t>(y / scale) * w + x / scale]
                                    : 1U; // past the picture's width: untouched
                            ASSERT_EQ(big[static_cast<std::size_t>(y * pitch + x)], want)
                                << "scale " << scale << " at " << x << "," << y;
                        }
                    }
                }
            }
        }
    }
}

// --- span lists: the decoder against a walk that plots pixel by pixel ----------------------

// The model decoder, straight from the format: every pixel one clipped plot. Stops where the
// data ends, drawing what there is.
void model_decode(Pair& p, const std::vector<std::uint8_t>& d, int x0, int y0, int hot_x, int hot_y,
                  bool transposed) {
    std::size_t at = 0;
    auto plot = [&](std::uint8_t c, int u, int v, int j) {
        if (transposed) {
            p.model_plot(c, v, static_cast<std::int64_t>(u) + j);
        } else {
            p.model_plot(c, static_cast<std::int64_t>(u) + j, v);
        }
    };
    auto i16 = [&](std::size_t i) {
        return static_cast<int>(static_cast<std::int16_t>(d[i] | (d[i + 1] << 8U)));
    };
    while (at + 2 <= d.size()) {
        const int header = i16(at);
        at += 2;
        if (header == 0 || at + 4 > d.size()) {
            return;
        }
        const int u = to_i16(x0 + i16(at) + hot_x);
        const int v = to_i16(y0 + i16(at + 2) + hot_y);
        at += 4;
        const int count = header >> 1;
        if ((header & 1) == 0) {
            for (int j = 0; j < count; ++j) {
                if (at >= d.size()) {
                    return;
                }
                plot(d[at++], u, v, j);
            }
            continue;
        }
        int produced = 0;
        while (produced < count) {
            if (at >= d.size()) {
                return;
            }
            const std::uint8_t run = d[at++];
            const int length = run >> 1U;
            if ((run & 1U) != 0) {
                if (at >= d.size()) {
                    return;
                }
                const std::uint8_t c = d[at++];
                for (int j = 0; j < length; ++j) {
                    plot(c, u, v, produced + j);
                }
            } else {
                for (int j = 0; j < length; ++j) {
                    if (at >= d.size()) {
                        return;
                    }
                    plot(d[at++], u, v, produced + j);
                }
            }
            produced += length;
        }
    }
}

// Bytes placed so that they end exactly where an inaccessible page begins: a read past the
// end of the data faults at once, also without a sanitizer.
class GuardedBytes {
  public:
    explicit GuardedBytes(const std::vector<std::uint8_t>& bytes) {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        span_ = (bytes.size() + page - 1) / page * page + page;
        void* block =
            ::mmap(nullptr, span_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) {
            throw std::runtime_error("mmap failed");
        }
        block_ = static_cast<std::uint8_t*>(block);
        ::mprotect(block_ + span_ - page, page, PROT_NONE);
        data_ = block_ + span_ - page - bytes.size();
        std::memcpy(data_, bytes.data(), bytes.size());
    }
    ~GuardedBytes() { ::munmap(block_, span_); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    [[nodiscard]] const std::uint8_t* data() const { return data_; }

  private:
    std::uint8_t* block_ = nullptr;
    std::uint8_t* data_ = nullptr;
    std::size_t span_ = 0;
};

void put16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// A random span list: raw and run-coded spans of many lengths, repeat and literal runs (some
// carrying the span past its count, some of length 0), negative counts, spans around and
// beyond every edge. Closed by a 0 header unless `open`.
std::vector<std::uint8_t> random_span_list(std::mt19937& rng, bool open, int most_spans) {
    std::vector<std::uint8_t> d;
    const int spans = 1 + static_cast<int>(rng() % static_cast<unsigned>(most_spans));
    for (int s = 0; s < spans; ++s) {
        const int kind = static_cast<int>(rng() % 10);
        int count = LENGTHS[rng() % std::size(LENGTHS)];
        if (count == 0) {
            count = 1;
        }
        const int dx = static_cast<int>(rng() % 400) - 150;
        const int dy = static_cast<int>(rng() % 300) - 100;
        if (kind == 0) {
            // A header with bit 15 set: a negative count, no pixel bytes.
            put16(d, 0x8000 | static_cast<int>(rng() % 0x7FFF) << 1);
            put16(d, dx);
            put16(d, dy);
            continue;
        }
        const bool runs = kind >= 5;
        put16(d, (count << 1) | (runs ? 1 : 0));
        put16(d, dx);
        put16(d, dy);
        if (!runs) {
            for (int j = 0; j < count; ++j) {
                d.push_back(static_cast<std::uint8_t>(rng()));
            }
            continue;
        }
        int produced = 0;
        while (produced < count) {
            const int pick = static_cast<int>(rng() % 8);
            int length = 0;
            if (pick == 0) {
                length = static_cast<int>(rng() % 128); // anything, overshoot included
            } else if (pick == 1) {
                length = 64 + static_cast<int>(rng() % 64); // long, filled directly
            } else if (pick <= 3) {
                length = 1 + static_cast<int>(rng() % 40);
            } else {
                length = 1 + static_cast<int>(rng() % 8);
            }
            if (rng() % 2 == 0) {
                d.push_back(static_cast<std::uint8_t>((length << 1) | 1));
                d.push_back(static_cast<std::uint8_t>(rng()));
            } else {
                d.push_back(static_cast<std::uint8_t>(length << 1));
                for (int j = 0; j < length; ++j) {
                    d.push_back(static_cast<std::uint8_t>(rng()));
                }
            }
            produced += length;
        }
    }
    if (!open) {
        put16(d, 0);
    }
    return d;
}

TEST(CanvasEquivalence, SeededRandomSpanListsDecodeToThePixelsOfAPlotPerPixel) {
    std::mt19937 rng(5150);
    for (int list = 0; list < 300; ++list) {
        const bool open = list % 7 == 0;
        // Some lists are long: more writes than the decoder hands over at once, with spans
        // split around long repeat runs.
        std::vector<std::uint8_t> d = random_span_list(rng, open, list % 3 == 0 ? 600 : 30);
        // Some lists are cut short at a random point: a span or a run cut off by the end.
        if (list % 5 == 0 && d.size() > 2) {
            d.resize(rng() % d.size());
        }
        const GuardedBytes guarded(d);
        const int hot_x = static_cast<int>(rng() % 80) - 20;
        const int hot_y = static_cast<int>(rng() % 80) - 20;
        for (const bool transposed : {false, true}) {
            Pair p(320, 200, 5);
            decode_spans(guarded.data(), d.size(), 3, 2, hot_x, hot_y, transposed, p.canvas);
            model_decode(p, d, 3, 2, hot_x, hot_y, transposed);
            ASSERT_TRUE(p.same()) << "list " << list << (transposed ? " transposed" : "") << ", "
                                  << d.size() << " bytes";
        }
    }
}

// One span at (u, v) of count pixels: raw, or run-coded from the runs given as (length,
// repeat) pairs; the list is closed by a 0 header unless `open`.
std::vector<std::uint8_t> one_span(int u, int v, int count, const std::vector<int>& runs,
                                   bool open = false) {
    std::vector<std::uint8_t> d;
    const bool coded = !runs.empty();
    put16(d, (count << 1) | (coded ? 1 : 0));
    put16(d, u);
    put16(d, v);
    if (!coded) {
        for (int j = 0; j < count; ++j) {
            d.push_back(static_cast<std::uint8_t>(j * 5 + 3));
        }
    }
    for (std::size_t r = 0; r + 1 < runs.size(); r += 2) {
        const int length = runs[r];
        if (runs[r + 1] != 0) {
            d.push_back(static_cast<std::uint8_t>((length << 1) | 1));
            d.push_back(static_cast<std::uint8_t>(r * 11 + 1));
        } else {
            d.push_back(static_cast<std::uint8_t>(length << 1));
            for (int j = 0; j < length; ++j) {
                d.push_back(static_cast<std::uint8_t>(j * 3 + r + 7));
            }
        }
    }
    if (!open) {
        put16(d, 0);
    }
    return d;
}

// Single spans at the right edge, a few pixels short of it and in the last rows, on canvases
// whose pitch is the width (the next row starts right after a span's end) or wider: the span's
// pixels are set and every byte beside it, past the width or in the next row, holds its old
// value, also for spans cut short by the data or carried past their count by a run, and after
// runs of no pixels. A decoder that stores wide blocks past a run's end must make each of
// these good.
TEST(CanvasEquivalence, SpansAtTheEdgesLeaveEveryByteBesideThemAsItWas) {
    struct Case {
        const char* what;
        int count;
        std::vector<int> runs; // empty: a raw span
        bool open;
    };
    const std::vector<Case> cases = {
        {"raw, one block", 20, {}, false},
        {"raw, a block and a bit", 33, {}, false},
        {"raw, many blocks", 200, {}, false},
        {"short runs of both kinds", 40, {3, 1, 5, 0, 1, 1, 31, 0}, false},
        {"long repeat and literal runs", 260, {127, 1, 100, 0, 33, 1}, false},
        {"a last run past the count", 30, {10, 0, 100, 1}, false},
        {"a long literal run past the count", 50, {40, 1, 90, 0}, false},
        {"runs of no pixels", 12, {0, 1, 0, 0, 0, 1, 12, 0}, false},
        {"runs cut by the end of the data", 90, {20, 1, 70, 0}, true},
        {"runs of no pixels, then the end of the data",
         60,
         {5, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1,  0,
          1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 40, 0},
         true},
    };
    for (const int extra : {0, 3}) {
        for (const Case& c : cases) {
            // The right edge, one and a few pixels short of it, and the last rows.
            for (const int gap : {0, 1, 5, 31, 32, 33, 80}) {
                for (const int v : {0, 48, 49}) {
                    Pair p(300, 50, extra);
                    // Every byte different, so that a byte put back at the wrong place shows.
                    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
                        p.pixels[i] = static_cast<std::uint8_t>(i * 7 + 1);
                    }
                    p.model_pixels = p.pixels;
                    const int u = std::max(0, 300 - c.count - gap);
                    std::vector<std::uint8_t> d = one_span(u, v, c.count, c.runs, c.open);
                    if (c.open) {
                        d.resize(d.size() - 30);
                    }
                    const GuardedBytes guarded(d);
                    decode_spans(guarded.data(), d.size(), 0, 0, 0, 0, false, p.canvas);
                    model_decode(p, d, 0, 0, 0, 0, false);
                    ASSERT_TRUE(p.same()) << c.what << ", pitch +" << extra << ", " << gap
                                          << " from the edge, row " << v;
                }
            }
        }
    }
}

// --- draw_shape: reading the entry afresh from the file, drawn as the model draws it --------

class DrawEquivalence : public ScreenWithArchive {};

// The screen after draw_shape of (shape, frame) of a span-coded shape, made by the model from
// the archive's bytes: backdrop, then the frame's spans from the window the entry allows,
// every pixel one clipped plot; over a screen that held `before`.
std::vector<std::uint8_t> model_screen(const Bytes& file, int shape, int frame, bool rotated,
                                       bool backdrop, int w, int h,
                                       const std::vector<std::uint8_t>& before) {
    auto u32 = [&](std::size_t at) { return get_u32(file, at); };
    const std::uint32_t offset = u32(128 + 8 * static_cast<std::size_t>(shape));
    const std::uint32_t offset0 = u32(offset + 4);
    const std::uint32_t start =
        frame == 0 ? offset0 : u32(offset + 8 + 4 * static_cast<std::size_t>(frame - 1));
    const std::size_t at = offset + start;
    auto i16 = [&](std::size_t i) {
        return static_cast<int>(static_cast<std::int16_t>(file[i] | (file[i + 1] << 8U)));
    };
    const int right = i16(at);
    const int left = i16(at + 2);
    const int up = i16(at + 4);
    const int down = i16(at + 6);
    const int bw = left + std::max(right, 0);
    const int bh = up + std::max(down, 0);
    const std::size_t window = u32(offset) - offset0;
    const std::size_t end = std::min(file.size(), at + 8 + window);
    const std::vector<std::uint8_t> spans(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                          file.begin() + static_cast<std::ptrdiff_t>(end));
    Pair p(w, h, 0);
    p.model_pixels = before;
    p.model.pixels = p.model_pixels.data();
    p.model_plot(0, 639, 479);
    p.model_plot(0, 0, 0);
    if (backdrop) {
        // From the origin to (width, height), corners included, in either order.
        const int bx = rotated ? bh : bw;
        const int by = rotated ? bw : bh;
        for (int y = std::min(0, by); y <= std::max(0, by); ++y) {
            for (int x = std::min(0, bx); x <= std::max(0, bx); ++x) {
                p.model_plot(255, x, y);
            }
        }
    }
    model_decode(p, spans, 0, 0, left, up, rotated);
    return p.model_pixels;
}

std::vector<std::uint8_t> screen_bytes() {
    const Canvas& s = screen_canvas();
    std::vector<std::uint8_t> out;
    for (int y = 0; y < s.height; ++y) {
        out.insert(out.end(), s.pixels + y * s.pitch, s.pixels + y * s.pitch + s.width);
    }
    return out;
}

// Random frames whose hot spots put spans past every edge of both screens.
Bytes random_archive(std::mt19937& rng, int shapes) {
    std::vector<Bytes> entries;
    for (int s = 0; s < shapes; ++s) {
        std::vector<Frame> frames;
        const int count = 1 + static_cast<int>(rng() % 4);
        for (int f = 0; f < count; ++f) {
            const int w = 1 + static_cast<int>(rng() % 700);
            const int h = 1 + static_cast<int>(rng() % 500);
            std::vector<std::uint8_t> image(static_cast<std::size_t>(w * h));
            for (std::size_t i = 0; i < image.size(); ++i) {
                // Stretches of one colour and of noise, and transparent gaps (colour 0).
                const auto x = static_cast<int>(i % static_cast<std::size_t>(w));
                image[i] = (x / 9 + static_cast<int>(i) / (w * 5)) % 4 == 0
                               ? 0
                               : static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() : 16 + x / 20);
            }
            const int hot_x = static_cast<int>(rng() % static_cast<unsigned>(w + 200)) - 100;
            const int hot_y = static_cast<int>(rng() % static_cast<unsigned>(h + 200)) - 100;
            frames.push_back(frame_from_image(w, h, image.data(), hot_x, hot_y, 0, rng() % 2 == 0));
        }
        entries.push_back(encode_span_shape(frames));
    }
    return flx_build(entries);
}

TEST_F(DrawEquivalence, SeededRandomArchivesDrawThePixelsOfAPlotPerPixel) {
    std::mt19937 rng(31337);
    const Bytes archive = random_archive(rng, 6);
    for (const bool svga : {false, true}) {
        open(archive, svga);
        const int w = screen_canvas().width;
        const int h = screen_canvas().height;
        for (int shape = 0; shape <= viewer.last_shape; ++shape) {
            for (int frame = 0; frame < 4; ++frame) {
                for (const int mode : {0, 1, 2, 3}) {
                    viewer.shape = static_cast<std::int16_t>(shape);
                    viewer.frame = static_cast<std::int16_t>(frame);
                    viewer.rotated = static_cast<std::int16_t>(mode & 1);
                    viewer.backdrop_on = static_cast<std::int16_t>(mode >> 1);
                    gfx_fill_box(PIXEL_SET, 200, 0, 0, 639, 479);
                    const std::vector<std::uint8_t> before = screen_bytes();
                    ASSERT_EQ(draw_shape(0, 0), 0);
                    if (viewer.frame != frame) {
                        break; // past the shape's last frame
                    }
                    ASSERT_EQ(screen_bytes(), model_screen(archive, shape, frame, mode & 1,
                                                           mode >> 1, w, h, before))
                        << "shape " << shape << " frame " << frame << " mode " << mode
                        << (svga ? " 640x480" : " 320x200");
                }
            }
        }
        TearDown();
    }
}

TEST_F(DrawEquivalence, AFileChangedBetweenDrawsIsDrawnAsItIsNow) {
    std::mt19937 rng(4242);
    const Bytes first = random_archive(rng, 3);
    const Bytes longer = random_archive(rng, 5);
    ASSERT_GT(longer.size(), first.size() + 8192);
    open(first, true);
    viewer.last_shape = 4;
    // The file is rewritten in place (same file, new bytes): larger, then cut at a page.
    dir.write("shapes.vga", longer);
    Bytes cut(longer.begin(),
              longer.begin() + static_cast<std::ptrdiff_t>(longer.size() / 4096 / 2 * 4096));
    for (const Bytes* now : std::vector<const Bytes*>{&longer, &cut}) {
        if (now == &cut) {
            dir.write("shapes.vga", cut);
        }
        for (int shape = 0; shape <= 4; ++shape) {
            viewer.shape = static_cast<std::int16_t>(shape);
            viewer.frame = 0;
            gfx_fill_box(PIXEL_SET, 200, 0, 0, 639, 479);
            const std::vector<std::uint8_t> before = screen_bytes();
            ASSERT_EQ(draw_shape(0, 0), 0);
            // The same draw from a file opened afresh is the model of what must show.
            const std::vector<std::uint8_t> drawn = screen_bytes();
            ArchiveFile* held = viewer.shape_file;
            viewer.shape_file = archive_open("shapes.vga");
            gfx_fill_box(PIXEL_SET, 200, 0, 0, 639, 479);
            viewer.frame = 0;
            draw_shape(0, 0);
            archive_close(viewer.shape_file);
            viewer.shape_file = held;
            ASSERT_EQ(drawn, screen_bytes()) << "shape " << shape << ", file of " << now->size();
            if (now == &longer) {
                ASSERT_EQ(drawn, model_screen(longer, shape, 0, false, false, 640, 480, before));
            }
        }
    }
}

} // namespace
