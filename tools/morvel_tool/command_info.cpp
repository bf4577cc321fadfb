// info: what an archive holds, entry by entry and frame by frame, as text or as JSON.
#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "text/printable.h"
#include "tools/morvel_tool/commands.h"
#include "tools/morvel_tool/standard_input.h"

namespace {

using nlohmann::json;

// Paths and messages need not be UTF-8; the JSON text must be. Everything past ASCII is
// written as \u escapes, so that a C1 control in a name (U+009B, CSI) never reaches a terminal.
std::string dump(const json& value) {
    return value.dump(-1, ' ', true, json::error_handler_t::replace);
}

json frame_json(const FrameInfo& frame) {
    json j;
    j["index"] = frame.index;
    if (frame.header_read) {
        j["width"] = frame.width;
        j["height"] = frame.height;
        j["hot_x"] = frame.hot_x;
        j["hot_y"] = frame.hot_y;
    }
    if (frame.has_extents) {
        j["extents"] = {{"right", frame.extent_right},
                        {"left", frame.extent_left},
                        {"up", frame.extent_up},
                        {"down", frame.extent_down}};
    }
    j["damaged"] = frame.damaged;
    if (frame.damaged) {
        j["problem"] = frame.problem;
    }
    return j;
}

// The entry with the frames of the selection; frame_count counts them all.
json entry_json(const EntryInfo& entry, const IndexSelection& selected) {
    json j;
    j["index"] = entry.index;
    j["offset"] = entry.offset;
    j["length"] = entry.length;
    j["kind"] = entry_kind_name(entry.kind);
    j["frame_count"] = entry.frames.size();
    j["problems"] = entry.problems;
    json frames = json::array();
    for (const FrameInfo& frame : entry.frames) {
        if (selected.contains(frame.index)) {
            frames.push_back(frame_json(frame));
        }
    }
    j["frames"] = std::move(frames);
    return j;
}

void print_entry_text(const EntryInfo& entry, const IndexSelection& frames, ToolStream& out) {
    if (entry.kind == EntryKind::empty) {
        out << fmt::format("entry {}: empty\n", entry.index);
        return;
    }
    out << fmt::format("entry {}: offset {}, length {}, {}", entry.index, entry.offset,
                       entry.length, entry_kind_name(entry.kind));
    if (entry.kind != EntryKind::damaged) {
        out << fmt::format(", {} frame{}", entry.frames.size(),
                           entry.frames.size() == 1 ? "" : "s");
    }
    out << '\n';
    for (const std::string& problem : entry.problems) {
        out << "  problem: " << printable(problem) << '\n';
    }
    for (const FrameInfo& frame : entry.frames) {
        if (!frames.contains(frame.index)) {
            continue;
        }
        if (frame.damaged) {
            out << fmt::format("  frame {}: damaged: {}\n", frame.index, printable(frame.problem));
        } else {
            out << fmt::format("  frame {}: box {}x{}, hot spot ({}, {})\n", frame.index,
                               frame.width, frame.height, frame.hot_x, frame.hot_y);
        }
    }
}

// Lists one archive, as text or as one JSON object; returns the number of problems found, or
// -1 when the archive can't be read (the error reported).
std::int64_t list_archive(const InfoOptions& options, const std::string& path, ToolIo& io) {
    ShapeArchive archive;
    std::string error;
    if (!open_archive_argument(path, archive, error)) {
        report_error(io, fmt::format("can't read {}: {}", shown_name(path), error));
        if (io.json && options.archives.size() > 1) {
            io.out << dump({{"archive", path}, {"ok", false}, {"error", error}});
        }
        return -1;
    }
    std::int64_t problems = static_cast<std::int64_t>(archive.problems.size());
    std::vector<std::uint8_t> bytes;
    RepeatedRecords seen;
    const std::int64_t last = std::min(options.shapes.last(), archive.listed - 1);
    // Entry by entry, so that memory stays that of one entry whatever the archive holds; an
    // entry whose record repeats an earlier one's refers to it rather than being listed again.
    const auto each_entry = [&](const auto& list, const auto& list_repeat) {
        for (std::int64_t k = options.shapes.first(); k <= last; ++k) {
            if (!options.shapes.contains(k)) {
                continue;
            }
            const EntryRecord record = entry_record_at(archive, k);
            if (const RepeatedRecords::First* first = seen.earlier(record); first != nullptr) {
                problems += first->problems > 0 ? 1 : 0;
                list_repeat(k, record, first->index);
                continue;
            }
            const EntryInfo entry = inspect_entry(archive, k, bytes);
            const std::size_t lines = entry_problem_lines(entry).size();
            problems += static_cast<std::int64_t>(lines);
            seen.remember(record, k, lines);
            list(entry);
        }
    };
    if (io.json) {
        json head;
        head["archive"] = archive.path;
        head["size"] = archive.size;
        head["entry_count"] = archive.count_field;
        head["problems"] = archive.problems;
        std::string text = dump(head);
        text.pop_back(); // the closing brace: the entries follow inside the same object
        io.out << text << ",\"entries\":[";
        bool first = true;
        each_entry(
            [&](const EntryInfo& entry) {
                io.out << (first ? "\n" : ",\n") << dump(entry_json(entry, options.frames));
                first = false;
            },
            [&](std::int64_t k, const EntryRecord& record, std::int64_t same_as) {
                io.out << (first ? "\n" : ",\n")
                       << dump({{"index", k},
                                {"offset", record.offset},
                                {"length", record.length},
                                {"same_as", same_as}});
                first = false;
            });
        io.out << "\n]}";
    } else {
        io.out << fmt::format("{}: {} entries, {} bytes\n", shown_name(archive.path),
                              archive.count_field, archive.size);
        for (const std::string& problem : archive.problems) {
            io.out << "problem: " << printable(problem) << '\n';
        }
        each_entry([&](const EntryInfo& entry) { print_entry_text(entry, options.frames, io.out); },
                   [&](std::int64_t k, const EntryRecord& record, std::int64_t same_as) {
                       io.out << fmt::format("entry {}: offset {}, length {}, the same bytes as "
                                             "entry {}\n",
                                             k, record.offset, record.length, same_as);
                   });
    }
    if (problems > 0) {
        report_error(io, fmt::format("{}: {} problem{} (morvel-tool check lists them)",
                                     shown_name(archive.path), problems, problems == 1 ? "" : "s"));
    }
    return problems;
}

} // namespace

int run_info(const InfoOptions& options, ToolIo& io) {
    // One archive gives one JSON object, several an array of them.
    const bool array = io.json && options.archives.size() > 1;
    int status = EXIT_OK;
    if (array) {
        io.out << "[";
    }
    for (std::size_t i = 0; i < options.archives.size(); ++i) {
        if (array && i > 0) {
            io.out << ",\n";
        }
        const std::int64_t problems = list_archive(options, options.archives[i], io);
        status = problems != 0 ? EXIT_DAMAGED : status;
        if (io.json && !array && problems >= 0) {
            io.out << "\n";
        }
        io.json_written = io.json && (array || problems >= 0);
    }
    if (array) {
        io.out << "]\n";
    }
    io.out.flush();
    return status;
}
