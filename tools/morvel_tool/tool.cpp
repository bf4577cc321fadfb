#include "tools/morvel_tool/tool.h"

#include <algorithm>
#include <sstream>
#include <string_view>

#include <CLI/CLI.hpp>

#include "formats/printable.h"
#include "tools/morvel_tool/commands.h"

#ifndef MORVEL_VERSION
#define MORVEL_VERSION "unknown"
#endif

namespace {

// Validators that make a malformed value a usage error, reported by CLI11 like any other.
CLI::Validator range_validator() {
    return CLI::Validator(
        [](std::string& text) {
            IndexRange range;
            std::string error;
            return parse_index_range(text, range, error) ? std::string() : error;
        },
        "", "range");
}

CLI::Validator palette_validator() {
    return CLI::Validator(
        [](std::string& text) {
            PaletteChoice choice;
            std::string error;
            return parse_palette_option(text, false, choice, error) ? std::string() : error;
        },
        "", "palette");
}

// Each line of text made printable, the line breaks kept.
std::string printable_lines(const std::string& text) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        out += printable(std::string_view(text).substr(start, end - start));
        if (end < text.size()) {
            out += '\n';
        }
        start = end + 1;
    }
    return out;
}

IndexRange range_of(const std::string& text) {
    IndexRange range;
    std::string error;
    if (!text.empty()) {
        parse_index_range(text, range, error); // already validated
    }
    return range;
}

// The palette from --palette or --intro, whichever was given.
std::optional<PaletteChoice> palette_of(const std::string& main, const std::string& intro) {
    if (main.empty() && intro.empty()) {
        return std::nullopt;
    }
    PaletteChoice choice;
    std::string error;
    parse_palette_option(main.empty() ? intro : main, main.empty(), choice, error);
    return choice;
}

struct PaletteFlags {
    std::string main;
    std::string intro;
};

void add_palette_options(CLI::App* command, PaletteFlags& flags) {
    CLI::Option* main = command
                            ->add_option("--palette", flags.main,
                                         "Palette entry K (default 0) of a main palette file "
                                         "(768 bytes an entry, like palettes.flx)")
                            ->type_name("FILE[:K]")
                            ->check(palette_validator());
    CLI::Option* intro = command
                             ->add_option("--intro", flags.intro,
                                          "Palette entry K (default 0) of an intro palette file "
                                          "(16-bit components, like intropal.dat)")
                             ->type_name("FILE[:K]")
                             ->check(palette_validator());
    main->excludes(intro);
}

CLI::App* add_info_command(CLI::App& app, InfoOptions& info) {
    CLI::App* command = app.add_subcommand("info", "List the entries, frames, boxes and hot spots");
    command->add_option("archive", info.archive, "Shape archive")->required();
    command->add_flag("--json", info.json, "One JSON document instead of text");
    return command;
}

CLI::App* add_check_command(CLI::App& app, CheckOptions& check) {
    CLI::App* command = app.add_subcommand("check", "Validate every entry; one line per problem");
    command->add_option("archives", check.archives, "Shape archives")->required();
    return command;
}

// The export options, and the texts of those that are parsed once the command line is read.
struct ExportArgs {
    ExportOptions options;
    std::string shapes;
    std::string frames;
    PaletteFlags palette;
};

CLI::App* add_export_command(CLI::App& app, ExportArgs& args) {
    ExportOptions& exporting = args.options;
    CLI::App* command =
        app.add_subcommand("export", "Write one indexed PNG per frame and a manifest.json");
    command->add_option("archive", exporting.archive, "Shape archive")->required();
    command->add_option("--out", exporting.out, "Directory to write into (made if missing)")
        ->required()
        ->type_name("DIR");
    command->add_option("--shapes", args.shapes, "Shapes A to B only (A, A-B or A-)")
        ->type_name("A-B")
        ->check(range_validator());
    command->add_option("--frames", args.frames, "Frames A to B of each shape only")
        ->type_name("A-B")
        ->check(range_validator());
    add_palette_options(command, args.palette);
    command->add_flag("--rotated", exporting.transposed,
                      "Frames transposed, as the viewer's R key shows them");
    command->add_flag("--opaque", exporting.opaque,
                      "No transparency: pixels no span covers get colour 0");
    command->add_flag("--force", exporting.force, "Replace files that exist");
    command->add_option("--jobs", exporting.jobs, "Worker threads (default: one per core)")
        ->check(CLI::Range(1, 1024));
    return command;
}

// The pack options, and the texts of those that are parsed once the command line is read.
struct PackArgs {
    PackOptions options;
    std::string base;
    PaletteFlags palette;
};

CLI::App* add_pack_command(CLI::App& app, PackArgs& args) {
    PackOptions& pack = args.options;
    CLI::App* command = app.add_subcommand(
        "pack", "Put the frames of an export folder (edited or not) back into an archive");
    command->add_option("dir", pack.dir, "Folder export wrote: manifest.json and its PNG files")
        ->required();
    command->add_option("--out", pack.out, "Archive to write")->required()->type_name("FILE");
    command
        ->add_option("--base", args.base,
                     "Archive whose entries the manifest doesn't name are copied byte for byte")
        ->type_name("ARCHIVE");
    add_palette_options(command, args.palette);
    command->add_flag("--strict", pack.strict,
                      "Fail on a colour the palette lacks instead of taking the nearest");
    command->add_flag("--force", pack.force,
                      "Replace FILE if it exists (also the base); it stays whole until the new "
                      "one is complete");
    return command;
}

