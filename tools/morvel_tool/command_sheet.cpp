// sheet: every shape (or every frame) of an archive on one RGBA contact sheet, each cell
// labelled with its number in the viewer's 8x8 console font.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "text/font.h"
#include "text/text_colours.h"
#include "tools/morvel_tool/commands.h"
#include "tools/morvel_tool/output_files.h"
#include "tools/morvel_tool/png_encode.h"

namespace {

constexpr int GAP = 4;          // between cells and around the sheet
constexpr int LABEL_HEIGHT = 8; // one row of 8x8 glyphs
constexpr int LABEL_GAP = 2;    // between a label and its frame
// At four bytes a pixel, a sheet of this many (134,217,728) takes 512 MiB in Sheet::rgba, the
// largest buffer run_sheet will allocate for one.
constexpr std::int64_t MAX_SHEET_PIXELS = std::int64_t{1} << 27;
constexpr std::int64_t MAX_SHEET_SIDE = 32767;
// Even the smallest cells (a one-digit label) would not fit a sheet of more than this many.
constexpr std::size_t MAX_CELLS =
    static_cast<std::size_t>(MAX_SHEET_PIXELS / ((8 + GAP) * (LABEL_HEIGHT + LABEL_GAP + GAP)));

struct Cell {
    std::size_t entry = 0;   // index into the selected entries
    std::int64_t frame = -1; // index into its frames; -1: no frame (label alone)
    std::string label;
    // Both sizes stay 0 for a cell without a picture: no frame, a damaged one, or one whose box
    // has no area. plan_cells sets both or neither, so paint_cells need only test the width.
    int width = 0; // of the frame image
    int height = 0;
};

// The picture being painted, row by row from the top. rgba must already hold width * height * 4
// bytes before the first put; run_sheet sizes it.
struct Sheet {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // Replaces the pixel without blending; a point outside the sheet is dropped. The alpha is the
    // top byte of argb but the last one stored: 0xFF102030 becomes the bytes 10 20 30 FF.
    void put(int x, int y, std::uint32_t argb) {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return;
        }
        // The cast comes before the multiplication so that the whole offset is worked out in
        // size_t; four times the pixel index of a large sheet would come close to what an int
        // holds.
        std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
        p[0] = static_cast<std::uint8_t>(argb >> 16U);
        p[1] = static_cast<std::uint8_t>(argb >> 8U);
        p[2] = static_cast<std::uint8_t>(argb);
        p[3] = static_cast<std::uint8_t>(argb >> 24U);
    }
};

// The label in the viewer's text colours, ink on paper, one glyph per character code.
void paint_label(Sheet& sheet, const std::string& text, int x, int y) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A plain char may be signed, so without the cast a code above 127 could index before the
        // start of the font.
        const std::uint8_t* rows = FONT_8X8[static_cast<unsigned char>(text[i])];
        for (int r = 0; r < LABEL_HEIGHT; ++r) {
            for (int c = 0; c < 8; ++c) {
                // The top bit of a font row is its leftmost pixel: a row of 0x80 inks column 0
                // alone.
                const bool ink = ((rows[r] >> (7 - c)) & 1U) != 0;
                sheet.put(x + static_cast<int>(8 * i) + c, y + r,
                          ink ? TEXT_INK_RGB : TEXT_PAPER_RGB);
            }
        }
    }
}

void paint_frame(Sheet& sheet, const FrameImage& image, const ToolPalette& palette, int x, int y) {
    for (int row = 0; row < image.height; ++row) {
        for (int col = 0; col < image.width; ++col) {
            const std::size_t i = static_cast<std::size_t>(row) * image.width + col;
            if (image.uncovered_mask[i] != 0) {
                continue; // stays transparent
            }
            // The palette holds three bytes a colour, so pixel value 10 takes its red, green and
            // blue from bytes 30 to 32. The alpha is set to opaque below.
            const std::uint8_t* c = palette.rgb + 3 * image.pixels[i];
            sheet.put(x + col, y + row,
                      0xFF000000U | (static_cast<std::uint32_t>(c[0]) << 16U) |
                          (static_cast<std::uint32_t>(c[1]) << 8U) | c[2]);
        }
    }
}

