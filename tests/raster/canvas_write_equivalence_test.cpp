// The span writes and their batches set exactly the pixels (and clear exactly the text marks)
// that one clipped plot per pixel would: tables of lengths and of positions around every edge
// of the canvas, both orientations, extreme spans, and seeded random batches.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "framebuffer/framebuffer.h"
#include "tests/raster/canvas_model.h"
#include "tests/raster/canvas_reference.h"

namespace {

using namespace canvas_model;

enum class Write { row, fill_row, column, fill_column };
const char* name_of(Write w) {
    switch (w) {
    case Write::row:
        return "row";
    case Write::fill_row:
        return "fill_row";
    case Write::column:
        return "column";
    case Write::fill_column:
        return "fill_column";
    }
    return "?";
}

// One write through the canvas call (or a one-write batch) and the model.
void write_both(Pair& p, Write kind, const std::vector<std::uint8_t>& colours, int count, int x,
                int y, bool batch) {
    const bool fill = kind == Write::fill_row || kind == Write::fill_column;
    const bool column = kind == Write::column || kind == Write::fill_column;
    const std::uint8_t colour = 0x42;
    if (batch) {
        const CanvasWrite w{fill ? nullptr : colours.data(), x, y, count, colour};
        canvas_write_batch(p.canvas, &w, 1, column);
    } else if (kind == Write::row) {
        canvas_row(p.canvas, colours.data(), count, x, y);
    } else if (kind == Write::fill_row) {
        canvas_fill_row(p.canvas, colour, count, x, y);
    } else if (kind == Write::column) {
        canvas_column(p.canvas, colours.data(), count, x, y);
    } else {
        canvas_fill_column(p.canvas, colour, count, x, y);
    }
    reference_span(p.model, fill ? nullptr : colours.data(), colour, count, x, y, column);
}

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
        for (const Write kind : {Write::row, Write::fill_row, Write::column, Write::fill_column}) {
            const bool column = kind == Write::column || kind == Write::fill_column;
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
    for (const Write kind : {Write::fill_row, Write::fill_column}) {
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

} // namespace
