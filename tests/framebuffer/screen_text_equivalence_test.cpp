// The screen's text marks are cleared exactly under the canvas writes and shown in their
// fixed colours elsewhere, by the conversion to 32-bit pixels and its enlarged form.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "formats/palette.h"
#include "framebuffer/framebuffer.h"
#include "screen/platform.h"
#include "tests/raster/canvas_model.h"
#include "tests/support/test_support.h"

namespace {

using namespace canvas_model;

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

} // namespace
