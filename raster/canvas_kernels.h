// The tuned pixel kernels behind the canvas writes: row copies and fills, column stores,
// and sixteen columns written as rows. They move bytes only; clipping and text marks are
// the canvas's (raster/canvas_writes.cpp); the tests' canvas_reference.h holds the plain loops
// they must agree with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace canvas_kernels {

// Row copies and fills. Spans are mostly short (a sprite's rows, a run of a few pixels), where
// a call into the C library costs more than the copy, so they are done here with 16-, 8- and
// 4-byte moves that may overlap each other but never touch a byte outside the span; long
// ones go to memcpy and memset. Fixed-size memcpy compiles to one load and one store.
constexpr std::size_t LIBRARY_FROM = 256;

// Hides a loop counter's progress from the optimiser, which would otherwise turn the loops
// below back into memcpy and memset and inline those as `rep movsq` / `rep stosq`: several
// times slower than these moves on short spans.
inline void opaque(std::size_t& i) {
#if defined(__GNUC__)
    asm("" : "+r"(i));
#endif
}

inline void copy_row(std::uint8_t* out, const std::uint8_t* in, std::size_t n) {
    if (n >= 16) {
        if (n > 64) {
            if (n >= LIBRARY_FROM) {
                std::memcpy(out, in, n);
                return;
            }
            for (std::size_t i = 0; i + 16 < n; i += 16) {
                opaque(i);
                std::memcpy(out + i, in + i, 16);
            }
        } else if (n > 32) {
            // 33 to 64: four moves, the last two counted back from the end. A loop here
            // would leave at a different count for nearly every span and be mispredicted.
            std::memcpy(out, in, 16);
            std::memcpy(out + 16, in + 16, 16);
            std::memcpy(out + n - 32, in + n - 32, 16);
        } else if (n > 16) {
            std::memcpy(out, in, 16);
        }
        std::memcpy(out + n - 16, in + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(out, in, 8);
        std::memcpy(out + n - 8, in + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(out, in, 4);
        std::memcpy(out + n - 4, in + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            opaque(i);
            out[i] = in[i];
        }
    }
}

inline void fill_row(std::uint8_t* out, std::uint8_t colour, std::size_t n) {
    const std::uint64_t pattern = colour * 0x0101010101010101ULL;
    if (n >= 16) {
        if (n >= LIBRARY_FROM) {
            std::memset(out, colour, n);
            return;
        }
        // 16 bytes of the colour, so that each step is one 16-byte store; the lengths are
        // split as in copy_row.
        alignas(16) const std::uint64_t wide[2] = {pattern, pattern};
        if (n > 64) {
            for (std::size_t i = 0; i + 16 < n; i += 16) {
                opaque(i);
                std::memcpy(out + i, wide, 16);
            }
        } else if (n > 32) {
            std::memcpy(out, wide, 16);
            std::memcpy(out + 16, wide, 16);
            std::memcpy(out + n - 32, wide, 16);
        } else if (n > 16) {
            std::memcpy(out, wide, 16);
        }
        std::memcpy(out + n - 16, wide, 16);
    } else if (n >= 8) {
        std::memcpy(out, &pattern, 8);
        std::memcpy(out + n - 8, &pattern, 8);
    } else if (n >= 4) {
        std::memcpy(out, &pattern, 4);
        std::memcpy(out + n - 4, &pattern, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            opaque(i);
            out[i] = colour;
        }
    }
}

// Stores count colours (or one colour) down a column; four rows per step, as the stores go
// to different cache lines and don't depend on each other.
inline void store_column(std::uint8_t* out, std::ptrdiff_t pitch, const std::uint8_t* in,
                         int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        out[0] = in[i];
        out[pitch] = in[i + 1];
        out[2 * pitch] = in[i + 2];
        out[3 * pitch] = in[i + 3];
        out += 4 * pitch;
    }
    for (; i < count; ++i) {
        *out = in[i];
        out += pitch;
    }
}

inline void fill_column(std::uint8_t* out, std::ptrdiff_t pitch, std::uint8_t colour, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        out[0] = colour;
        out[pitch] = colour;
        out[2 * pitch] = colour;
        out[3 * pitch] = colour;
        out += 4 * pitch;
    }
    for (; i < count; ++i) {
        *out = colour;
        out += pitch;
    }
}

constexpr int GROUP = 16;

// Sixteen columns of colours, from[k][i] the colour of column k in row i, written as rows i
// = 0 to rows - 1 of sixteen pixels from out on, one row every pitch bytes.
inline void store_columns_as_rows(std::uint8_t* out, std::ptrdiff_t pitch,
                                  const std::uint8_t* const* from, int rows) {
    int i = 0;
#if defined(__SSE2__)
    // Blocks of 16 x 16: sixteen column loads, a byte transpose in four rounds of unpacking,
    // sixteen row stores.
    for (; i + 16 <= rows; i += 16) {
        __m128i a[16];
        for (int k = 0; k < 16; ++k) {
            a[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from[k] + i));
        }
        __m128i b[16];
        for (int k = 0; k < 8; ++k) {
            b[2 * k] = _mm_unpacklo_epi8(a[2 * k], a[2 * k + 1]);
            b[2 * k + 1] = _mm_unpackhi_epi8(a[2 * k], a[2 * k + 1]);
        }
        __m128i c[16];
        for (int q = 0; q < 4; ++q) {
            __m128i* cq = c + 4 * q;
            const __m128i* bq = b + 4 * q;
            cq[0] = _mm_unpacklo_epi16(bq[0], bq[2]);
            cq[1] = _mm_unpackhi_epi16(bq[0], bq[2]);
            cq[2] = _mm_unpacklo_epi16(bq[1], bq[3]);
            cq[3] = _mm_unpackhi_epi16(bq[1], bq[3]);
        }
        __m128i d[16];
        for (int h = 0; h < 2; ++h) {
            __m128i* dh = d + 8 * h;
            const __m128i* ch = c + 8 * h;
            for (int j = 0; j < 4; ++j) {
                dh[2 * j] = _mm_unpacklo_epi32(ch[j], ch[4 + j]);
                dh[2 * j + 1] = _mm_unpackhi_epi32(ch[j], ch[4 + j]);
            }
        }
        std::uint8_t* row = out + static_cast<std::ptrdiff_t>(i) * pitch;
        for (int j = 0; j < 8; ++j) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm_unpacklo_epi64(d[j], d[8 + j]));
            row += pitch;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row), _mm_unpackhi_epi64(d[j], d[8 + j]));
            row += pitch;
        }
    }
#endif
    for (; i < rows; ++i) {
        std::uint64_t half[2] = {0, 0};
        for (int k = 0; k < GROUP; ++k) {
            half[k / 8] |= static_cast<std::uint64_t>(from[k][i]) << (8U * (k % 8U));
        }
        std::memcpy(out + static_cast<std::ptrdiff_t>(i) * pitch, half, 16);
    }
}

} // namespace canvas_kernels
