// check: every problem of one or more archives, one line each.
#include <fmt/format.h>

#include "formats/printable.h"
#include "tools/morvel_tool/commands.h"

int run_check(const CheckOptions& options, ToolIo& io) {
    int status = EXIT_OK;
    for (const std::string& path : options.archives) {
        ShapeArchive archive;
        std::string error;
        if (!open_shape_archive(path, archive, error)) {
            report_error(io, fmt::format("can't read {}: {}", path, error));
            status = EXIT_DAMAGED;
            continue;
        }
        std::size_t problems = 0;
        for (const std::string& problem : archive.problems) {
            io.out << printable(fmt::format("{}: {}", path, problem)) << '\n';
            ++problems;
        }
        std::int64_t damaged_entries = 0;
        std::vector<std::uint8_t> bytes;
        for (std::int64_t k = 0; k < archive.listed; ++k) {
            const EntryInfo entry = inspect_entry(archive, k, bytes);
            const std::vector<std::string> lines = entry_problem_lines(entry);
            for (const std::string& line : lines) {
                io.out << printable(fmt::format("{}: {}", path, line)) << '\n';
            }
            problems += lines.size();
            damaged_entries += lines.empty() ? 0 : 1;
        }
        if (problems == 0) {
            io.out << printable(fmt::format("{}: ok, {} entries", path, archive.listed)) << '\n';
        } else {
            io.out << printable(fmt::format("{}: {} problem{} in {} of {} entries", path, problems,
                                            problems == 1 ? "" : "s", damaged_entries,
                                            archive.listed))
                   << '\n';
            status = EXIT_DAMAGED;
        }
    }
    io.out.flush();
    return status;
}
