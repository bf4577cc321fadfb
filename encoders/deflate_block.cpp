/*
 * Collects literals and matches as tokens, then writes them as one final deflate block with
 * Huffman codes made for just these tokens. Symbol counts are kept in step with the tokens,
 * because the codes must be known before the first token can be written. Writing turns the counts
 * into code lengths, the lengths into canonical codes, and stores the lengths, themselves
 * run-length and Huffman coded, ahead of the data. A match can use only the two distances given to
 * the constructor, so their symbols and extra bits are worked out once.
 */
#include "encoders/deflate_block.h"

#include <algorithm>
#include <queue>

namespace {

// Top bit of a token, marking a match. The bits below hold the length shifted up by one, with bit
// 0 set for the far distance. A token without it is a literal's symbol itself.
constexpr std::uint32_t MATCH = 1U << 31U;
constexpr int END_OF_BLOCK = 256;
constexpr int MAX_CODE_BITS = 15;
// These lengths are stored in 3 bits each, so 7 is the largest that can be written.
constexpr int MAX_LENGTH_CODE_BITS = 7;

// A length is sent as the symbol with the largest base not above it, plus the difference in that
// symbol's extra bits. Length 20 is symbol 12 (base 19) with the value 1 in 2 bits. Length 258 has
// a symbol of its own without extra bits.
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
// The order in which the code lengths' own code lengths are stored.
constexpr std::array<int, 19> LENGTH_CODE_ORDER = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                   11, 4,  12, 3, 13, 2, 14, 1, 15};

// The length symbol (0..28, before adding 257) of every match length 3..258.
const std::array<std::uint8_t, 259>& length_symbols() {
    static const std::array<std::uint8_t, 259> table = [] {
        std::array<std::uint8_t, 259> t{};
        int symbol = 0;
        for (int n = 3; n <= 258; ++n) {
            // The symbol only moves up as n grows, so one sweep fills the table. Entries 0 to 2
            // stay 0 and stand for no match length.
            while (symbol < 28 && LENGTH_BASE[symbol + 1] <= n) {
                ++symbol;
            }
            t[n] = static_cast<std::uint8_t>(symbol);
        }
        return t;
    }();
    return table;
}

// Bits into bytes, least significant first.
class BitWriter {
  public:
    explicit BitWriter(std::string& out) : out_(out) {}
    // Fewer than 32 bits are pending between calls, so up to 32 more fit the accumulator. bits
    // must have nothing set at or above length, since it is merged by OR and would spoil what
    // follows.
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
    void flush() {
        // A last partial byte is filled up with zero bits. With 3 bits pending one byte goes out
        // and count_ ends at -5, hence the reset below.
        for (; count_ > 0; count_ -= 8) {
            out_.push_back(static_cast<char>(acc_ & 255U));
            acc_ >>= 8U;
        }
        count_ = 0;
    }

  private:
    std::string& out_;
    std::uint64_t acc_ = 0;
    int count_ = 0;
};

// The code lengths of a Huffman code for counts, none over limit bits: 0 for a symbol not
// used; at least two symbols get a code (deflate's decoders want complete codes). Where the
// optimal code is too deep the counts are flattened (halved, rounding up) until it fits.
std::vector<int> code_lengths(std::vector<std::uint32_t> counts, int limit) {
    const auto used = [&] {
        return std::count_if(counts.begin(), counts.end(), [](std::uint32_t c) { return c > 0; });
    };
    // Gives the lowest unused symbols a count of 1 until two are in use. When no match was made,
    // distance symbols 0 and 1 get one-bit codes this way.
    for (std::size_t i = 0; used() < 2 && i < counts.size(); ++i) {
        counts[i] = std::max<std::uint32_t>(counts[i], 1);
    }
    const std::size_t n = counts.size();
    for (;;) {
        // Nodes 0..n-1 are the symbols, the rest inner nodes; parent[i] links them.
        std::vector<std::uint64_t> weight(counts.begin(), counts.end());
        std::vector<int> parent(n, -1);
        using Item = std::pair<std::uint64_t, int>;
        // Smallest weight on top; equal weights go by node number, so the same counts give the
        // same code.
        std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
        for (std::size_t i = 0; i < n; ++i) {
            if (counts[i] > 0) {
                queue.emplace(counts[i], static_cast<int>(i));
            }
        }
        while (queue.size() > 1) {
            const Item a = queue.top();
            queue.pop();
            const Item b = queue.top();
            queue.pop();
            const int node = static_cast<int>(weight.size());
            weight.push_back(a.first + b.first);
            parent.push_back(-1);
            parent[static_cast<std::size_t>(a.second)] = node;
            parent[static_cast<std::size_t>(b.second)] = node;
            queue.emplace(a.first + b.first, node);
        }
        std::vector<int> depth(parent.size(), 0);
        // A parent is created after its children and has the higher number. Going downwards, its
        // depth is therefore known before theirs; the root, without a parent, keeps 0.
        for (std::size_t i = parent.size(); i-- > 0;) {
            if (parent[i] >= 0) {
                depth[i] = depth[static_cast<std::size_t>(parent[i])] + 1;
            }
        }
        std::vector<int> lengths(n, 0);
        int deepest = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (counts[i] > 0) {
                lengths[i] = depth[i];
                deepest = std::max(deepest, depth[i]);
            }
        }
        if (deepest <= limit) {
            return lengths;
        }
        // Rounding up keeps a used symbol above 0, so that it doesn't lose its code. Repeated
        // halving brings the counts towards 1, where the tree is nearly level: 286 symbols then
        // need 9 bits at most, and 19 need 5, so the loop ends.
        for (std::uint32_t& c : counts) {
            c = c > 0 ? (c + 1) / 2 : 0;
        }
    }
}

