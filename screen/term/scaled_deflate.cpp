#include "screen/term/scaled_deflate.h"

#include <algorithm>
#include <array>
#include <vector>

#include <zlib.h>

#include "screen/term/zlib_stream.h"

namespace {

constexpr int MIN_MATCH = 3;
constexpr int MAX_MATCH = 258;
constexpr std::size_t WINDOW = 32768;
constexpr int END_OF_BLOCK = 256;

// A code of the fixed Huffman tables, bit-reversed for writing least significant bit first,
// with its extra bits appended.
struct Code {
    std::uint32_t bits;
    int length;
};

std::uint32_t reversed(std::uint32_t code, int length) {
    std::uint32_t r = 0;
    for (int i = 0; i < length; ++i) {
        r = (r << 1U) | ((code >> static_cast<unsigned>(i)) & 1U);
    }
    return r;
}

// The fixed literal/length code of symbol 0..287.
Code literal_code(int symbol) {
    if (symbol < 144) {
        return {reversed(0x30U + symbol, 8), 8};
    }
    if (symbol < 256) {
        return {reversed(0x190U + (symbol - 144), 9), 9};
    }
    if (symbol < 280) {
        return {reversed(static_cast<std::uint32_t>(symbol - 256), 7), 7};
    }
    return {reversed(0xC0U + (symbol - 280), 8), 8};
}

constexpr std::array<int, 29> LENGTH_BASE = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                             15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                             67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> LENGTH_EXTRA = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> DISTANCE_BASE = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> DISTANCE_EXTRA = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The codes of every literal and of every match length, made once.
struct FixedTables {
    std::array<Code, 256> literal{};
    std::array<Code, MAX_MATCH + 1> length{}; // with extra bits, for lengths 3..258
    Code end{};
    FixedTables() {
        for (int v = 0; v < 256; ++v) {
            literal[v] = literal_code(v);
        }
        end = literal_code(END_OF_BLOCK);
        for (int n = MIN_MATCH; n <= MAX_MATCH; ++n) {
            int i = 28;
            while (LENGTH_BASE[i] > n) {
                --i;
            }
            const Code symbol = literal_code(257 + i);
            length[n] = {symbol.bits | (static_cast<std::uint32_t>(n - LENGTH_BASE[i])
                                        << static_cast<unsigned>(symbol.length)),
                         symbol.length + LENGTH_EXTRA[i]};
        }
    }
};

const FixedTables& tables() {
    static const FixedTables fixed;
    return fixed;
}

// The distance code of distance 1..32768 with its extra bits.
Code distance_code(int distance) {
    int i = 29;
    while (DISTANCE_BASE[i] > distance) {
        --i;
    }
    return {reversed(static_cast<std::uint32_t>(i), 5) |
                (static_cast<std::uint32_t>(distance - DISTANCE_BASE[i]) << 5U),
            5 + DISTANCE_EXTRA[i]};
}

// Bits into bytes, least significant first, appended to a string.
class BitWriter {
  public:
    explicit BitWriter(std::string& out) : out_(out) {}
    void put(std::uint32_t bits, int length) {
        acc_ |= static_cast<std::uint64_t>(bits) << static_cast<unsigned>(count_);
        count_ += length;
        if (count_ >= 32) {
            const auto word = static_cast<std::uint32_t>(acc_);
            const char bytes[4] = {
                static_cast<char>(word & 255U), static_cast<char>((word >> 8U) & 255U),
                static_cast<char>((word >> 16U) & 255U), static_cast<char>(word >> 24U)};
            out_.append(bytes, 4);
            acc_ >>= 32U;
            count_ -= 32;
        }
    }
    void put(const Code& code) { put(code.bits, code.length); }
    // Pads to a whole byte and writes what is left.
    void flush() {
        while (count_ > 0) {
            out_.push_back(static_cast<char>(acc_ & 255U));
            acc_ >>= 8U;
            count_ -= 8;
        }
        acc_ = 0;
        count_ = 0;
    }

