/*
 * Turns a palette choice into 256 colours of 8-bit components. parse_palette_option splits the
 * user's text into file and index, and load_tool_palette checks that entry against the archive's
 * table and the file's size before decoding it. default_palette runs the same loader over the
 * usual places and falls back on grey_palette, so it gives a palette whatever it finds, with a
 * note saying which.
 */
#include "tools/morvel_tool/palette_load.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "formats/archive_file.h"
#include "formats/archive_recognise.h"
#include "formats/flx.h"
#include "formats/palette.h"

namespace {

// stat follows symbolic links, so a link to a regular file counts, while a directory or a missing
// path gives false.
bool is_regular(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Why a path that archive_open refused can't be read.
std::string open_failure(const std::string& path) {
    // Asks the system again after the refusal, as a null handle carries no reason; errno is read
    // straight after the failing stat, before another call can change it.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::strerror(errno);
    }
    return S_ISREG(st.st_mode) ? "can't be opened for reading" : "not a regular file";
}

} // namespace

bool parse_palette_option(const std::string& text, bool intro, PaletteChoice& choice,
                          std::string& error) {
    choice = PaletteChoice{};
    choice.intro = intro;
    choice.file = text;
    // The last colon counts, so a path may hold others: "a:b:12" gives file "a:b" and index 12. A
    // colon at the very end stays part of the path.
    const std::size_t colon = text.rfind(':');
    if (colon != std::string::npos && colon + 1 < text.size()) {
        const char* first = text.data() + colon + 1;
        const char* last = text.data() + text.size();
        std::int64_t k = 0;
        const auto [end, ec] = std::from_chars(first, last, k);
        // Tested apart from from_chars, which would accept "-3" and stop quietly at the x of
        // "12x"; both stay part of the file name.
        const bool digits_only =
            std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; });
        if (digits_only) {
            // With digits alone, from_chars can only fail on a number too large for 64 bits.
            if (ec != std::errc{} || end != last) {
                error = fmt::format("palette index in '{}' is out of range", text);
                return false;
            }
            choice.file = text.substr(0, colon);
            choice.index = k;
        }
    }
    // Reached by an empty text and by one such as ":5", whose file part is empty once the index is
    // split off.
    if (choice.file.empty()) {
        error = fmt::format("'{}' names no palette file", text);
        return false;
    }
    return true;
}

bool load_tool_palette(const PaletteChoice& choice, ToolPalette& palette, std::string& error) {
    // Reset and labelled before anything can fail: after a false return the palette bears the
    // chosen file and index, but its colours are all zero.
    palette = ToolPalette{};
    palette.file = choice.file;
    palette.index = choice.index;
    palette.intro = choice.intro;
    ArchiveFile* file = archive_open(choice.file.c_str());
    if (file == nullptr) {
        error =
            fmt::format("can't open palette file {}: {}", choice.file, open_failure(choice.file));
        return false;
    }
    // From here on each return has to close the file first.
    const std::int64_t size = archive_size(file);
    const FlxTable table = flx_table_of(flx_entry_count(file), size);
    const std::int32_t count = table.count_field;
    // The bound is the records that lie inside the file, not the count field, which may claim
    // more; the message gives the claimed count and says when the table is cut short.
    if (choice.index < 0 || choice.index >= table.listed) {
        archive_close(file);
        error =
            fmt::format("palette {} is not in {} ({} entries{})", choice.index, choice.file, count,
                        table.listed < count ? ", table cut short by the file's end" : "");
        return false;
    }
    // The record is read at 128 + 8k as the viewer does, with an index not limited to 16 bits.
    std::uint8_t record_bytes[FLX_RECORD_SIZE];
    archive_seek(file, flx_record_position(choice.index));
    archive_read(file, record_bytes, sizeof record_bytes);
    const EntryRecord record = flx_record_of(record_bytes);
    const std::int32_t offset = record.offset;
    const PaletteLayout layout = choice.intro ? PaletteLayout::intro : PaletteLayout::main;
    const auto need = static_cast<std::int64_t>(palette_entry_size(layout));
    // Offset 0 marks an entry without data; tested first, so that it isn't reported as one of the
    // wrong length.
    if (offset == 0) {
        archive_close(file);
        error = fmt::format("palette {} of {} is an empty entry", choice.index, choice.file);
        return false;
    }
    // An entry of the other kind's size, or of neither, reads as a garbage palette.
    const std::string mismatch =
        palette_length_mismatch(choice.file, choice.index, record.length, choice.intro);
    // need is 64-bit, so the sum can't overflow. This test comes before the plain mismatch, whose
    // text is then added as the likely cause.
    if (offset < 0 || offset + need > size) {
        archive_close(file);
        error = fmt::format("palette {} of {} (offset {}, {} bytes) runs past the end of the file "
                            "({} bytes){}{}",
                            choice.index, choice.file, offset, need, size,
                            mismatch.empty() ? "" : ": ", mismatch);
        return false;
    }
    if (!mismatch.empty()) {
        archive_close(file);
        error = mismatch;
        return false;
    }
    // Sized for the intro layout, the larger of the two (1536 bytes against 768), so either fits.
    std::uint8_t raw[INTRO_PALETTE_SIZE];
    archive_seek(file, offset);
    archive_read(file, raw, static_cast<std::size_t>(need));
    archive_close(file);
    std::uint8_t components[PALETTE_COMPONENTS];
    decode_palette(raw, layout, components);
    for (std::size_t i = 0; i < PALETTE_COMPONENTS; ++i) {
        palette.rgb[i] = dac_to_8bit(components[i]);
    }
    return true;
}

// file stays empty, which is how the built-in ramp is told from a loaded palette.
ToolPalette grey_palette() {
    ToolPalette palette;
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        palette.rgb[3 * i] = v;
        palette.rgb[3 * i + 1] = v;
        palette.rgb[3 * i + 2] = v;
    }
    return palette;
}

ToolPalette default_palette(const std::string& archive_path, std::string& note) {
    namespace fs = std::filesystem;
    std::vector<fs::path> candidates{fs::path(archive_path).parent_path() / "palettes.flx"};
    // An archive path without a directory already gives plain "palettes.flx", which would
    // otherwise be tried twice.
    if (candidates[0] != fs::path("palettes.flx")) {
        candidates.emplace_back("palettes.flx");
    }
    for (const fs::path& candidate : candidates) {
        // A missing file is passed over in silence; one that exists but doesn't load leaves its
        // error in note.
        if (!is_regular(candidate.string())) {
            continue;
        }
        PaletteChoice choice;
        choice.file = candidate.string();
        ToolPalette palette;
        std::string error;
        if (load_tool_palette(choice, palette, error)) {
            note = fmt::format("using palette 0 of {}", choice.file);
            return palette;
        }
        note = fmt::format("{}; ", error);
    }
    // Appended, so that a loading error kept in note comes before the fallback message.
    note += "no palette given and no usable palettes.flx found: using a grey ramp";
    return grey_palette();
}