// The canonical codes of lengths, bit-reversed for writing least significant bit first.
std::vector<std::uint32_t> canonical_codes(const std::vector<int>& lengths) {
    std::array<int, MAX_CODE_BITS + 1> per_length{};
    for (const int l : lengths) {
        ++per_length[static_cast<std::size_t>(l)];
    }
    // Unused symbols take up no codes; left in, their number would shift the first code of each
    // length.
    per_length[0] = 0;
    std::array<std::uint32_t, MAX_CODE_BITS + 2> next{};
    std::uint32_t code = 0;
    // Finds the first code of each length. Lengths 2, 1, 3, 3 give first codes 0, 10 and 110
    // (binary) for 1, 2 and 3 bits, so the symbols get 10, 0, 110 and 111.
    for (int bits = 1; bits <= MAX_CODE_BITS; ++bits) {
        code = (code + static_cast<std::uint32_t>(per_length[static_cast<std::size_t>(bits - 1)]))
               << 1U;
        next[static_cast<std::size_t>(bits)] = code;
    }
    std::vector<std::uint32_t> codes(lengths.size(), 0);
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const int l = lengths[i];
        if (l == 0) {
            continue;
        }
        const std::uint32_t c = next[static_cast<std::size_t>(l)]++;
        // Deflate sends a Huffman code from its top bit on, while BitWriter sends the lowest bit
        // first: 110 is kept as 011.
        std::uint32_t reversed = 0;
        for (int b = 0; b < l; ++b) {
            reversed = (reversed << 1U) | ((c >> static_cast<unsigned>(b)) & 1U);
        }
        codes[i] = reversed;
    }
    return codes;
}

// The code lengths of both alphabets as deflate stores them: symbols 0..15 (a length),
// 16 (the previous length 3 to 6 times), 17 (3 to 10 zeros), 18 (11 to 138 zeros), each with
// its extra bits' value.
struct LengthToken {
    int symbol;
    int extra;
};
std::vector<LengthToken> run_length_coded(const std::vector<int>& lengths) {
    std::vector<LengthToken> tokens;
    std::size_t i = 0;
    while (i < lengths.size()) {
        const int l = lengths[i];
        std::size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == l) {
            ++run;
        }
        i += run;
        if (l == 0) {
            // A run of 140 zeros becomes symbol 18 with extra 127 (138 zeros) and two plain zeros.
            // Fewer than 11 remain after this loop, so a single symbol 17 can take them.
            while (run >= 11) {
                const std::size_t n = std::min<std::size_t>(run, 138);
                tokens.push_back({18, static_cast<int>(n - 11)});
                run -= n;
            }
            if (run >= 3) {
                tokens.push_back({17, static_cast<int>(run - 3)});
                run = 0;
            }
        } else {
            // Symbol 16 repeats the length before it, so the value is written once first. Eight 9s
            // become 9, symbol 16 with extra 3 (six more), and 9.
            tokens.push_back({l, 0});
            --run;
            while (run >= 3) {
                const std::size_t n = std::min<std::size_t>(run, 6);
                tokens.push_back({16, static_cast<int>(n - 3)});
                run -= n;
            }
        }
        for (; run > 0; --run) {
            tokens.push_back({l, 0});
        }
    }
    return tokens;
}

// distance must be at least 1, the smallest base, or the search would run below symbol 0.
int distance_symbol_of(int distance) {
    int symbol = 29;
    while (DISTANCE_BASE[static_cast<std::size_t>(symbol)] > distance) {
        --symbol;
    }
    return symbol;
}

} // namespace

DeflateBlock::DeflateBlock(int near_distance, int far_distance) {
    distance_symbol_ = {distance_symbol_of(near_distance), distance_symbol_of(far_distance)};
    // What is left above the base goes into the symbol's extra bits: distance 100 is symbol 13
    // (base 97) with extra 3.
    distance_extra_ = {near_distance - DISTANCE_BASE[static_cast<std::size_t>(distance_symbol_[0])],
                       far_distance - DISTANCE_BASE[static_cast<std::size_t>(distance_symbol_[1])]};
    // write ends the block with this symbol once, so it is counted from the start and is sure of a
    // code.
    literal_counts_[END_OF_BLOCK] = 1;
}

