// The subcommands of morvel-tool, each on options already parsed from the command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/morvel_tool/entry_inspect.h"
#include "tools/morvel_tool/palette_load.h"
#include "tools/morvel_tool/tool.h"

// A selection of shape or frame numbers: inclusive ranges, or every number.
struct IndexSelection {
    std::vector<std::pair<std::int64_t, std::int64_t>> parts; // empty: every number
    [[nodiscard]] bool contains(std::int64_t i) const;
    [[nodiscard]] std::int64_t first() const; // the lowest number selected
    [[nodiscard]] std::int64_t last() const;  // the highest (the largest int64 for "A-")
};

// "all", or numbers and ranges separated by commas: "3,15,20-30", where "A-" runs to the end;
// decimal. Returns false with a reason.
bool parse_index_selection(const std::string& text, IndexSelection& selection, std::string& error);

struct InfoOptions {
    std::vector<std::string> archives;
    IndexSelection shapes;
    IndexSelection frames;
};
int run_info(const InfoOptions& options, ToolIo& io);

struct CheckOptions {
    std::vector<std::string> archives;
};
int run_check(const CheckOptions& options, ToolIo& io);

struct ExportOptions {
    std::string archive;
    std::string out;
    IndexSelection shapes;
    IndexSelection frames;
    std::optional<PaletteChoice> palette; // none: default_palette
    bool transposed =
        false; // --rotated: frames mirrored about the diagonal, as the viewer's R shows them
    bool opaque = false;
    bool force = false;
    bool fast = false; // --fast: the quickest zlib level, larger files
    int jobs = 0;      // 0: one worker per core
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
    IndexSelection shapes;
    std::optional<PaletteChoice> palette;
    bool first_frame_only = true; // --frames first: one cell a shape, labelled with its number
    IndexSelection frames;        // else the frames of each shape given a cell of their own
    int columns = 0;              // cells a row; 0: 16, or with fit about a square sheet
    bool fit = false;             // cells as wide as their own frame, not their column's widest
    bool force = false;
    bool fast = false;
};
int run_sheet(const SheetOptions& options, ToolIo& io);

struct PaletteOptions {
    std::string file;
    bool intro = false;
    std::int64_t index = 0;
    std::string out;
    int cell = 16; // pixels per colour square
    bool force = false;
    bool fast = false;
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
// An error line on io.err, prefixed with the program name, and kept in io.errors.
void report_error(ToolIo& io, const std::string& message);
// A note on io.err, unless quiet.
void report_note(ToolIo& io, const std::string& message);
// A warning on io.err, quiet or not: something the user may not have meant (a picture left
// out, colours from a grey ramp) is not a note.
void report_warning(ToolIo& io, const std::string& message);
// The note of default_palette: a warning when it fell back to the grey ramp.
void report_default_palette(ToolIo& io, const ToolPalette& palette, const std::string& note);
// Writes a PNG to path through the safe writer, or with path "-" to io.out. Returns false with
// a reason.
bool write_png_output(ToolIo& io, const std::string& path, const std::vector<std::uint8_t>& png,
                      bool force, std::string& error);
// The summary line of a command on io.out, unless quiet or json.
void report_summary(ToolIo& io, const std::string& line);
// Every problem of one entry as "entry K: ...", "entry K frame F: ..." or, for a run of frames
// read at the same place with the same fault, "entry K frames F-G: ... (N frames)".
std::vector<std::string> entry_problem_lines(const EntryInfo& entry);
// The entries of one archive met so far by their records: an entry whose record is that of an
// earlier one is the same bytes, inspected and told once, so that time and output follow the
// file's bytes rather than how often its table repeats a record.
class RepeatedRecords {
  public:
    struct First {
        std::int64_t index = 0;   // the first entry of this record
        std::size_t problems = 0; // the problem lines it gave
    };
    // The first entry of record, or null for a record not met yet or an empty one.
    [[nodiscard]] const First* earlier(const EntryRecord& record) const;
    // Keeps entry k (of record, with its problem lines) as the first of its record.
    void remember(const EntryRecord& record, std::int64_t k, std::size_t problems);

  private:
    std::map<std::pair<std::int32_t, std::int32_t>, First> first_;
};

// "entry K: the same bytes as entry J: its N problems", for an entry whose record repeats
// that of an earlier damaged one.
std::string repeated_record_line(std::int64_t k, const RepeatedRecords::First& first);

// Loads the chosen palette, or the default one with a note on io.err.
bool resolve_palette(const std::optional<PaletteChoice>& choice, const std::string& archive_path,
                     ToolPalette& palette, ToolIo& io);
// What export and sheet start with: the archive, the check of the first shape asked for, the
// palette, and the archive's own problems reported (their number in problems). Returns 0, or
// the exit status to end with after the error was reported.
int open_for_pictures(const std::string& path, const IndexSelection& shapes,
                      const std::optional<PaletteChoice>& choice, ShapeArchive& archive,
                      ToolPalette& palette, std::size_t& problems, ToolIo& io);
