// palette: a 16x16 swatch of one palette as an indexed PNG, colour i in square (i % 16, i / 16).
#include <fmt/format.h>

#include "formats/printable.h"
#include "tools/morvel_tool/commands.h"
#include "tools/morvel_tool/output_files.h"
#include "tools/morvel_tool/png_encode.h"

// The steps run in order and the first failure ends the run: nothing is drawn unless the palette
// loads, and nothing is written unless the encoding succeeds.
int run_palette(const PaletteOptions& options, ToolIo& io) {
    PaletteChoice choice;
    choice.file = options.file;
    choice.index = options.index;
    choice.intro = options.intro;
    ToolPalette palette;
    std::string error;
    if (!load_tool_palette(choice, palette, error)) {
        report_error(io, error);
        return EXIT_DAMAGED;
    }
    const int side = 16 * options.cell;
    // The cast comes first so that the product is computed in size_t, not int. A cell of 0 gives a
    // side of 0, so the loops below never run and never divide by it.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // With a cell of 16, pixel (35, 20) gets 16 * 1 + 2 = 18. Both quotients stay within 0
            // to 15, so the value fits a byte.
            pixels[static_cast<std::size_t>(y) * side + x] =
                static_cast<std::uint8_t>(16 * (y / options.cell) + x / options.cell);
        }
    }
    std::vector<std::uint8_t> png;
    if (!encode_indexed_png(side, side, pixels.data(), side, palette.rgb, -1, png, error) ||
        !write_output_path(options.out, png.data(), png.size(), options.force, error)) {
        report_error(io, error);
        return EXIT_DAMAGED;
    }
    io.out << printable(fmt::format("palette {} of {}: {}x{} swatch written to {}", options.index,
                                    options.file, side, side, options.out))
           << '\n';
    return EXIT_OK;
}
