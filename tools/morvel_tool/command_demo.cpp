// demo: the project's demo data set, made by its own writer, each file replaced whole or not
// at all.
#include <filesystem>
#include <utility>

#include <fmt/format.h>

#include "tools/morvel_tool/commands.h"
#include "tools/morvel_tool/output_files.h"
#include "tools/morvel_tool/safe_output.h"
#include "writer/demo/demo_data.h"

// Writes three demo files into options.dir, with the refusals settled first. Each target path is
// vetted, then without --force the names are checked for anything already there, and only after
// both passes is the folder created and the data built and written. Each failure reports a message
// and returns EXIT_DAMAGED; io.summary is filled only on success.
int run_demo(const DemoOptions& options, ToolIo& io) {
    namespace fs = std::filesystem;
    // A device node or a FIFO in the way is refused before any of the files is written.
    for (const char* name : {"shapes.vga", "palettes.flx", "intropal.dat"}) {
        std::string error;
        if (!replaceable_path((fs::path(options.dir) / name).string(), error)) {
            report_error(io, error + ": nothing written");
            return EXIT_DAMAGED;
        }
    }
    // --force skips only this check; the one above holds either way.
    if (!options.force) {
        for (const char* name : {"shapes.vga", "palettes.flx", "intropal.dat"}) {
            std::error_code ec;
            const fs::path path = fs::path(options.dir) / name;
            // symlink_status doesn't follow links, so a dangling link counts as existing. A path
            // that can't be examined gives a type other than not_found and is refused too; a
            // folder not made yet passes.
            if (fs::symlink_status(path, ec).type() != fs::file_type::not_found) {
                report_error(io, fmt::format("{} exists: nothing written (--force replaces it)",
                                             path.string()));
                return EXIT_DAMAGED;
            }
        }
    }
    std::error_code ec;
    fs::create_directories(options.dir, ec);
    // ec decides, not the return value, which is false for a folder that already exists.
    if (ec) {
        report_error(io, fmt::format("can't create directory {}: {}", options.dir, ec.message()));
        return EXIT_DAMAGED;
    }
    const std::pair<const char*, std::vector<std::uint8_t>> files[] = {
        {"shapes.vga", demo_shapes_vga()},
        {"palettes.flx", demo_palettes_flx()},
        {"intropal.dat", demo_intropal_dat()}};
    // The first failure ends the loop; files written in earlier turns stay.
    for (const auto& [name, bytes] : files) {
        std::string error;
        if (!write_output_path((fs::path(options.dir) / name).string(), bytes.data(), bytes.size(),
                               options.force, error)) {
            report_error(io, error);
            return EXIT_DAMAGED;
        }
    }
    report_summary(io, fmt::format("shapes.vga, palettes.flx and intropal.dat written to {}",
                                   shown_name(options.dir)));
    io.summary = {{"dir", options.dir}, {"files", {"shapes.vga", "palettes.flx", "intropal.dat"}}};
    return EXIT_OK;
}
