// check: every problem of one or more archives, one line each.
#include <fmt/format.h>

#include "formats/printable.h"
#include "tools/morvel_tool/commands.h"
#include "tools/morvel_tool/standard_input.h"

namespace {

// A finding of the archive at path: a line on out (not with --json), and kept for the summary.
void report_problem(ToolIo& io, const std::string& path, const std::string& problem,
                    nlohmann::json& problems) {
    if (!io.json) {
        io.out << shown_name(path) << ": " << printable(problem) << '\n';
    }
    // The summary keeps the problem as it was; only the printed line goes through printable.
    problems.push_back(problem);
}

} // namespace

// Goes through every archive even after a failure. The status only moves from EXIT_OK to
// EXIT_DAMAGED, so one bad archive decides the result for all of them.
int run_check(const CheckOptions& options, ToolIo& io) {
    int status = EXIT_OK;
    nlohmann::json archives = nlohmann::json::array();
    for (const std::string& path : options.archives) {
        ShapeArchive archive;
        std::string error;
        if (!open_archive_argument(path, archive, error)) {
            report_error(io, fmt::format("can't read {}: {}", shown_name(path), error));
            archives.push_back({{"archive", path}, {"ok", false}, {"error", error}});
            status = EXIT_DAMAGED;
            continue;
        }
        nlohmann::json problems = nlohmann::json::array();
        // Problems of the archive as a whole belong to no entry, so they aren't in
        // damaged_entries. One of these and an entry with two lines give "3 problems in 1 of" the
        // entries.
        for (const std::string& problem : archive.problems) {
            report_problem(io, path, problem, problems);
        }
        std::int64_t damaged_entries = 0;
        // One buffer is handed to every inspect_entry call for this archive.
        std::vector<std::uint8_t> bytes;
        for (std::int64_t k = 0; k < archive.listed; ++k) {
            const EntryInfo entry = inspect_entry(archive, k, bytes);
            const std::vector<std::string> lines = entry_problem_lines(entry);
            for (const std::string& line : lines) {
                report_problem(io, path, line, problems);
            }
            damaged_entries += lines.empty() ? 0 : 1;
        }
        if (problems.empty()) {
            report_summary(io, fmt::format("{}: ok, {} entries", shown_name(path), archive.listed));
        } else {
            report_summary(io, fmt::format("{}: {} problem{} in {} of {} entries", shown_name(path),
                                           problems.size(), problems.size() == 1 ? "" : "s",
                                           damaged_entries, archive.listed));
            status = EXIT_DAMAGED;
        }
        // The elements of a braced list are evaluated left to right, so "ok" is read before
        // problems is moved from.
        archives.push_back({{"archive", path},
                            {"ok", problems.empty()},
                            {"entries", archive.listed},
                            {"damaged_entries", damaged_entries},
                            {"problems", std::move(problems)}});
    }
    // The results are left in io.summary; the JSON object itself isn't written here.
    io.summary = {{"archives", std::move(archives)}};
    io.out.flush();
    return status;
}
