// demo: the project's demo data set, written by its own writer.
#include <filesystem>

#include <fmt/format.h>

#include "formats/printable.h"
#include "tools/morvel_tool/commands.h"
#include "tools/morvel_tool/safe_output.h"
#include "writer/demo_data.h"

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
    if (!options.force) {
        for (const char* name : {"shapes.vga", "palettes.flx", "intropal.dat"}) {
            std::error_code ec;
            const fs::path path = fs::path(options.dir) / name;
            if (fs::symlink_status(path, ec).type() != fs::file_type::not_found) {
                report_error(io, fmt::format("{} exists: nothing written (--force replaces it)",
                                             path.string()));
                return EXIT_DAMAGED;
            }
        }
    }
    if (!write_demo_data(options.dir)) {
        report_error(io, fmt::format("couldn't write the demo data set into {}", options.dir));
        return EXIT_DAMAGED;
    }
    io.out << "shapes.vga, palettes.flx and intropal.dat written to " << printable(options.dir)
           << '\n';
    return EXIT_OK;
}
