/*
 * Serialises integers as little-endian bytes and assembles FLX archives from them. flx_build works
 * in two passes: it first fixes each entry's offset and checks the size limit, then appends
 * header, table and data in the order those offsets assume. flx_build_raw shares the header code
 * but takes the count and records on trust, which allows archives that contradict themselves. The
 * results are plain byte vectors, which write_file stores unchanged.
 */
#include "writer/flx_writer.h"

#include <cstdio>
#include <limits>

void put_u8(std::vector<std::uint8_t>& out, std::uint8_t v) {
    out.push_back(v);
}

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    // Low byte first: 0x1234 is appended as 0x34, 0x12.
    out.push_back(static_cast<std::uint8_t>(v & 0xFFu));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFFu));
    }
}

bool set_u32(std::vector<std::uint8_t>& out, std::size_t pos, std::uint32_t v) {
    // pos is compared with the size first, since out.size() - pos would wrap to a huge number for
    // a pos past the end. With 10 bytes, pos 6 is the last one accepted.
    if (pos > out.size() || out.size() - pos < 4) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        out[pos + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFFu);
    }
    return true;
}

std::uint32_t get_u32(const std::vector<std::uint8_t>& bytes, std::size_t pos) {
    if (pos > bytes.size() || bytes.size() - pos < 4) {
        // A stored value of 0 gives the same result, so a caller that must tell the two apart has
        // to check the range itself.
        return 0;
    }
    return le_u32(bytes.data() + pos);
}

std::size_t flx_data_start(std::size_t count) {
    // Three records, for example, put the data at 128 + 8 * 3 = 152.
    return FLX_HEADER_SIZE + FLX_RECORD_SIZE * count;
}

// The 128-byte header: title padded with 0x1A, the count at byte 84, zeros from byte 88.
static void put_header(std::vector<std::uint8_t>& out, std::uint32_t count_field,
                       const std::string& title) {
    for (std::size_t i = 0; i < FLX_TITLE_SIZE; ++i) {
        out.push_back(i < title.size() ? static_cast<std::uint8_t>(title[i]) : 0x1A);
    }
    put_u32(out, count_field);
    // resize counts from the start of the vector, so out must be empty when the header is begun;
    // otherwise the padding would come out short or earlier bytes be cut off.
    out.resize(FLX_HEADER_SIZE, 0);
}

std::vector<std::uint8_t> flx_build(const std::vector<std::vector<std::uint8_t>>& entries,
                                    const std::string& title) {
    constexpr auto limit = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    // Dividing the limit avoids overflow in the multiplication, and guarantees that next starts at
    // or below limit, so limit - next further down can't wrap.
    if (entries.size() > (limit - FLX_HEADER_SIZE) / FLX_RECORD_SIZE) {
        return {};
    }
    std::vector<FlxRecord> records;
    records.reserve(entries.size());
    std::size_t next = flx_data_start(entries.size());
    for (const auto& entry : entries) {
        if (entry.empty()) {
            // Offset 0 is free to mean empty because real data never starts before byte 128. next
            // stays put: entries of 10, 0 and 5 bytes are recorded as (152, 10), (0, 0) and (162,
            // 5).
            records.push_back({0, 0});
            continue;
        }
        if (entry.size() > limit - next) {
            return {};
        }
        records.push_back(
            {static_cast<std::int32_t>(next), static_cast<std::int32_t>(entry.size())});
        next += entry.size();
    }
    std::vector<std::uint8_t> out;
    out.reserve(next);
    put_header(out, static_cast<std::uint32_t>(entries.size()), title);
    for (const auto& record : records) {
        put_u32(out, static_cast<std::uint32_t>(record.offset));
        put_u32(out, static_cast<std::uint32_t>(record.length));
    }
    for (const auto& entry : entries) {
        out.insert(out.end(), entry.begin(), entry.end());
    }
    return out;
}

std::vector<std::uint8_t> flx_build_raw(std::uint32_t count_field,
                                        const std::vector<FlxRecord>& records,
                                        const std::vector<std::uint8_t>& tail,
                                        const std::string& title) {
    std::vector<std::uint8_t> out;
    // Space follows the records really given, not count_field, which may be any number.
    out.reserve(flx_data_start(records.size()) + tail.size());
    put_header(out, count_field, title);
    for (const auto& record : records) {
        put_u32(out, static_cast<std::uint32_t>(record.offset));
        put_u32(out, static_cast<std::uint32_t>(record.length));
    }
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const std::size_t written =
        bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
    // fclose flushes buffered bytes and can fail even when fwrite reported them all, so its result
    // counts towards success. It runs after a short write as well, so the handle is released
    // either way.
    const bool closed = std::fclose(file) == 0;
    return closed && written == bytes.size();
}
