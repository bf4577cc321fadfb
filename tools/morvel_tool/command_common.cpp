/*
 * Parses index selections, reports to the user and opens an archive with its palette, for the
 * commands to share. The report functions make their text printable and differ in what silences
 * them; report_error alone also adds to io.errors. open_for_pictures chains opening, a range
 * check, resolve_palette and the telling of the archive's problems; 0 means go on, anything else
 * is the exit status. RepeatedRecords is used in pairs, earlier before an entry is inspected and
 * remember after it, so that repeated records are examined once.
 */
#include <algorithm>
#include <charconv>
#include <limits>

#include <fmt/format.h>

#include "text/printable.h"
#include "tools/morvel_tool/commands.h"
#include "tools/morvel_tool/output_files.h"

namespace {

// Accepts plain decimal digits only. from_chars alone would take "-5" and would stop quietly at
// the x of "12x", hence the tests of the first character and of the end. A number too large for 64
// bits fails through ec.
bool parse_number(std::string_view text, std::int64_t& value) {
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size();
}

} // namespace

bool IndexSelection::contains(std::int64_t i) const {
    // No parts means everything. Both ends of a range belong to it.
    return parts.empty() || std::any_of(parts.begin(), parts.end(), [i](const auto& part) {
               return i >= part.first && i <= part.second;
           });
}

std::int64_t IndexSelection::first() const {
    // Starts at the largest value so that the first part lowers it: "15,3,20-30" gives 3. An empty
    // selection begins at 0.
    std::int64_t low = parts.empty() ? 0 : std::numeric_limits<std::int64_t>::max();
    for (const auto& part : parts) {
        low = std::min(low, part.first);
    }
    return low;
}

std::int64_t IndexSelection::last() const {
    // Parsed numbers are never negative, so 0 is a low enough start. An open range such as "20-"
    // makes the result the largest 64-bit value, as the empty selection does; callers must cap it
    // before counting up to it.
    std::int64_t high = parts.empty() ? std::numeric_limits<std::int64_t>::max() : 0;
    for (const auto& part : parts) {
        high = std::max(high, part.second);
    }
    return high;
}

bool parse_index_selection(const std::string& text, IndexSelection& selection, std::string& error) {
    // Filled apart and copied out only on success, so a failed parse leaves selection unchanged.
    IndexSelection parsed;
    if (text == "all") {
        selection = parsed;
        return true;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        // At the last part comma is npos; the count is then huge and substr cuts it off at the end
        // of the text.
        const std::string_view part = std::string_view(text).substr(start, comma - start);
        const std::size_t dash = part.find('-');
        std::int64_t low = 0;
        std::int64_t high = std::numeric_limits<std::int64_t>::max();
        // "7" is read into both ends, "20-" leaves high at its maximum, and "-5" fails on its
        // empty low end. "1-2-3" splits at the first dash and fails on "2-3". An empty part, as
        // after the comma of "3,", fails too.
        const bool ok =
            dash == std::string_view::npos
                ? parse_number(part, low) && parse_number(part, high)
                : parse_number(part.substr(0, dash), low) &&
                      (dash + 1 == part.size() || parse_number(part.substr(dash + 1), high));
        if (!ok) {
            error = fmt::format("'{}' is not a selection: give numbers and ranges such as "
                                "3,15,20-30 (A- runs to the end), or all",
                                text);
            return false;
        }
        if (high < low) {
            error = fmt::format("range '{}' ends before it starts", part);
            return false;
        }
        parsed.parts.emplace_back(low, high);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    selection = parsed;
    return true;
}

std::string shown_name(const std::string& name) {
    // Escapes newlines as well, so a name can't break the line it is quoted in; whole messages go
    // through printable_lines, which keeps them.
    return printable(name);
}

void report_error(ToolIo& io, const std::string& message) {
    io.err << "morvel-tool: " << printable_lines(message) << '\n';
    // Kept unescaped for the JSON summary, whose "error" is the first one added.
    io.errors.push_back(message);
}

void report_note(ToolIo& io, const std::string& message) {
    if (!io.quiet) {
        io.err << "morvel-tool: note: " << printable_lines(message) << '\n';
    }
}

void report_warning(ToolIo& io, const std::string& message) {
    // Shown even when quiet, and not added to io.errors, so a warning doesn't appear among a run's
    // errors.
    io.err << "morvel-tool: warning: " << printable_lines(message) << '\n';
}

void report_default_palette(ToolIo& io, const ToolPalette& palette, const std::string& note) {
    // A default palette with no file behind it deserves a warning that quiet doesn't hide; one
    // that came from a file gets only a note.
    if (palette.file.empty()) {
        report_warning(io, note);
    } else {
        report_note(io, note);
    }
}

bool write_png_output(ToolIo& io, const std::string& path, const std::vector<std::uint8_t>& png,
                      bool force, std::string& error) {
    // force matters only for a real path; "-" goes to io.out.
    if (path != "-") {
        return write_output_path(path, png.data(), png.size(), force, error);
    }
    io.out.write(reinterpret_cast<const char*>(png.data()),
                 static_cast<std::streamsize>(png.size()));
    // Flushed before the test, as a write that failed may show only when the buffer is emptied.
    io.out.flush();
    if (!io.out) {
        error = "can't write to standard output";
        return false;
    }
    return true;
}

void report_summary(ToolIo& io, const std::string& line) {
    // Silent under JSON too, so that the summary line doesn't mix with the JSON object on the same
    // stream.
    if (!io.quiet && !io.json) {
        io.out << printable_lines(line) << '\n';
    }
}

std::vector<std::string> entry_problem_lines(const EntryInfo& entry) {
    std::vector<std::string> lines;
    for (const std::string& problem : entry.problems) {
        lines.push_back(fmt::format("entry {}: {}", entry.index, problem));
    }
    // A run of frames read at the same place with the same fault is one finding: told once,
    // with the frames it covers, so that a table of one frame's offset repeated gives one line.
    const std::vector<FrameInfo>& frames = entry.frames;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        if (!frames[f].damaged) {
            continue;
        }
        std::size_t last = f;
        // Only neighbours are joined. Damaged frames 4, 5 and 6 with one offset and one problem
        // become "frames 4-6: ... (3 frames)".
        while (last + 1 < frames.size() && frames[last + 1].damaged &&
               frames[last + 1].data_offset == frames[f].data_offset &&
               frames[last + 1].problem == frames[f].problem) {
            ++last;
        }
        lines.push_back(last == f ? fmt::format("entry {} frame {}: {}", entry.index,
                                                frames[f].index, frames[f].problem)
                                  : fmt::format("entry {} frames {}-{}: {} ({} frames)",
                                                entry.index, frames[f].index, frames[last].index,
                                                frames[f].problem, last - f + 1));
        // Jumps to the end of the run; the loop's own step then moves past it.
        f = last;
    }
    return lines;
}

