#include <charconv>

#include <fmt/format.h>

#include "formats/printable.h"
#include "tools/morvel_tool/commands.h"

namespace {

bool parse_number(std::string_view text, std::int64_t& value) {
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size();
}

} // namespace

bool parse_index_range(const std::string& text, IndexRange& range, std::string& error) {
    const std::size_t dash = text.find('-');
    IndexRange parsed;
    bool ok = false;
    if (dash == std::string::npos) {
        ok = parse_number(text, parsed.first);
        parsed.last = parsed.first;
    } else {
        const std::string_view head = std::string_view(text).substr(0, dash);
        const std::string_view tail = std::string_view(text).substr(dash + 1);
        ok = parse_number(head, parsed.first) && (tail.empty() || parse_number(tail, parsed.last));
    }
    if (!ok) {
        error = fmt::format("'{}' is not a range: give A-B, A or A- with decimal numbers", text);
        return false;
    }
    if (parsed.last < parsed.first) {
        error = fmt::format("range '{}' ends before it starts", text);
        return false;
    }
    range = parsed;
    return true;
}

void report_error(ToolIo& io, const std::string& message) {
    io.err << "morvel-tool: " << printable(message) << '\n';
}

std::vector<std::string> entry_problem_lines(const EntryInfo& entry) {
    std::vector<std::string> lines;
    for (const std::string& problem : entry.problems) {
        lines.push_back(fmt::format("entry {}: {}", entry.index, problem));
    }
    for (const FrameInfo& frame : entry.frames) {
        if (frame.damaged) {
            lines.push_back(
                fmt::format("entry {} frame {}: {}", entry.index, frame.index, frame.problem));
        }
    }
    return lines;
}

bool resolve_palette(const std::optional<PaletteChoice>& choice, const std::string& archive_path,
                     ToolPalette& palette, ToolIo& io) {
    if (!choice) {
        std::string note;
        palette = default_palette(archive_path, note);
        io.err << "morvel-tool: note: " << printable(note) << '\n';
        return true;
    }
    std::string error;
    if (!load_tool_palette(*choice, palette, error)) {
        report_error(io, error);
        return false;
    }
    return true;
}

int open_for_pictures(const std::string& path, const IndexRange& shapes,
                      const std::optional<PaletteChoice>& choice, ShapeArchive& archive,
                      ToolPalette& palette, std::size_t& problems, ToolIo& io) {
    std::string error;
    if (!open_shape_archive(path, archive, error)) {
        report_error(io, fmt::format("can't read {}: {}", path, error));
        return EXIT_DAMAGED;
    }
    if (shapes.first > 0 && shapes.first >= archive.listed) {
        report_error(io, fmt::format("--shapes starts at {}, but {} has {} shapes", shapes.first,
                                     archive.path, archive.listed));
        return EXIT_USAGE;
    }
    if (!resolve_palette(choice, archive.path, palette, io)) {
        return EXIT_DAMAGED;
    }
    problems = archive.problems.size();
    for (const std::string& problem : archive.problems) {
        report_error(io, fmt::format("{}: {}", archive.path, problem));
    }
    return 0;
}
