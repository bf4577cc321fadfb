// The subcommands of morvel-tool, each on options already parsed from the command line.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tools/morvel_tool/entry_inspect.h"
#include "tools/morvel_tool/palette_load.h"
#include "tools/morvel_tool/tool.h"

// An inclusive range of shape or frame numbers.
struct IndexRange {
    std::int64_t first = 0;
    std::int64_t last = std::numeric_limits<std::int64_t>::max();
    [[nodiscard]] bool contains(std::int64_t i) const { return i >= first && i <= last; }
};

// "A-B", "A" (A alone) or "A-" (A to the end), decimal. Returns false with a reason.
bool parse_index_range(const std::string& text, IndexRange& range, std::string& error);

struct InfoOptions {
    std::string archive;
    bool json = false;
};
int run_info(const InfoOptions& options, ToolIo& io);

struct CheckOptions {
    std::vector<std::string> archives;
};
int run_check(const CheckOptions& options, ToolIo& io);

struct ExportOptions {
    std::string archive;
    std::string out;
    IndexRange shapes;
    IndexRange frames;
    std::optional<PaletteChoice> palette; // none: default_palette
    bool transposed =
        false; // --rotated: frames mirrored about the diagonal, as the viewer's R shows them
    bool opaque = false;
    bool force = false;
    int jobs = 0; // 0: one worker per core
    // More frames than this in one export are refused before anything is written: records
    // that share one entry can make a small file claim billions of frames.
    std::int64_t max_frames = std::int64_t{1} << 21;
};
int run_export(const ExportOptions& options, ToolIo& io);

struct PackOptions {
    std::string dir; // what export wrote: manifest.json and its PNG files
    std::string out;
    std::optional<std::string> base;      // entries the manifest doesn't name come from here
    std::optional<PaletteChoice> palette; // none: the manifest's
    bool force = false;
    bool strict = false;       // a colour not in the palette is an error, not the nearest one
    bool empty_others = false; // without base: entries the manifest leaves out written empty
    bool verbose = false;      // every colour the palette lacks, not the first few
};
int run_pack(const PackOptions& options, ToolIo& io);

struct SheetOptions {
    std::string archive;
    std::string out;
    IndexRange shapes;
    std::optional<PaletteChoice> palette;
    bool all_frames = false;
    int columns = 16;
    bool force = false;
};
int run_sheet(const SheetOptions& options, ToolIo& io);

struct PaletteOptions {
    std::string file;
    bool intro = false;
    std::int64_t index = 0;
    std::string out;
    int cell = 16; // pixels per colour square
    bool force = false;
};
int run_palette(const PaletteOptions& options, ToolIo& io);

struct DemoOptions {
    std::string dir;
    bool force = false;
};
int run_demo(const DemoOptions& options, ToolIo& io);

// Shared by the subcommands.

// A file or folder name as messages show it: every name a message prints passes through here.
std::string shown_name(const std::string& name);
// "error: " lines on io.err, prefixed with the program name.
void report_error(ToolIo& io, const std::string& message);
// Every problem of one entry as "entry K: ..." or "entry K frame F: ...".
std::vector<std::string> entry_problem_lines(const EntryInfo& entry);
// Loads the chosen palette, or the default one with a note on io.err.
bool resolve_palette(const std::optional<PaletteChoice>& choice, const std::string& archive_path,
                     ToolPalette& palette, ToolIo& io);
// What export and sheet start with: the archive, the check of the first shape asked for, the
// palette, and the archive's own problems reported (their number in problems). Returns 0, or
// the exit status to end with after the error was reported.
int open_for_pictures(const std::string& path, const IndexRange& shapes,
                      const std::optional<PaletteChoice>& choice, ShapeArchive& archive,
                      ToolPalette& palette, std::size_t& problems, ToolIo& io);