const RepeatedRecords::First* RepeatedRecords::earlier(const EntryRecord& record) const {
    // Offset and length together identify a record. Offset 0 is never treated as a repeat, and
    // remember doesn't store it.
    const auto found = first_.find({record.offset, record.length});
    return record.offset == 0 || found == first_.end() ? nullptr : &found->second;
}

void RepeatedRecords::remember(const EntryRecord& record, std::int64_t k, std::size_t problems) {
    if (record.offset != 0) {
        // try_emplace leaves an existing record alone, so later repeats go on pointing to the
        // first entry.
        first_.try_emplace({record.offset, record.length}, First{k, problems});
    }
}

std::string repeated_record_line(std::int64_t k, const RepeatedRecords::First& first) {
    return fmt::format("entry {}: the same bytes as entry {}: its {} problem{}", k, first.index,
                       first.problems, first.problems == 1 ? "" : "s");
}

bool resolve_palette(const std::optional<PaletteChoice>& choice, const std::string& archive_path,
                     ToolPalette& palette, ToolIo& io) {
    // Without a choice the default is taken and this can't fail; a palette that was asked for but
    // can't be loaded is an error, with no fallback.
    if (!choice) {
        std::string note;
        palette = default_palette(archive_path, note);
        report_default_palette(io, palette, note);
        return true;
    }
    std::string error;
    if (!load_tool_palette(*choice, palette, error)) {
        report_error(io, error);
        return false;
    }
    return true;
}

int open_for_pictures(const std::string& path, const IndexSelection& shapes,
                      const std::optional<PaletteChoice>& choice, ShapeArchive& archive,
                      ToolPalette& palette, std::size_t& problems, ToolIo& io) {
    std::string error;
    if (!open_shape_archive(path, archive, error)) {
        report_error(io, fmt::format("can't read {}: {}", path, error));
        return EXIT_DAMAGED;
    }
    // Indices start at 0, so with 150 shapes a selection starting at 150 is refused. Only the
    // lowest index is tested: "3,900" passes. The test for more than 0 lets the full selection
    // through on an empty archive.
    if (shapes.first() > 0 && shapes.first() >= archive.listed) {
        report_error(io, fmt::format("--shapes starts at {}, but {} has {} shapes", shapes.first(),
                                     shown_name(archive.path), archive.listed));
        return EXIT_USAGE;
    }
    if (!resolve_palette(choice, archive.path, palette, io)) {
        return EXIT_DAMAGED;
    }
    // Problems in an archive that could be opened don't stop the command; they are reported and
    // their number handed to the caller.
    problems = archive.problems.size();
    for (const std::string& problem : archive.problems) {
        report_error(io, fmt::format("{}: {}", archive.path, problem));
    }
    return 0;
}