  private:
    std::string& out_;
    std::uint64_t acc_ = 0;
    int count_ = 0;
};

// Writes the deflate symbols of the enlarged rows.
template <typename Value> class ScaledDeflater {
  public:
    ScaledDeflater(const PixelRows<Value>& rows, int scale, bool filter_byte, BitWriter& bits)
        : rows_(rows), scale_(scale), filter_(filter_byte), bits_(bits), fixed_(tables()),
          bpp_(rows.bytes_per_pixel), pixel_distance_(distance_code(rows.bytes_per_pixel)),
          row_bytes_(static_cast<std::size_t>(rows.width) * scale * rows.bytes_per_pixel +
                     (filter_byte ? 1 : 0)),
          row_distance_(distance_code(static_cast<int>(std::min(row_bytes_, WINDOW)))) {}

    // Source row y, enlarged: scale rows of the stream.
    void row(int y) {
        const Value* src = rows_.values + y * rows_.pitch;
        const Value* above = y > 0 ? src - rows_.pitch : nullptr;
        if (filter_) {
            bits_.put(fixed_.literal[0]);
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
                matches(above_bytes, row_distance_);
                x += same_above;
                continue;
            }
            literal(src[x]);
            const std::size_t left =
                matches(static_cast<std::size_t>(run * scale_ - 1) * bpp_, pixel_distance_);
            for (std::size_t i = 0; i < left; ++i) {
                literal(src[x]); // one-byte pixels only: a copy of one or two bytes
            }
            x += run;
        }
        for (int k = 1; k < scale_; ++k) {
            if (row_bytes_ >= MIN_MATCH) {
                matches(row_bytes_, row_distance_);
                continue;
            }
            // A row of one or two bytes: too short for a match.
            if (filter_) {
                bits_.put(fixed_.literal[0]);
            }
            for (int i = 0; i < width * scale_; ++i) {
                literal(src[i / scale_]);
            }
        }
    }

  private:
    void literal(Value v) {
        if (bpp_ == 3) {
            bits_.put(fixed_.literal[(v >> 16U) & 255U]);
            bits_.put(fixed_.literal[(v >> 8U) & 255U]);
        }
        bits_.put(fixed_.literal[v & 255U]);
    }

    // Matches that repeat length bytes from distance back, none longer than 258 or shorter
    // than 3. Returns the bytes left over (0, or 1 or 2 when length was that short).
    std::size_t matches(std::size_t length, const Code& distance) {
        while (length >= MIN_MATCH) {
            std::size_t n = length;
            if (n > MAX_MATCH) {
                n = length - MAX_MATCH < MIN_MATCH ? length - MIN_MATCH : MAX_MATCH;
            }
            bits_.put(fixed_.length[n]);
            bits_.put(distance);
            length -= n;
        }
        return length;
    }

    const PixelRows<Value>& rows_;
    int scale_;
    bool filter_;
    BitWriter& bits_;
    const FixedTables& fixed_;
    int bpp_;
    Code pixel_distance_;
    std::size_t row_bytes_;
    Code row_distance_;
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
        const std::uint8_t* bytes = rows.bytes_per_pixel == 3 ? rgb : rgb + 2;
        row.append(
            repeated_bytes(bytes, rows.bytes_per_pixel, static_cast<std::uint64_t>(run) * scale));
        x += run;
    }
    return row;
}

template <typename Value>
bool append_scaled(const PixelRows<Value>& rows, int scale, bool filter_byte, std::string& out) {
    const std::size_t row_bytes =
        static_cast<std::size_t>(rows.width) * scale * rows.bytes_per_pixel + (filter_byte ? 1 : 0);
    if (row_bytes > WINDOW) {
        std::vector<std::uint8_t> row(row_bytes);
        // The row above is out of deflate's reach: zlib's own search instead.
        ZlibAppender z(out, 1, row_bytes * rows.height * scale);
        for (int y = 0; y < rows.height; ++y) {
            scaled_row_bytes(rows, y, scale, filter_byte, row);
            for (int k = 0; k < scale; ++k) {
                z.write(row.data(), row.size());
            }
        }
        return z.finish();
    }
    out.push_back(0x78); // deflate, 32 KB window
    out.push_back(0x01); // no dictionary, the check bits of 0x78
    BitWriter bits(out);
    bits.put(1, 1); // the last block
    bits.put(1, 2); // fixed Huffman codes
    ScaledDeflater<Value> deflater(rows, scale, filter_byte, bits);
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
    bits.put(tables().end);
    bits.flush();
    for (const unsigned shift : {24U, 16U, 8U, 0U}) {
        out.push_back(static_cast<char>((adler >> shift) & 255U));
    }
    return true;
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
