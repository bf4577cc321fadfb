// The plain model of the canvas equivalence tests (tests/raster/canvas_model.h).
#include "tests/raster/canvas_model.h"

#include <algorithm>
#include <cstddef>

#include "viewer/state.h"

namespace canvas_model {

// A colour from the pixel's place and the seed, modulo a prime.
std::vector<std::uint8_t> colours_for(int count, int seed) {
    // A negative count gives an empty list.
    std::vector<std::uint8_t> c(static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t i = 0; i < c.size(); ++i) {
        // Neighbours differ by 29 modulo 251, so values repeat only after 251 pixels: seed 1
        // starts 8, 37, 66.
        c[i] = static_cast<std::uint8_t>((i * 29 + static_cast<std::size_t>(seed) * 7 + 1) % 251);
    }
    return c;
}

// Span by span, each pixel through the model's plot.
void model_decode(Pair& p, const std::vector<std::uint8_t>& d, int x0, int y0, int hot_x, int hot_y,
                  bool transposed) {
    std::size_t at = 0;
    // Pixel j of a span runs along x, or down y when transposed, where u and v swap places. The
    // sum is 64-bit so that it can't overflow.
    auto plot = [&](std::uint8_t c, int u, int v, int j) {
        if (transposed) {
            p.model_plot(c, v, static_cast<std::int64_t>(u) + j);
        } else {
            p.model_plot(c, static_cast<std::int64_t>(u) + j, v);
        }
    };
    auto i16 = [&](std::size_t i) {
        // Low byte first, and signed: FE FF gives -2. The caller must have checked that both bytes
        // exist.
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
        // The low bit picks the form and the rest is the pixel count: 10 means five plain pixels,
        // 11 five pixels in runs.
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
            // Run byte 7 repeats the next byte three times; 6 copies three bytes. A zero length
            // draws nothing but still uses up data, so the loop ends.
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

} // namespace canvas_model
