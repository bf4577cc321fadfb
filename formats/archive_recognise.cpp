#include "formats/archive_recognise.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "formats/flx.h"
#include "formats/palette.h"
#include "text/printable.h"

namespace {

// The viewer counts entries in 16 bits: no archive it reads holds more.
constexpr std::int32_t MOST_ENTRIES = 65535;
// How many entries' bytes are read to tell palettes from shapes.
constexpr std::int64_t ENTRIES_SAMPLED = 16;
// How many records are looked at to tell a file that is no archive.
constexpr std::int64_t RECORDS_SAMPLED = 4096;
// The largest 6-bit intensity.
constexpr std::uint8_t MAX_INTENSITY = 63;

// Whether the bytes of an entry are a palette of this layout: every component (the low byte of
// each 16-bit one in an intro palette) a 6-bit intensity.
bool reads_as_palette(ArchiveFile* file, const EntryRecord& record, bool intro) {
    std::vector<std::uint8_t> bytes(intro ? INTRO_PALETTE_SIZE : MAIN_PALETTE_SIZE);
    archive_seek(file, record.offset);
    if (archive_read_some(file, bytes.data(), bytes.size()) < bytes.size()) {
        return false;
    }
    const std::size_t step = intro ? 2 : 1;
    for (std::size_t i = 0; i < bytes.size(); i += step) {
        if (bytes[i] > MAX_INTENSITY) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string not_a_shape_archive(ArchiveFile* file, const FlxTable& table, std::int64_t size) {
    std::int64_t inside = 0;   // records pointing at bytes in the file, or empty
    std::int64_t palettes = 0; // entries of palette length whose bytes read as a palette
    std::int64_t filled = 0;   // entries not empty
    std::int32_t palette_length = 0;
    bool all_palettes = table.listed > 0;
    const bool absurd_count = table.count_field > MOST_ENTRIES && table.listed < table.count_field;
    const std::int64_t sampled =
        absurd_count ? std::min(table.listed, RECORDS_SAMPLED) : table.listed;
    std::uint8_t stored[FLX_RECORD_SIZE];
    archive_hold(file);
    for (std::int64_t k = 0; k < sampled && (all_palettes || absurd_count); ++k) {
        archive_seek(file, flx_record_position(k));
        archive_read(file, stored, sizeof stored);
        const EntryRecord record = flx_record_of(stored);
        const bool empty = record.offset == 0;
        const bool in_file = record.offset >= FLX_TABLE_POSITION && record.length > 0 &&
                             std::int64_t{record.offset} + record.length <= size;
        inside += empty || in_file ? 1 : 0;
        if (empty || !all_palettes) {
            continue;
        }
        ++filled;
        const bool palette_sized =
            in_file &&
            (record.length == static_cast<std::int32_t>(MAIN_PALETTE_SIZE) ||
             record.length == static_cast<std::int32_t>(INTRO_PALETTE_SIZE)) &&
            (palette_length == 0 || record.length == palette_length);
        palette_length = palette_sized ? record.length : palette_length;
        all_palettes =
            palette_sized &&
            (filled > ENTRIES_SAMPLED ||
             reads_as_palette(file, record,
                              record.length == static_cast<std::int32_t>(INTRO_PALETTE_SIZE)));
        palettes += all_palettes ? 1 : 0;
    }
    archive_release(file);
    if (all_palettes && filled > 0 && sampled == table.listed) {
        const bool intro = palette_length == static_cast<std::int32_t>(INTRO_PALETTE_SIZE);
        return fmt::format("a palette file ({} entries of {} bytes, as in {}), not a shape "
                           "archive: give it with {}",
                           palettes, palette_length, intro ? "intropal.dat" : "palettes.flx",
                           intro ? "--intro" : "--palette");
    }
    if (absurd_count && 2 * inside <= sampled) {
        return fmt::format("not an FLX archive: its entry count reads {}, more than an archive "
                           "holds, and {} of the first {} records point outside the file",
                           table.count_field, sampled - inside, sampled);
    }
    return {};
}

std::string palette_length_mismatch(const std::string& file, std::int64_t k, std::int32_t length,
                                    bool intro) {
    const auto main_size = static_cast<std::int32_t>(MAIN_PALETTE_SIZE);
    const auto intro_size = static_cast<std::int32_t>(INTRO_PALETTE_SIZE);
    if (length == (intro ? intro_size : main_size)) {
        return {};
    }
    if (!intro && length == intro_size) {
        return fmt::format("{} holds intro palettes (its entry {} is 1536 bytes, 16-bit "
                           "components, as in intropal.dat): give it with --intro",
                           printable(file), k);
    }
    if (intro && length == main_size) {
        return fmt::format("{} holds main palettes (its entry {} is 768 bytes, as in "
                           "palettes.flx): give it without --intro (with --palette)",
                           printable(file), k);
    }
    return fmt::format("{} is not a palette file: its entry {} is {} bytes, where a palette has "
                       "768 (palettes.flx) or 1536 (intropal.dat)",
                       printable(file), k, length);
}
