// The span decoder sets exactly the pixels that one clipped plot per pixel would: seeded random
// span lists, and single spans at the edges, read from bytes that end where an inaccessible
// page begins.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include "formats/shape_decoder.h"
#include "tests/raster/canvas_model.h"

namespace {

using namespace canvas_model;

// --- span lists: the decoder against a walk that plots pixel by pixel ----------------------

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

} // namespace