// The cells of options.shapes in archive order, with the entries they show; problems are
// reported and counted as they are found. Returns EXIT_OK, or EXIT_DAMAGED (with the message
// given) when there are no cells or more than one sheet can hold.
int plan_cells(const SheetOptions& options, ShapeArchive& archive, ToolIo& io,
               std::vector<EntryInfo>& entries, std::vector<Cell>& cells, std::size_t& problems) {
    std::vector<std::uint8_t> bytes;
    // A selection may run past the archive, so it's cut at the last listed entry. With none
    // listed, last is at most -1 and a loop starting from 0 never runs, which ends in the "no
    // shapes" error below.
    const std::int64_t last = std::min(options.shapes.last(), archive.listed - 1);
    for (std::int64_t k = options.shapes.first(); k <= last; ++k) {
        if (!options.shapes.contains(k)) {
            continue;
        }
        EntryInfo entry = inspect_entry(archive, k, bytes);
        for (const std::string& line : entry_problem_lines(entry)) {
            report_error(io, fmt::format("{}: {}", archive.path, line));
            ++problems;
        }
        const std::size_t frames = options.first_frame_only
                                       ? std::min<std::size_t>(entry.frames.size(), 1)
                                       : entry.frames.size();
        // An entry without frames still gets a cell, so that its number shows on the sheet;
        // --frames isn't asked here. An entry that has frames, but none of them selected, gets no
        // cell.
        if (frames == 0) {
            cells.push_back(Cell{entries.size(), -1, fmt::format("{}", k), 0, 0});
        }
        for (std::size_t f = 0; f < frames; ++f) {
            const FrameInfo& frame = entry.frames[f];
            if (!options.frames.contains(frame.index)) {
                continue;
            }
            // entries.size() is the index this entry will have once it's pushed after the loop, so
            // that push must stay unconditional and come after the cells. The label is "12" for
            // the first frame alone, or "12:3" for frame 3 of shape 12.
            Cell cell{entries.size(), static_cast<std::int64_t>(f),
                      options.first_frame_only ? fmt::format("{}", k)
                                               : fmt::format("{}:{}", k, frame.index),
                      0, 0};
            if (!frame.damaged && frame.width > 0 && frame.height > 0) {
                cell.width = frame.width;
                cell.height = frame.height;
            }
            cells.push_back(std::move(cell));
        }
        entries.push_back(std::move(entry));
        // Tested after each entry rather than at the end, so that a huge archive stops early: the
        // list passes the limit by no more than one entry's frames.
        if (cells.size() > MAX_CELLS) {
            report_error(io, fmt::format("{}: more than {} cells can't fit one sheet: choose "
                                         "fewer shapes with --shapes",
                                         archive.path, MAX_CELLS));
            return EXIT_DAMAGED;
        }
    }
    if (cells.empty()) {
        report_error(io, fmt::format("{}: no shapes to put on a sheet", archive.path));
        return EXIT_DAMAGED;
    }
    return EXIT_OK;
}

// Where the cells go: the top-left corner of each, and the sheet's size.
struct SheetLayout {
    std::vector<std::pair<std::int64_t, std::int64_t>> at; // per cell
    std::int64_t width = 0;
    std::int64_t height = 0;
};

std::int64_t cell_width(const Cell& cell) {
    // A label can be wider than its frame: "12:3" takes 32 pixels, so a frame 20 wide gets a cell
    // of 32.
    return std::max(static_cast<std::int64_t>(8 * cell.label.size()), std::int64_t{cell.width});
}

std::int64_t cell_height(const Cell& cell) {
    return std::int64_t{LABEL_HEIGHT + LABEL_GAP} + cell.height;
}

