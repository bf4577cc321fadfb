/*
 * Gives each pixel of a picture a byte index into a small colour table. A single pass hands out
 * indices in order of first use through a hash table, and is all that happens while the colours
 * fit the limit. At the first colour too many it either gives up or starts over with a count of
 * the whole picture, which keeps the most frequent colours and maps the others to their nearest.
 * Both ways mask off alpha first and fill the same IndexedPicture, whose colour list also serves
 * the hash table as its count of entries.
 */
#include "encoders/colour_index.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <unordered_map>

namespace {

constexpr std::uint32_t RGB_MASK = 0x00FFFFFFU;
constexpr std::uint32_t NO_KEY = 0xFFFFFFFFU; // never a masked colour
constexpr int TABLE_BITS = 10;                // 1024 slots for at most 256 colours

// Open-addressing set of at most limit (up to 256) colours with their indices.
class SmallColourTable {
  public:
    explicit SmallColourTable(int limit) : limit_(limit) { keys_.fill(NO_KEY); }
    // The index of rgb, added when new; -1 when the table is full and rgb is not in it.
    int find_or_add(std::uint32_t rgb, std::vector<std::uint32_t>& colours) {
        // The top 10 bits of the 32-bit product pick the first slot, so that colours differing in
        // a few low bits spread over the table.
        std::uint32_t slot = (rgb * 0x9E3779B1U) >> (32 - TABLE_BITS);
        for (;;) {
            if (keys_[slot] == rgb) {
                return values_[slot];
            }
            if (keys_[slot] == NO_KEY) {
                // The size of colours is both the number of entries and the next index, so the
                // list must start empty and grow only here. With a limit of 256 the last index is
                // 255, which still fits a byte.
                if (static_cast<int>(colours.size()) == limit_) {
                    return -1;
                }
                keys_[slot] = rgb;
                values_[slot] = static_cast<std::uint8_t>(colours.size());
                colours.push_back(rgb);
                return values_[slot];
            }
            // Tries the next slot, wrapping from 1023 to 0. At most 256 slots are ever taken, so
            // the search reaches the colour or a free slot.
            slot = (slot + 1) & ((1U << TABLE_BITS) - 1);
        }
    }

  private:
    int limit_;
    std::array<std::uint32_t, 1U << TABLE_BITS> keys_{};
    std::array<std::uint8_t, 1U << TABLE_BITS> values_{};
};

int squared_distance(std::uint32_t a, std::uint32_t b) {
    const int dr = static_cast<int>((a >> 16U) & 255U) - static_cast<int>((b >> 16U) & 255U);
    const int dg = static_cast<int>((a >> 8U) & 255U) - static_cast<int>((b >> 8U) & 255U);
    const int db = static_cast<int>(a & 255U) - static_cast<int>(b & 255U);
    return dr * dr + dg * dg + db * db;
}

// The many-colour case: the most frequent limit colours, the rest to the nearest of them.
void index_by_frequency(const TermImage& img, int limit, IndexedPicture& picture) {
    struct Count {
        std::size_t pixels = 0;
        std::size_t first = 0; // order of first use
        int index = -1;
    };
    std::unordered_map<std::uint32_t, Count> counts;
    std::vector<std::uint32_t> order;
    for (int y = 0; y < img.height; ++y) {
        const std::uint32_t* row = img.argb + static_cast<std::ptrdiff_t>(y) * img.pitch;
        for (int x = 0; x < img.width; ++x) {
            auto [it, added] = counts.try_emplace(row[x] & RGB_MASK);
            if (added) {
                it->second.first = order.size();
                order.push_back(row[x] & RGB_MASK);
            }
            ++it->second.pixels;
        }
    }
    // order starts in order of first use, and the stable sort keeps it so among colours with equal
    // counts.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return counts.at(a).pixels > counts.at(b).pixels;
    });
    // Needs at least limit distinct colours. The caller comes here only after finding one more
    // than that.
    picture.colours.assign(order.begin(), order.begin() + limit);
    for (int i = 0; i < limit; ++i) {
        counts[order[static_cast<std::size_t>(i)]].index = i;
    }
    // The nearest colour is sought once per distinct colour, not per pixel; the last pass then
    // only looks indices up.
    for (auto& [rgb, count] : counts) {
        if (count.index >= 0) {
            continue;
        }
        int best = 0;
        int best_distance = squared_distance(rgb, picture.colours[0]);
        for (int i = 1; i < limit && best_distance > 0; ++i) {
            const int d = squared_distance(rgb, picture.colours[static_cast<std::size_t>(i)]);
            // Strictly less, so that of two equally near colours the one earlier in the table, the
            // more frequent, wins.
            if (d < best_distance) {
                best = i;
                best_distance = d;
            }
        }
        count.index = best;
    }
    for (int y = 0; y < img.height; ++y) {
        const std::uint32_t* row = img.argb + static_cast<std::ptrdiff_t>(y) * img.pitch;
        std::uint8_t* out = picture.index.data() + static_cast<std::ptrdiff_t>(y) * img.width;
        for (int x = 0; x < img.width; ++x) {
            out[x] = static_cast<std::uint8_t>(counts[row[x] & RGB_MASK].index);
        }
    }
    picture.exact = false;
}

} // namespace

bool index_colours(const TermImage& img, bool nearest, IndexedPicture& picture, int limit) {
    limit = std::clamp(limit, 1, COLOUR_INDEX_MAX);
    picture.width = img.width;
    picture.height = img.height;
    picture.index.resize(static_cast<std::size_t>(img.width) *
                         static_cast<std::size_t>(img.height));
    picture.colours.clear();
    picture.exact = true;
    SmallColourTable table(limit);
    for (int y = 0; y < img.height; ++y) {
        const std::uint32_t* row = img.argb + static_cast<std::ptrdiff_t>(y) * img.pitch;
        std::uint8_t* out = picture.index.data() + static_cast<std::ptrdiff_t>(y) * img.width;
        // Runs of one colour skip the table. No masked pixel equals NO_KEY, so the first pixel of
        // a row is looked up.
        std::uint32_t last = NO_KEY;
        int last_index = 0;
        for (int x = 0; x < img.width; ++x) {
            const std::uint32_t rgb = row[x] & RGB_MASK;
            if (rgb != last) {
                last_index = table.find_or_add(rgb, picture.colours);
                if (last_index < 0) {
                    if (!nearest) {
                        return false;
                    }
                    // Starts again from the whole image, replacing the colours and the indices
                    // written so far.
                    index_by_frequency(img, limit, picture);
                    return true;
                }
                last = rgb;
            }
            out[x] = static_cast<std::uint8_t>(last_index);
        }
    }
    return true;
}
