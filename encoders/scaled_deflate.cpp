#include "encoders/scaled_deflate.h"

#include <algorithm>
#include <array>
#include <vector>

#include <zlib.h>

#include "encoders/deflate_block.h"
#include "encoders/zlib_stream.h"

namespace {

constexpr int MIN_MATCH = 3;
constexpr int MAX_MATCH = 258;
constexpr std::size_t WINDOW = 32768;

// Gathers the deflate symbols of the enlarged rows: matches a pixel back (near) or a row
// back (far).
template <typename Value> class ScaledDeflater {
  public:
    ScaledDeflater(const PixelRows<Value>& rows, int scale, bool filter_byte, DeflateBlock& block)
        : rows_(rows), scale_(scale), filter_(filter_byte), block_(block),
          bpp_(rows.bytes_per_pixel),
          row_bytes_(static_cast<std::size_t>(rows.width) * scale * rows.bytes_per_pixel +
                     (filter_byte ? 1 : 0)) {}

    // Source row y, enlarged: scale rows of the stream.
    void row(int y) {
        const Value* src = rows_.values + y * rows_.pitch;
        const Value* above = y > 0 ? src - rows_.pitch : nullptr;
        if (filter_) {
            block_.literal(0);
        }
        const int width = rows_.width;
        int x = 0;
        while (x < width) {
            int same_above = 0;
            if (above != nullptr) {
                while (x + same_above < width && src[x + same_above] == above[x + same_above]) {
                    ++same_above;
                }
            }
            int run = 1;
            while (x + run < width && src[x + run] == src[x]) {
                ++run;
            }
            const std::size_t above_bytes = static_cast<std::size_t>(same_above) * scale_ * bpp_;
            if (same_above >= run && above_bytes >= MIN_MATCH) {
                matches(above_bytes, true);
                x += same_above;
                continue;
            }
            literal(src[x]);
            const std::size_t left =
                matches(static_cast<std::size_t>(run * scale_ - 1) * bpp_, false);
            for (std::size_t i = 0; i < left; ++i) {
                literal(src[x]); // one-byte pixels only: a copy of one or two bytes
            }
            x += run;
        }
        for (int k = 1; k < scale_; ++k) {
            if (row_bytes_ >= MIN_MATCH) {
                matches(row_bytes_, true);
                continue;
            }
            // A row of one or two bytes: too short for a match.
            if (filter_) {
                block_.literal(0);
            }
            for (int i = 0; i < width * scale_; ++i) {
                literal(src[i / scale_]);
            }
        }
    }

  private:
    void literal(Value v) {
        if (bpp_ == 3) {
            block_.literal(static_cast<std::uint8_t>((v >> 16U) & 255U));
            block_.literal(static_cast<std::uint8_t>((v >> 8U) & 255U));
        }
        block_.literal(static_cast<std::uint8_t>(v & 255U));
    }

    // Matches that repeat length bytes from a pixel or a row back, none longer than 258 or
    // shorter than 3. Returns the bytes left over (0, or 1 or 2 when length was that short).
    std::size_t matches(std::size_t length, bool far) {
        while (length >= MIN_MATCH) {
            std::size_t n = length;
            if (n > MAX_MATCH) {
                n = length - MAX_MATCH < MIN_MATCH ? length - MIN_MATCH : MAX_MATCH;
            }
            block_.match(static_cast<int>(n), far);
            length -= n;
        }
        return length;
    }

    const PixelRows<Value>& rows_;
    int scale_;
    bool filter_;
    DeflateBlock& block_;
    int bpp_;
    std::size_t row_bytes_;
};

// The bytes of source row y enlarged (with its filter byte), for zlib's own search.
template <typename Value>
void scaled_row_bytes(const PixelRows<Value>& rows, int y, int scale, bool filter_byte,
                      std::vector<std::uint8_t>& row) {
    const Value* src = rows.values + y * rows.pitch;
    std::uint8_t* o = row.data();
    if (filter_byte) {
        *o++ = 0;
    }
    for (int x = 0; x < rows.width; ++x) {
        const Value v = src[x];
        for (int k = 0; k < scale; ++k) {
            if (rows.bytes_per_pixel == 3) {
                *o++ = static_cast<std::uint8_t>((v >> 16U) & 255U);
                *o++ = static_cast<std::uint8_t>((v >> 8U) & 255U);
            }
            *o++ = static_cast<std::uint8_t>(v & 255U);
        }
    }
}

// Adler-32 of bytes described by runs rather than read: a block of n bytes with byte sum s
// and weighted sum w (each byte times its distance from the block's end, plus one), both
// modulo 65521, changes the checksum's sums (a, b) to (a + s, b + n * a + w).
constexpr std::uint64_t ADLER_BASE = 65521;
struct AdlerBlock {
    std::uint64_t n = 0;
    std::uint64_t s = 0;
    std::uint64_t w = 0;
    // This block followed by next.
    void append(const AdlerBlock& next) {
        w = (w + (next.n % ADLER_BASE) * s + next.w) % ADLER_BASE;
        s = (s + next.s) % ADLER_BASE;
        n += next.n;
    }
};

// The block of the bytes c[0..p-1] repeated m times.
AdlerBlock repeated_bytes(const std::uint8_t* c, int p, std::uint64_t m) {
    AdlerBlock block;
    block.n = m * static_cast<std::uint64_t>(p);
    const std::uint64_t triangle = (m * (m - 1) / 2) % ADLER_BASE * static_cast<std::uint64_t>(p);
    for (int j = 0; j < p; ++j) {
        // Copy t of byte j sits at t * p + j; its weight is n - (t * p + j).
        const std::uint64_t weights =
            (m % ADLER_BASE * ((block.n - static_cast<std::uint64_t>(j)) % ADLER_BASE) +
             ADLER_BASE * ADLER_BASE - triangle % ADLER_BASE) %
            ADLER_BASE;
        block.s = (block.s + m % ADLER_BASE * c[j]) % ADLER_BASE;
        block.w = (block.w + weights * c[j]) % ADLER_BASE;
    }
    return block;
}

// The block of source row y enlarged, with its filter byte.
template <typename Value>
AdlerBlock scaled_row_block(const PixelRows<Value>& rows, int y, int scale, bool filter_byte) {
    const Value* src = rows.values + y * rows.pitch;
    AdlerBlock row;
    if (filter_byte) {
        row.n = 1; // a 0 byte: no sum
    }
    int x = 0;
    while (x < rows.width) {
        int run = 1;
        while (x + run < rows.width && src[x + run] == src[x]) {
            ++run;
        }
        const Value v = src[x];
        const std::uint8_t rgb[3] = {static_cast<std::uint8_t>((v >> 16U) & 255U),
                                     static_cast<std::uint8_t>((v >> 8U) & 255U),
                                     static_cast<std::uint8_t>(v & 255U)};
        const bool three = rows.bytes_per_pixel == 3;
        row.append(repeated_bytes(three ? rgb : rgb + 2, three ? 3 : 1,
                                  static_cast<std::uint64_t>(run) * scale));
        x += run;
    }
    return row;
}

// The enlarged rows through zlib's own search, at level 1.
template <typename Value>
bool append_searched(const PixelRows<Value>& rows, int scale, bool filter_byte, std::string& out) {
    const std::size_t row_bytes =
        static_cast<std::size_t>(rows.width) * scale * rows.bytes_per_pixel + (filter_byte ? 1 : 0);
    std::vector<std::uint8_t> row(row_bytes);
    ZlibAppender z(out, 1, row_bytes * rows.height * scale);
    for (int y = 0; y < rows.height; ++y) {
        scaled_row_bytes(rows, y, scale, filter_byte, row);
        for (int k = 0; k < scale; ++k) {
            z.write(row.data(), row.size());
        }
    }
    return z.finish();
}

template <typename Value>
bool append_runs(const PixelRows<Value>& rows, int scale, bool filter_byte, std::string& out) {
    const std::size_t row_bytes =
        static_cast<std::size_t>(rows.width) * scale * rows.bytes_per_pixel + (filter_byte ? 1 : 0);
    if (row_bytes > WINDOW) {
        // The row above is out of deflate's reach: zlib's own search instead.
        return append_searched(rows, scale, filter_byte, out);
    }
    DeflateBlock block(rows.bytes_per_pixel, static_cast<int>(row_bytes));
    ScaledDeflater<Value> deflater(rows, scale, filter_byte, block);
    std::uint64_t a = 1;
    std::uint64_t b = 0;
    for (int y = 0; y < rows.height; ++y) {
        deflater.row(y);
        const AdlerBlock block = scaled_row_block(rows, y, scale, filter_byte);
        for (int k = 0; k < scale; ++k) {
            b = (b + (block.n % ADLER_BASE) * a + block.w) % ADLER_BASE;
            a = (a + block.s) % ADLER_BASE;
        }
    }
    const std::uint64_t adler = (b << 16U) | a;
    out.push_back(0x78); // deflate, 32 KB window
    out.push_back(0x01); // no dictionary, the check bits of 0x78
    block.write(out);
    for (const unsigned shift : {24U, 16U, 8U, 0U}) {
        out.push_back(static_cast<char>((adler >> shift) & 255U));
    }
    return true;
}

// Unenlarged, zlib's search finds the picture's own repeats (a pattern repeated along a
// row, a shape repeated further up), which the runs here don't look for, and is then both
// smaller and faster; enlarged, the runs win.
template <typename Value>
bool append_scaled(const PixelRows<Value>& rows, int scale, bool filter_byte, std::string& out) {
    return scale == 1 ? append_searched(rows, scale, filter_byte, out)
                      : append_runs(rows, scale, filter_byte, out);
}

} // namespace

bool append_scaled_zlib(const PixelRows<std::uint32_t>& rows, int scale, bool filter_byte,
                        std::string& out) {
    return append_scaled(rows, scale, filter_byte, out);
}

bool append_scaled_zlib(const PixelRows<std::uint8_t>& rows, int scale, bool filter_byte,
                        std::string& out) {
    return append_scaled(rows, scale, filter_byte, out);
}

bool append_runs_zlib(const PixelRows<std::uint32_t>& rows, int scale, bool filter_byte,
                      std::string& out) {
    return append_runs(rows, scale, filter_byte, out);
}

bool append_runs_zlib(const PixelRows<std::uint8_t>& rows, int scale, bool filter_byte,
                      std::string& out) {
    return append_runs(rows, scale, filter_byte, out);
}

bool append_searched_zlib(const PixelRows<std::uint32_t>& rows, int scale, bool filter_byte,
                          std::string& out) {
    return append_searched(rows, scale, filter_byte, out);
}

bool append_searched_zlib(const PixelRows<std::uint8_t>& rows, int scale, bool filter_byte,
                          std::string& out) {
    return append_searched(rows, scale, filter_byte, out);
}