// The sheet options, and the texts of those that are parsed once the command line is read.
struct SheetArgs {
    SheetOptions options;
    std::string shapes;
    std::string frames = "first";
    PaletteFlags palette;
};

CLI::App* add_sheet_command(CLI::App& app, SheetArgs& args) {
    SheetOptions& sheet = args.options;
    CLI::App* command =
        app.add_subcommand("sheet", "Write a contact sheet of every shape, labelled");
    command->add_option("archive", sheet.archive, "Shape archive")->required();
    command->add_option("--out", sheet.out, "PNG file to write")->required()->type_name("FILE");
    command->add_option("--shapes", args.shapes, "Shapes A to B only (A, A-B or A-)")
        ->type_name("A-B")
        ->check(range_validator());
    add_palette_options(command, args.palette);
    command->add_option("--frames", args.frames, "First frame of each shape, or all frames")
        ->check(CLI::IsMember({"all", "first"}))
        ->capture_default_str();
    command->add_option("--columns", sheet.columns, "Cells per row")
        ->check(CLI::Range(1, 4096))
        ->capture_default_str();
    command->add_flag("--force", sheet.force, "Replace the file if it exists");
    return command;
}

CLI::App* add_palette_command(CLI::App& app, PaletteOptions& palette) {
    CLI::App* command = app.add_subcommand("palette", "Write a 16x16 swatch of one palette");
    command->add_option("file", palette.file, "Palette file (palettes.flx, intropal.dat)")
        ->required();
    command->add_flag("--intro", palette.intro, "16-bit components, as in intropal.dat");
    command->add_option("--index", palette.index, "Palette entry")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    command->add_option("--out", palette.out, "PNG file to write")->required()->type_name("FILE");
    command->add_option("--cell", palette.cell, "Pixels a side of each colour square")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();
    command->add_flag("--force", palette.force, "Replace the file if it exists");
    return command;
}

CLI::App* add_demo_command(CLI::App& app, DemoOptions& demo) {
    CLI::App* command = app.add_subcommand(
        "demo", "Write the demo data set (shapes.vga, palettes.flx, intropal.dat)");
    command->add_option("dir", demo.dir, "Directory (made if missing)")->required();
    command->add_flag("--force", demo.force, "Replace files that exist");
    return command;
}

} // namespace

int run_tool(int argc, const char* const* argv, ToolIo& io) {
    CLI::App app{
        "Lists, checks, exports and packs the shapes of Varkand 7.x shape archives (shapes.vga) "
        "and their palettes.",
        "morvel-tool"};
    app.set_version_flag("--version", MORVEL_VERSION);
    app.require_subcommand(1);
    app.footer("Exit status: 0 on success, 1 on a damaged or unreadable input (or an output not "
               "written), 2 on a usage error.");
    InfoOptions info;
    CheckOptions check;
    ExportArgs exporting;
    PackArgs pack;
    SheetArgs sheet;
    PaletteOptions palette;
    DemoOptions demo;
    const CLI::App* info_cmd = add_info_command(app, info);
    const CLI::App* check_cmd = add_check_command(app, check);
    const CLI::App* export_cmd = add_export_command(app, exporting);
    const CLI::App* pack_cmd = add_pack_command(app, pack);
    const CLI::App* sheet_cmd = add_sheet_command(app, sheet);
    const CLI::App* palette_cmd = add_palette_command(app, palette);
    add_demo_command(app, demo);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // A usage error quotes the arguments, which may hold control characters; help and
        // the version are the program's own text.
        std::ostringstream err;
        const int code = app.exit(e, io.out, err);
        io.err << printable_lines(err.str());
        return code == 0 ? EXIT_OK : EXIT_USAGE;
    }

    if (info_cmd->parsed()) {
        return run_info(info, io);
    }
    if (check_cmd->parsed()) {
        return run_check(check, io);
    }
    if (export_cmd->parsed()) {
        exporting.options.shapes = range_of(exporting.shapes);
        exporting.options.frames = range_of(exporting.frames);
        exporting.options.palette = palette_of(exporting.palette.main, exporting.palette.intro);
        return run_export(exporting.options, io);
    }
    if (pack_cmd->parsed()) {
        if (!pack.base.empty()) {
            pack.options.base = pack.base;
        }
        pack.options.palette = palette_of(pack.palette.main, pack.palette.intro);
        return run_pack(pack.options, io);
    }
    if (sheet_cmd->parsed()) {
        sheet.options.shapes = range_of(sheet.shapes);
        sheet.options.all_frames = sheet.frames == "all";
        sheet.options.palette = palette_of(sheet.palette.main, sheet.palette.intro);
        return run_sheet(sheet.options, io);
    }
    if (palette_cmd->parsed()) {
        return run_palette(palette, io);
    }
    return run_demo(demo, io);
}

int run_tool(const std::vector<std::string>& args, ToolIo& io) {
    std::vector<const char*> argv{"morvel-tool"};
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    argv.push_back(nullptr);
    return run_tool(static_cast<int>(argv.size() - 1), argv.data(), io);
}
