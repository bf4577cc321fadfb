// sheet: every shape (or every frame) of an archive on one RGBA contact sheet, each cell
// labelled with its number in the viewer's 8x8 console font.
#include <algorithm>

#include <fmt/format.h>

#include "formats/printable.h"
#include "screen/font.h"
#include "screen/framebuffer.h"
#include "tools/morvel_tool/commands.h"
#include "tools/morvel_tool/output_files.h"
#include "tools/morvel_tool/png_encode.h"

namespace {

constexpr int GAP = 4;          // between cells and around the sheet
constexpr int LABEL_HEIGHT = 8; // one row of 8x8 glyphs
constexpr int LABEL_GAP = 2;    // between a label and its frame
constexpr std::int64_t MAX_SHEET_PIXELS = std::int64_t{1} << 27;
constexpr std::int64_t MAX_SHEET_SIDE = 32767;
// Even the smallest cells (a one-digit label) would not fit a sheet of more than this many.
constexpr std::size_t MAX_CELLS =
    static_cast<std::size_t>(MAX_SHEET_PIXELS / ((8 + GAP) * (LABEL_HEIGHT + LABEL_GAP + GAP)));

struct Cell {
    std::size_t entry = 0;   // index into the selected entries
    std::int64_t frame = -1; // index into its frames; -1: no frame (label alone)
    std::string label;
    int width = 0; // of the frame image
    int height = 0;
};

struct Sheet {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    void put(int x, int y, std::uint32_t argb) {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return;
        }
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
        const std::uint8_t* rows = FONT_8X8[static_cast<unsigned char>(text[i])];
        for (int r = 0; r < LABEL_HEIGHT; ++r) {
            for (int c = 0; c < 8; ++c) {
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
    const std::int64_t last = std::min(options.shapes.last, archive.listed - 1);
    for (std::int64_t k = options.shapes.first; k <= last; ++k) {
        EntryInfo entry = inspect_entry(archive, k, bytes);
        for (const std::string& line : entry_problem_lines(entry)) {
            report_error(io, fmt::format("{}: {}", archive.path, line));
            ++problems;
        }
        const std::size_t frames = options.all_frames
                                       ? entry.frames.size()
                                       : std::min<std::size_t>(entry.frames.size(), 1);
        if (frames == 0) {
            cells.push_back(Cell{entries.size(), -1, fmt::format("{}", k), 0, 0});
        }
        for (std::size_t f = 0; f < frames; ++f) {
            const FrameInfo& frame = entry.frames[f];
            Cell cell{entries.size(), static_cast<std::int64_t>(f),
                      options.all_frames ? fmt::format("{}:{}", k, frame.index)
                                         : fmt::format("{}", k),
                      0, 0};
            if (!frame.damaged && frame.width > 0 && frame.height > 0) {
                cell.width = frame.width;
                cell.height = frame.height;
            }
            cells.push_back(std::move(cell));
        }
        entries.push_back(std::move(entry));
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

// Where the cells go: the left edge of each column and the top of each row, the sheet's
// width and height last (column_x[columns], row_y[rows]).
struct SheetLayout {
    std::size_t columns = 1;
    std::vector<std::int64_t> column_x;
    std::vector<std::int64_t> row_y;
};

// Column widths and row heights from the cells they hold.
SheetLayout lay_out(const std::vector<Cell>& cells, std::size_t columns) {
    const std::size_t rows = (cells.size() + columns - 1) / columns;
    std::vector<std::int64_t> column_width(columns, 0);
    std::vector<std::int64_t> row_height(rows, 0);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        const auto label_width = static_cast<std::int64_t>(8 * cell.label.size());
        column_width[i % columns] =
            std::max({column_width[i % columns], label_width, std::int64_t{cell.width}});
        row_height[i / columns] =
            std::max(row_height[i / columns], std::int64_t{LABEL_HEIGHT + LABEL_GAP + cell.height});
    }
    SheetLayout layout;
    layout.columns = columns;
    layout.column_x.assign(columns + 1, GAP);
    layout.row_y.assign(rows + 1, GAP);
    for (std::size_t c = 0; c < columns; ++c) {
        layout.column_x[c + 1] =
            layout.column_x[c] + column_width[c] + (column_width[c] > 0 ? GAP : 0);
    }
    for (std::size_t r = 0; r < rows; ++r) {
        layout.row_y[r + 1] = layout.row_y[r] + row_height[r] + GAP;
    }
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
        const auto x = static_cast<int>(layout.column_x[i % layout.columns]);
        const auto y = static_cast<int>(layout.row_y[i / layout.columns]);
        paint_label(sheet, cell.label, x, y);
        if (cell.frame < 0 || cell.width == 0) {
            continue;
        }
        const EntryInfo& entry = entries[cell.entry];
        if (cell.entry != bytes_entry) {
            read_entry_bytes(archive.file, entry, bytes);
            bytes_entry = cell.entry;
        }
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
    const SheetLayout layout = lay_out(cells, static_cast<std::size_t>(options.columns));
    const std::int64_t width = layout.column_x.back();
    const std::int64_t height = layout.row_y.back();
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
    sheet.rgba.assign(static_cast<std::size_t>(width * height) * 4, 0);
    paint_cells(sheet, layout, cells, entries, archive, palette);

    std::vector<std::uint8_t> png;
    std::string error;
    if (!encode_rgba_png(sheet.width, sheet.height, sheet.rgba.data(), png, error) ||
        !write_output_path(options.out, png.data(), png.size(), options.force, error)) {
        report_error(io, error);
        return EXIT_DAMAGED;
    }
    io.out << printable(fmt::format("{}: {} cells on a {}x{} sheet written to {}", archive.path,
                                    cells.size(), sheet.width, sheet.height, options.out))
           << '\n';
    if (problems > 0) {
        report_error(io, fmt::format("{}: {} problem{} in the shapes on the sheet", archive.path,
                                     problems, problems == 1 ? "" : "s"));
        return EXIT_DAMAGED;
    }
    return EXIT_OK;
}
