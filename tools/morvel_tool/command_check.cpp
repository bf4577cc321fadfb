// check: every problem of one or more archives, one line each.
#include <fmt/format.h>

#include "text/printable.h"
#include "tools/morvel_tool/commands.h"
#include "tools/morvel_tool/standard_input.h"

namespace {

// The most problems of one archive kept for --json; the others are counted. Text lines are
// written as they are found and kept nowhere.
constexpr std::size_t MAX_JSON_PROBLEMS = 10000;

// The findings of one archive: told as they are found, counted, and the first of them kept
// for --json.
struct Findings {
    ToolIo& io;
    const std::string& path;
    nlohmann::json listed = nlohmann::json::array();
    std::size_t count = 0;
    std::int64_t damaged_entries = 0;

    // A line on out (not with --json), or kept for the summary while there is room.
    void report(const std::string& problem) {
        if (!io.json) {
            io.out << shown_name(path) << ": " << printable(problem) << '\n';
        } else if (listed.size() < MAX_JSON_PROBLEMS) {
            listed.push_back(problem);
        }
        ++count;
    }
};

// Reports the problems of every entry of archive into findings; an entry whose record repeats
// an earlier one's is told in one line (RepeatedRecords).
void check_entries(ShapeArchive& archive, Findings& findings) {
    RepeatedRecords seen;
    std::vector<std::uint8_t> bytes;
    for (std::int64_t k = 0; k < archive.listed; ++k) {
        const EntryRecord record = entry_record_at(archive, k);
        if (const RepeatedRecords::First* first = seen.earlier(record); first != nullptr) {
            if (first->problems > 0) {
                findings.report(repeated_record_line(k, *first));
                ++findings.damaged_entries;
            }
            continue;
        }
        const EntryInfo entry = inspect_entry(archive, k, bytes);
        const std::vector<std::string> lines = entry_problem_lines(entry);
        for (const std::string& line : lines) {
            findings.report(line);
        }
        findings.damaged_entries += lines.empty() ? 0 : 1;
        seen.remember(record, k, lines.size());
    }
}

} // namespace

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
        Findings findings{io, path};
        for (const std::string& problem : archive.problems) {
            findings.report(problem);
        }
        check_entries(archive, findings);
        const std::size_t problems = findings.count;
        if (problems == 0) {
            report_summary(io, fmt::format("{}: ok, {} entries", shown_name(path), archive.listed));
        } else {
            report_summary(io, fmt::format("{}: {} problem{} in {} of {} entries", shown_name(path),
                                           problems, problems == 1 ? "" : "s",
                                           findings.damaged_entries, archive.listed));
            status = EXIT_DAMAGED;
        }
        nlohmann::json result = {{"archive", path},
                                 {"ok", problems == 0},
                                 {"entries", archive.listed},
                                 {"damaged_entries", findings.damaged_entries}};
        if (problems > findings.listed.size()) {
            result["problem_count"] = problems; // more than are listed
        }
        result["problems"] = std::move(findings.listed);
        archives.push_back(std::move(result));
    }
    io.summary = {{"archives", std::move(archives)}};
    io.out.flush();
    return status;
}
