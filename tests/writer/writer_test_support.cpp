// Helpers of the writer's tests (tests/writer/writer_test_support.h).
#include "tests/writer/writer_test_support.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace writer_test {

// An array index from an int the caller knows to be in range.
std::size_t idx(int i) {
    return static_cast<std::size_t>(i);
}

// Byte by byte, low byte first.
std::uint32_t le32(const Bytes& b, std::size_t pos) {
    return static_cast<std::uint32_t>(b.at(pos)) |
           (static_cast<std::uint32_t>(b.at(pos + 1)) << 8) |
           (static_cast<std::uint32_t>(b.at(pos + 2)) << 16) |
           (static_cast<std::uint32_t>(b.at(pos + 3)) << 24);
}

// Two bytes, low byte first, as a signed value.
std::int16_t le16s(const Bytes& b, std::size_t pos) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(b.at(pos) | (b.at(pos + 1) << 8)));
}

// A copy of the bytes.
Bytes slice(const Bytes& b, std::size_t pos, std::size_t count) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(pos),
                 b.begin() + static_cast<std::ptrdiff_t>(pos + count));
}

// The whole stream, as bytes.
Bytes read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fresh, empty directory for one test, unique to this process so that runs side by side
// don't meet.
std::filesystem::path scratch_dir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("morvel_writer_test_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Header by header; a span or run cut by the end of the entry ends the walk.
WalkedFrame walk_frame(const Bytes& entry, std::size_t pos) {
    WalkedFrame f;
    if (pos + 8 > entry.size()) {
        return f;
    }
    f.right = le16s(entry, pos);
    f.left = le16s(entry, pos + 2);
    f.up = le16s(entry, pos + 4);
    f.down = le16s(entry, pos + 6);
    pos += 8;
    while (pos + 2 <= entry.size()) {
        const std::int16_t header = le16s(entry, pos);
        if (header == 0) {
            f.closed = true;
            f.end = pos + 2;
            return f;
        }
        if (pos + 6 > entry.size()) {
            return f;
        }
        const int count = header >> 1;
        const int x = f.left + le16s(entry, pos + 2);
        const int y = f.up + le16s(entry, pos + 4);
        pos += 6;
        int j = 0;
        if ((header & 1) == 0) {
            ++f.raw_spans;
            for (; j < count && pos < entry.size(); ++j) {
                f.plots.push_back({x + j, y, entry[pos++]});
            }
        } else {
            ++f.run_spans;
            while (j < count && pos < entry.size()) {
                const int b = entry[pos++];
                const int n = b >> 1;
                if ((b & 1) != 0) {
                    if (pos >= entry.size()) {
                        return f;
                    }
                    const int colour = entry[pos++];
                    for (int i = 0; i < n; ++i) {
                        f.plots.push_back({x + j++, y, colour});
                    }
                } else {
                    for (int i = 0; i < n && pos < entry.size(); ++i) {
                        f.plots.push_back({x + j++, y, entry[pos++]});
                    }
                }
            }
        }
    }
    return f;
}

// The offsets of the frames of a span-coded entry, from its offset table.
std::vector<std::size_t> frame_offsets(const Bytes& entry) {
    std::vector<std::size_t> out;
    const std::size_t first = le32(entry, 4);
    out.push_back(first);
    for (std::size_t p = 8; p < first; p += 4) {
        out.push_back(le32(entry, p));
    }
    return out;
}

} // namespace writer_test