// length must be 3 to 258. The token and both counts go together: a symbol written but not counted
// could be left without a code.
void DeflateBlock::match(int length, bool far) {
    tokens_.push_back(MATCH | (static_cast<std::uint32_t>(length) << 1U) | (far ? 1U : 0U));
    ++literal_counts_[257 + length_symbols()[static_cast<std::size_t>(length)]];
    ++distance_counts_[static_cast<std::size_t>(distance_symbol_[far ? 1 : 0])];
}

void DeflateBlock::write(std::string& out) const {
    const std::vector<int> literal_lengths = code_lengths(
        std::vector<std::uint32_t>(literal_counts_.begin(), literal_counts_.end()), MAX_CODE_BITS);
    const std::vector<int> distance_lengths =
        code_lengths(std::vector<std::uint32_t>(distance_counts_.begin(), distance_counts_.end()),
                     MAX_CODE_BITS);
    const std::vector<std::uint32_t> literal_codes = canonical_codes(literal_lengths);
    const std::vector<std::uint32_t> distance_codes = canonical_codes(distance_lengths);

    // Unused symbols at the end are left out of the header. At least 257 stay, because symbol 256
    // ends the block and the header stores the number less 257.
    int literals = 286;
    while (literals > 257 && literal_lengths[static_cast<std::size_t>(literals - 1)] == 0) {
        --literals;
    }
    int distances = 30;
    while (distances > 1 && distance_lengths[static_cast<std::size_t>(distances - 1)] == 0) {
        --distances;
    }
    // Both alphabets form one list, so a run of equal lengths may pass from the first into the
    // second.
    std::vector<int> all(literal_lengths.begin(), literal_lengths.begin() + literals);
    all.insert(all.end(), distance_lengths.begin(), distance_lengths.begin() + distances);
    const std::vector<LengthToken> coded = run_length_coded(all);
    std::vector<std::uint32_t> length_counts(19, 0);
    for (const LengthToken& t : coded) {
        ++length_counts[static_cast<std::size_t>(t.symbol)];
    }
    const std::vector<int> length_lengths = code_lengths(length_counts, MAX_LENGTH_CODE_BITS);
    const std::vector<std::uint32_t> length_codes = canonical_codes(length_lengths);
    // Lengths are dropped from the end of the storing order, not from symbol 18 down. Four is the
    // least the header can express, as it stores the number less 4.
    int stored = 19;
    while (stored > 4 &&
           length_lengths[static_cast<std::size_t>(LENGTH_CODE_ORDER[stored - 1])] == 0) {
        --stored;
    }

    // The order from here on is fixed by the format: the three sizes, the lengths of the length
    // code, the coded lengths of both alphabets, then the data. A decoder needs each part to read
    // the next.
    BitWriter bits(out);
    bits.put(1, 1); // the last block
    bits.put(2, 2); // dynamic Huffman codes
    bits.put(static_cast<std::uint32_t>(literals - 257), 5);
    bits.put(static_cast<std::uint32_t>(distances - 1), 5);
    bits.put(static_cast<std::uint32_t>(stored - 4), 4);
    for (int i = 0; i < stored; ++i) {
        bits.put(static_cast<std::uint32_t>(
                     length_lengths[static_cast<std::size_t>(LENGTH_CODE_ORDER[i])]),
                 3);
    }
    constexpr std::array<int, 3> REPEAT_EXTRA_BITS = {2, 3, 7}; // of symbols 16, 17, 18
    for (const LengthToken& t : coded) {
        const auto s = static_cast<std::size_t>(t.symbol);
        bits.put(length_codes[s], length_lengths[s]);
        if (t.symbol >= 16) {
            bits.put(static_cast<std::uint32_t>(t.extra), REPEAT_EXTRA_BITS[s - 16]);
        }
    }

    for (const std::uint32_t token : tokens_) {
        if ((token & MATCH) == 0) {
            bits.put(literal_codes[token], literal_lengths[token]);
            continue;
        }
        // Undoes the packing done in match, then writes length symbol, length extra bits, distance
        // symbol and distance extra bits, in that order.
        const auto length = static_cast<int>((token & ~MATCH) >> 1U);
        const int far = static_cast<int>(token & 1U);
        const std::size_t symbol = length_symbols()[static_cast<std::size_t>(length)];
        bits.put(literal_codes[257 + symbol], literal_lengths[257 + symbol]);
        bits.put(static_cast<std::uint32_t>(length - LENGTH_BASE[symbol]), LENGTH_EXTRA[symbol]);
        const auto d = static_cast<std::size_t>(distance_symbol_[static_cast<std::size_t>(far)]);
        bits.put(distance_codes[d], distance_lengths[d]);
        bits.put(static_cast<std::uint32_t>(distance_extra_[static_cast<std::size_t>(far)]),
                 DISTANCE_EXTRA[d]);
    }
    bits.put(literal_codes[END_OF_BLOCK], literal_lengths[END_OF_BLOCK]);
    // Without this up to 31 pending bits, the end symbol's perhaps among them, would never reach
    // out.
    bits.flush();
}
