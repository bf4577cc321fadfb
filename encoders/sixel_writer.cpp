#include "encoders/sixel_writer.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

constexpr int BAND = 6;           // pixel rows per sixel
constexpr char SIXEL_EMPTY = '?'; // 0x3F: no bit set

void put_number(std::string& out, int n) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (count > 0) {
        out.push_back(digits[--count]);
    }
}

// count copies of the sixel ch, as a repeat introducer where that is shorter.
void put_run(std::string& out, char ch, int count) {
    if (count > 3) {
        out.push_back('!');
        put_number(out, count);
        out.push_back(ch);
    } else {
        out.append(static_cast<std::size_t>(count), ch);
    }
}

void put_registers(const IndexedPicture& picture, std::string& out) {
    for (std::size_t i = 0; i < picture.colours.size(); ++i) {
        const std::uint32_t rgb = picture.colours[i];
        out.push_back('#');
        put_number(out, static_cast<int>(i));
        out += ";2;";
        put_number(out, sixel_percent((rgb >> 16U) & 255U));
        out.push_back(';');
        put_number(out, sixel_percent((rgb >> 8U) & 255U));
        out.push_back(';');
        put_number(out, sixel_percent(rgb & 255U));
    }
}

// Per band: which colours occur, where (first and last source column), and the six bits of
// each colour at each source column.
class BandColours {
  public:
    BandColours(int colours, int width)
        : width_(width), bits_(static_cast<std::size_t>(colours) * width), first_(colours),
          last_(colours), used_(colours, 0) {}

    // Adds source row src (one index per column) as the sixel rows in mask.
    void add_row(const std::uint8_t* src, std::uint8_t mask) {
        for (int x = 0; x < width_; ++x) {
            const int c = src[x];
            bits_[static_cast<std::size_t>(c) * width_ + x] |= mask;
            if (used_[c] == 0) {
                used_[c] = 1;
                order_.push_back(c);
                first_[c] = x;
                last_[c] = x;
            } else {
                first_[c] = std::min(first_[c], x);
                last_[c] = std::max(last_[c], x);
            }
        }
    }

    // Writes one line per colour of the band (carriage return between them) and clears.
    void put(std::string& out, int scale) {
        for (std::size_t i = 0; i < order_.size(); ++i) {
            const int c = order_[i];
            if (i > 0) {
                out.push_back('$');
            }
            out.push_back('#');
            put_number(out, c);
            if (first_[c] > 0) {
                put_run(out, SIXEL_EMPTY, first_[c] * scale);
            }
            std::uint8_t* bits = bits_.data() + static_cast<std::size_t>(c) * width_;
            std::uint8_t run = bits[first_[c]];
            int length = 1;
            for (int x = first_[c] + 1; x <= last_[c]; ++x) {
                if (bits[x] == run) {
                    ++length;
                    continue;
                }
                put_run(out, static_cast<char>(SIXEL_EMPTY + run), length * scale);
                run = bits[x];
                length = 1;
            }
            put_run(out, static_cast<char>(SIXEL_EMPTY + run), length * scale);
            std::fill(bits + first_[c], bits + last_[c] + 1, 0);
            used_[c] = 0;
        }
        order_.clear();
    }

  private:
    int width_;
    std::vector<std::uint8_t> bits_;
    std::vector<int> first_;
    std::vector<int> last_;
    std::vector<std::uint8_t> used_;
    std::vector<int> order_;
};

} // namespace

void append_sixel(const IndexedPicture& picture, int scale, std::string& out) {
    append_sixel(picture, scale, out, 0, 0);
}

void append_sixel(const IndexedPicture& picture, int scale, std::string& out, int pad_rows,
                  int pad_colour) {
    const int width = picture.width * scale;
    const int rows = picture.height * scale;
    if (pad_rows < 0 || pad_colour < 0 || pad_colour >= static_cast<int>(picture.colours.size())) {
        pad_rows = 0;
    }
    const int height = rows + pad_rows;
    // The source row of every padding row: the pad colour all along.
    const std::vector<std::uint8_t> pad(static_cast<std::size_t>(pad_rows > 0 ? picture.width : 0),
                                        static_cast<std::uint8_t>(pad_colour));
    // P1 = 9: square pixels; P2 = 1: pixels left at 0 keep what is under them.
    out += "\x1bP9;1;0q\"1;1;";
    put_number(out, width);
    out.push_back(';');
    put_number(out, height);
    put_registers(picture, out);
    BandColours band(static_cast<int>(picture.colours.size()), picture.width);
    for (int top = 0; top < height; top += BAND) {
        if (top > 0) {
            out.push_back('-');
        }
        // The source rows of this band's six pixel rows, each with the bits it covers.
        const int bottom = std::min(top + BAND, rows);
        for (int sy = top / scale; sy * scale < bottom; ++sy) {
            const int from = std::max(sy * scale, top);
            const int to = std::min((sy + 1) * scale, bottom);
            std::uint8_t mask = 0;
            for (int r = from; r < to; ++r) {
                mask = static_cast<std::uint8_t>(mask | (1U << static_cast<unsigned>(r - top)));
            }
            band.add_row(picture.index.data() + static_cast<std::ptrdiff_t>(sy) * picture.width,
                         mask);
        }
        std::uint8_t pad_mask = 0;
        for (int r = std::max(top, rows); r < std::min(top + BAND, height); ++r) {
            pad_mask = static_cast<std::uint8_t>(pad_mask | (1U << static_cast<unsigned>(r - top)));
        }
        if (pad_mask != 0) {
            band.add_row(pad.data(), pad_mask);
        }
        band.put(out, scale);
    }
    out += "\x1b\\";
}