// A grid: column widths and row heights from the cells they hold.
SheetLayout grid_layout(const std::vector<Cell>& cells, std::size_t columns) {
    // Rounded up, so that a part-filled last row counts: 17 cells in 16 columns make 2 rows.
    // columns must not be 0; run_sheet puts its default in place of that.
    const std::size_t rows = (cells.size() + columns - 1) / columns;
    std::vector<std::int64_t> column_width(columns, 0);
    std::vector<std::int64_t> row_height(rows, 0);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        column_width[i % columns] = std::max(column_width[i % columns], cell_width(cells[i]));
        row_height[i / columns] = std::max(row_height[i / columns], cell_height(cells[i]));
    }
    // Each list has one element more than there are columns or rows: the last is where the next
    // would start, which is also the sheet's size with its margin.
    std::vector<std::int64_t> column_x(columns + 1, GAP);
    std::vector<std::int64_t> row_y(rows + 1, GAP);
    for (std::size_t c = 0; c < columns; ++c) {
        // A column no cell reached has width 0 and adds no gap, so one row of few cells leaves no
        // blank strip at the right. Widths 24 and 16 give starts of 4 and 32, and a sheet 52 wide.
        column_x[c + 1] = column_x[c] + column_width[c] + (column_width[c] > 0 ? GAP : 0);
    }
    for (std::size_t r = 0; r < rows; ++r) {
        row_y[r + 1] = row_y[r] + row_height[r] + GAP;
    }
    SheetLayout layout;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        layout.at.emplace_back(column_x[i % columns], row_y[i / columns]);
    }
    layout.width = column_x.back();
    layout.height = row_y.back();
    return layout;
}

// Rows of cells each as wide as its own frame: columns cells a row, or (columns 0) as many as
// fit a width that makes the sheet about square.
SheetLayout fitted_layout(const std::vector<Cell>& cells, std::size_t columns) {
    std::int64_t widest = 0;
    double area = 0;
    for (const Cell& cell : cells) {
        widest = std::max(widest, cell_width(cell));
        area += static_cast<double>(cell_width(cell) + GAP) *
                static_cast<double>(cell_height(cell) + GAP);
    }
    // The side of a square with the area of all cells and their gaps: 100 cells of 24x30 cover
    // 95,200 pixels, which gives 308. It's never less than the widest cell, so each one fits in a
    // row.
    const auto row_width = std::max(widest, static_cast<std::int64_t>(std::sqrt(area)));
    SheetLayout layout;
    std::int64_t x = GAP;
    std::int64_t y = GAP;
    std::int64_t row_height = 0;
    std::size_t in_row = 0;
    for (const Cell& cell : cells) {
        // Without a column count, a row is full when the cell's right edge would pass the row's;
        // the gap after the cell doesn't count.
        const bool full = columns > 0 ? in_row == columns : x + cell_width(cell) > GAP + row_width;
        // The in_row test keeps a row from being closed while empty.
        if (in_row > 0 && full) {
            y += row_height + GAP;
            x = GAP;
            row_height = 0;
            in_row = 0;
        }
        layout.at.emplace_back(x, y);
        x += cell_width(cell) + GAP;
        row_height = std::max(row_height, cell_height(cell));
        // x already includes the gap after the cell, which serves as the right margin.
        layout.width = std::max(layout.width, x);
        ++in_row;
    }
    // The loop adds a row's height only when the next row starts, so the last row's is added here.
    layout.height = y + row_height + GAP;
    return layout;
}

