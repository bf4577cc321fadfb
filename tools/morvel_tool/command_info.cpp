// info: what an archive holds, entry by entry and frame by frame, as text or as JSON.
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "formats/printable.h"
#include "tools/morvel_tool/commands.h"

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

json entry_json(const EntryInfo& entry) {
    json j;
    j["index"] = entry.index;
    j["offset"] = entry.offset;
    j["length"] = entry.length;
    j["kind"] = entry_kind_name(entry.kind);
    j["frame_count"] = entry.frames.size();
    j["problems"] = entry.problems;
    json frames = json::array();
    for (const FrameInfo& frame : entry.frames) {
        frames.push_back(frame_json(frame));
    }
    j["frames"] = std::move(frames);
    return j;
}

void print_entry_text(const EntryInfo& entry, std::ostream& out) {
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
        if (frame.damaged) {
            out << fmt::format("  frame {}: damaged: {}\n", frame.index, printable(frame.problem));
        } else {
            out << fmt::format("  frame {}: box {}x{}, hot spot ({}, {})\n", frame.index,
                               frame.width, frame.height, frame.hot_x, frame.hot_y);
        }
    }
}

} // namespace

int run_info(const InfoOptions& options, ToolIo& io) {
    ShapeArchive archive;
    std::string error;
    if (!open_shape_archive(options.archive, archive, error)) {
        report_error(io, fmt::format("can't read {}: {}", options.archive, error));
        return EXIT_DAMAGED;
    }
    std::size_t problems = archive.problems.size();
    std::vector<std::uint8_t> bytes;
    // Entry by entry, so that memory stays that of one entry whatever the archive holds.
    if (options.json) {
        json head;
        head["archive"] = archive.path;
        head["size"] = archive.size;
        head["entry_count"] = archive.count_field;
        head["problems"] = archive.problems;
        std::string text = dump(head);
        text.pop_back(); // the closing brace: the entries follow inside the same object
        io.out << text << ",\"entries\":[";
        for (std::int64_t k = 0; k < archive.listed; ++k) {
            const EntryInfo entry = inspect_entry(archive, k, bytes);
            problems += entry_problem_lines(entry).size();
            io.out << (k == 0 ? "\n" : ",\n") << dump(entry_json(entry));
        }
        io.out << "\n]}\n";
    } else {
        io.out << fmt::format("{}: {} entries, {} bytes\n", printable(archive.path),
                              archive.count_field, archive.size);
        for (const std::string& problem : archive.problems) {
            io.out << "problem: " << printable(problem) << '\n';
        }
        for (std::int64_t k = 0; k < archive.listed; ++k) {
            const EntryInfo entry = inspect_entry(archive, k, bytes);
            problems += entry_problem_lines(entry).size();
            print_entry_text(entry, io.out);
        }
    }
    io.out.flush();
    if (problems > 0) {
        report_error(io, fmt::format("{}: {} problem{} (morvel-tool check lists them)",
                                     archive.path, problems, problems == 1 ? "" : "s"));
        return EXIT_DAMAGED;
    }
    return EXIT_OK;
}