// Every cell's label and frame, drawn from the archive entry by entry.
void paint_cells(Sheet& sheet, const SheetLayout& layout, const std::vector<Cell>& cells,
                 const std::vector<EntryInfo>& entries, ShapeArchive& archive,
                 const ToolPalette& palette) {
    FrameImage image;
    std::vector<std::uint8_t> bytes;
    std::size_t bytes_entry = entries.size(); // none read yet
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        const auto x = static_cast<int>(layout.at[i].first);
        const auto y = static_cast<int>(layout.at[i].second);
        paint_label(sheet, cell.label, x, y);
        if (cell.frame < 0 || cell.width == 0) {
            continue;
        }
        const EntryInfo& entry = entries[cell.entry];
        // plan_cells puts the cells of one entry next to each other, so each entry's bytes are
        // read once, however many of its frames are drawn.
        if (cell.entry != bytes_entry) {
            read_entry_bytes(archive.file, entry, bytes);
            bytes_entry = cell.entry;
        }
        // A frame that can't be drawn leaves its label above a transparent space; the other cells
        // are still painted.
        if (render_frame(bytes, entry, entry.frames[static_cast<std::size_t>(cell.frame)], false,
                         image) == RenderResult::drawn) {
            paint_frame(sheet, image, palette, x, y + LABEL_HEIGHT + LABEL_GAP);
        }
    }
}

} // namespace

int run_sheet(const SheetOptions& options, ToolIo& io) {
    ShapeArchive archive;
    ToolPalette palette;
    std::size_t problems = 0;
    if (const int status = open_for_pictures(options.archive, options.shapes, options.palette,
                                             archive, palette, problems, io);
        status != 0) {
        return status;
    }
    std::vector<EntryInfo> entries;
    std::vector<Cell> cells;
    if (plan_cells(options, archive, io, entries, cells, problems) != EXIT_OK) {
        return EXIT_DAMAGED;
    }
    constexpr int DEFAULT_COLUMNS = 16;
    const SheetLayout layout =
        options.fit
            ? fitted_layout(cells, static_cast<std::size_t>(options.columns))
            : grid_layout(cells, static_cast<std::size_t>(options.columns > 0 ? options.columns
                                                                              : DEFAULT_COLUMNS));
    const std::int64_t width = layout.width;
    const std::int64_t height = layout.height;
    // The sizes are still 64-bit here and must pass before they're narrowed to int. The side tests
    // come first, so the product is only taken of sides up to 32767 and can't overflow.
    if (width > MAX_SHEET_SIDE || height > MAX_SHEET_SIDE || width * height > MAX_SHEET_PIXELS) {
        report_error(io, fmt::format("a sheet of {}x{} pixels is too large (at most {} pixels, "
                                     "{} a side): choose fewer shapes with --shapes, or other "
                                     "--columns",
                                     width, height, MAX_SHEET_PIXELS, MAX_SHEET_SIDE));
        return EXIT_DAMAGED;
    }
    Sheet sheet;
    sheet.width = static_cast<int>(width);
    sheet.height = static_cast<int>(height);
    // All zeros is fully transparent, which is what the gaps and the uncovered pixels of frames
    // remain.
    sheet.rgba.assign(static_cast<std::size_t>(width * height) * 4, 0);
    paint_cells(sheet, layout, cells, entries, archive, palette);

    std::vector<std::uint8_t> png;
    std::string error;
    // The file is written only if the encoding worked; either step leaves its message in error.
    if (!encode_rgba_png(sheet.width, sheet.height, sheet.rgba.data(), png, error,
                         options.fast ? PNG_FAST_LEVEL : PNG_DEFAULT_LEVEL) ||
        !write_png_output(io, options.out, png, options.force, error)) {
        report_error(io, error);
        return EXIT_DAMAGED;
    }
    if (options.out != "-") { // standard output holds the picture
        report_summary(io, fmt::format("{}: {} cells on a {}x{} sheet written to {}",
                                       shown_name(archive.path), cells.size(), sheet.width,
                                       sheet.height, shown_name(options.out)));
    }
    io.summary = {{"archive", archive.path}, {"out", options.out},     {"cells", cells.size()},
                  {"width", sheet.width},    {"height", sheet.height}, {"problems", problems}};
    // Problems don't hold the sheet back: it's written and summed up by now, and they only change
    // the exit status.
    if (problems > 0) {
        report_error(io, fmt::format("{}: {} problem{} in the shapes on the sheet", archive.path,
                                     problems, problems == 1 ? "" : "s"));
        return EXIT_DAMAGED;
    }
    return EXIT_OK;
}
