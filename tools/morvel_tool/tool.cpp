/*
 * Turns a command line into one run of a tool command and an exit status. The add_* functions
 * register the subcommands with CLI11 and bind their options to fields of one ToolCommands object,
 * which parsing then fills in. Options that need more than a plain value are kept as text: a
 * validator tests the text while parsing, and run_command parses it again into the command's
 * options just before the call. run_tool drives this in a fixed order: register, check the command
 * name, parse, serve help, copy the shared flags into the ToolIo, run, and finish with a JSON
 * summary where one is still due.
 */
#include "tools/morvel_tool/tool.h"

#include <algorithm>
#include <new>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "tools/morvel_tool/cli_messages.h"
#include "tools/morvel_tool/commands.h"

#ifndef MORVEL_VERSION
// Used when the build defines no version. A definition has to be a string, since it is both passed
// to set_version_flag and streamed to the output.
#define MORVEL_VERSION "unknown"
#endif

namespace {

// Validators that make a malformed value a usage error, reported like any other.
CLI::Validator selection_validator(bool first_allowed) {
    // CLI11 takes an empty string from a validator as acceptance and any other string as the error
    // message. The parsed selection is dropped here; selection_of parses the same text again after
    // the command line is read.
    return CLI::Validator(
        [first_allowed](std::string& text) {
            // The word is let through without being parsed as a list, so whoever reads the option
            // later must handle it before calling selection_of.
            if (first_allowed && text == "first") {
                return std::string();
            }
            IndexSelection selection;
            std::string error;
            return parse_index_selection(text, selection, error) ? std::string() : error;
        },
        "", "selection");
}

// Only tells whether the text parses. The choice it fills is discarded, and palette_of builds the
// one that is used.
CLI::Validator palette_validator() {
    return CLI::Validator(
        [](std::string& text) {
            PaletteChoice choice;
            std::string error;
            return parse_palette_option(text, false, choice, error) ? std::string() : error;
        },
        "", "palette");
}

// An empty text, meaning the option wasn't given, yields a default-constructed selection. The
// parser's result is ignored, so pass only text that selection_validator has put through the
// parser; the word first has not been.
IndexSelection selection_of(const std::string& text) {
    IndexSelection selection;
    std::string error;
    if (!text.empty()) {
        parse_index_selection(text, selection, error); // already validated
    }
    return selection;
}

// The palette from --palette or --intro, whichever was given.
std::optional<PaletteChoice> palette_of(const std::string& main, const std::string& intro) {
    // No value means neither option was given, which the commands can tell apart from a choice
    // that was parsed.
    if (main.empty() && intro.empty()) {
        return std::nullopt;
    }
    PaletteChoice choice;
    std::string error;
    // At most one text is set, because add_palette_options makes the two options exclude each
    // other. An empty main therefore means the text came from --intro, and the second argument is
    // true in just that case.
    parse_palette_option(main.empty() ? intro : main, main.empty(), choice, error);
    return choice;
}

// Raw option texts, empty when the option is absent; palette_of turns the pair into a choice.
struct PaletteFlags {
    std::string main;
    std::string intro;
};

// What every command takes: how much it tells, and for those that report, --json.
struct CommonFlags {
    // The subcommands share one instance of these flags, which works because a command line runs a
    // single subcommand.
    bool quiet = false;
    bool verbose = false;
    bool json = false;
};

// The flags are bound by reference, so they must still exist when the command line is parsed. With
// reports false, --json isn't registered: using it is a usage error and flags.json stays false.
void add_common_options(CLI::App* command, CommonFlags& flags, bool reports) {
    CLI::Option* quiet = command->add_flag(
        "-q,--quiet", flags.quiet, "Errors and warnings only: no notes, summaries or progress");
    // Excluding works in both directions in CLI11, so -q with -v is a usage error whichever comes
    // first.
    command->add_flag("-v,--verbose", flags.verbose, "Every detail notes would shorten")
        ->excludes(quiet);
    if (reports) {
        command->add_flag("--json", flags.json,
                          "A JSON object on standard output instead of text (an error object on "
                          "failure)");
    }
}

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
    // Giving both is a usage error, which lets palette_of look at main first without having to
    // settle a conflict.
    main->excludes(intro);
}

// Passes false to the validator, so the word first gets no special treatment here, unlike in the
// --frames option of sheet.
void add_shapes_option(CLI::App* command, std::string& shapes) {
    command
        ->add_option("--shapes", shapes,
                     "Shapes of the list only, such as 3,15,20-30 (A- to the end)")
        ->type_name("LIST")
        ->check(selection_validator(false));
}

// The archives go straight into options, while the two lists wait as text until run_command
// converts them.
struct InfoArgs {
    InfoOptions options;
    std::string shapes;
    std::string frames;
};

// The returned pointer belongs to app. run_command later compares it with the parsed subcommand to
// choose what to run.
CLI::App* add_info_command(CLI::App& app, InfoArgs& args, CommonFlags& common) {
    CLI::App* command = app.add_subcommand("info", "List the entries, frames, boxes and hot spots");
    command
        ->add_option("archives", args.options.archives, "Shape archives (- reads standard input)")
        ->required();
    add_shapes_option(command, args.shapes);
    command->add_option("--frames", args.frames, "Frames of the list only, or all")
        ->type_name("LIST")
        ->check(selection_validator(false));
    add_common_options(command, common, true);
    return command;
}

// Needs no text fields of its own: its one option is bound directly, so run_command can pass the
// struct on as it is.
CLI::App* add_check_command(CLI::App& app, CheckOptions& check, CommonFlags& common) {
    CLI::App* command = app.add_subcommand("check", "Validate every entry; one line per problem");
    command->add_option("archives", check.archives, "Shape archives (- reads standard input)")
        ->required();
    add_common_options(command, common, true);
    return command;
}

// The export options, and the texts of those that are parsed once the command line is read.
struct ExportArgs {
    // Its shapes, frames and palette are filled by run_command from the texts below, not by the
    // parser.
    ExportOptions options;
    std::string shapes;
    std::string frames;
    PaletteFlags palette;
};

CLI::App* add_export_command(CLI::App& app, ExportArgs& args, CommonFlags& common) {
    ExportOptions& exporting = args.options;
    CLI::App* command =
        app.add_subcommand("export", "Write one indexed PNG per frame and a manifest.json");
    command->add_option("archive", exporting.archive, "Shape archive")->required();
    command
        ->add_option("-o,--out", exporting.out,
                     "Directory to write into (made if missing; with one frame, - writes its PNG "
                     "to standard output)")
        ->required()
        ->type_name("DIR");
    add_shapes_option(command, args.shapes);
    command->add_option("--frames", args.frames, "Frames of the list of each shape only, or all")
        ->type_name("LIST")
        ->check(selection_validator(false));
    add_palette_options(command, args.palette);
    command->add_flag("--rotated", exporting.transposed,
                      "Frames transposed, as the viewer's R key shows them");
    command->add_flag("--opaque", exporting.opaque,
                      "No transparency: pixels no span covers get colour 0");
    command->add_flag("-f,--force", exporting.force,
                      "Replace files that exist (a manifest.json there is merged with)");
    command->add_flag("--fast", exporting.fast, "The fastest PNG compression, larger files");
    // Both ends of the range are accepted: 1 and 1024 pass, while 0 and 1025 are usage errors.
    command->add_option("--jobs", exporting.jobs, "Worker threads (default: one per core)")
        ->check(CLI::Range(1, 1024));
    add_common_options(command, common, true);
    return command;
}

// The pack options, and the texts of those that are parsed once the command line is read.
struct PackArgs {
    PackOptions options;
    // Held apart from options.base so that run_command can leave that field untouched when --base
    // is absent.
    std::string base;
    PaletteFlags palette;
};

CLI::App* add_pack_command(CLI::App& app, PackArgs& args, CommonFlags& common) {
    PackOptions& pack = args.options;
    CLI::App* command = app.add_subcommand(
        "pack", "Put the frames of an export folder (edited or not) back into an archive");
    command->add_option("dir", pack.dir, "Folder export wrote: manifest.json and its PNG files")
        ->required();
    command->add_option("-o,--out", pack.out, "Archive to write")->required()->type_name("FILE");
    // The pointer is kept so that --empty-others can exclude this option below.
    CLI::Option* base =
        command
            ->add_option("--base", args.base,
                         "Archive whose entries the manifest doesn't name are copied byte for byte")
            ->type_name("ARCHIVE");
    command
        ->add_flag("--empty-others", pack.empty_others,
                   "Without --base: write the entries the manifest leaves out empty (else pack "
                   "refuses)")
        ->excludes(base);
    add_palette_options(command, args.palette);
    command->add_flag("--strict", pack.strict,
                      "Fail on a colour the palette lacks instead of taking the nearest");
    command->add_flag("-f,--force", pack.force,
                      "Replace FILE if it exists (also the base); it stays whole until the new "
                      "one is complete");
    add_common_options(command, common, true);
    return command;
}

// The sheet options, and the texts of those that are parsed once the command line is read.
struct SheetArgs {
    SheetOptions options;
    std::string shapes;
    // The starting value doubles as the default: without --frames, run_command sees this word and
    // asks for first frames only. It must be set before the option is added, because
    // capture_default_str copies it into the help text.
    std::string frames = "first";
    PaletteFlags palette;
};

CLI::App* add_sheet_command(CLI::App& app, SheetArgs& args, CommonFlags& common) {
    SheetOptions& sheet = args.options;
    CLI::App* command =
        app.add_subcommand("sheet", "Write a contact sheet of every shape, labelled");
    command->add_option("archive", sheet.archive, "Shape archive")->required();
    command->add_option("-o,--out", sheet.out, "PNG file to write (- for standard output)")
        ->required()
        ->type_name("FILE");
    add_shapes_option(command, args.shapes);
    add_palette_options(command, args.palette);
    // The only list option whose validator also accepts the word first.
    command
        ->add_option("--frames", args.frames,
                     "first: the first frame of each shape; all, or a list: those frames")
        ->type_name("first|all|LIST")
        ->check(selection_validator(true))
        ->capture_default_str();
    command
        ->add_option(
            "--columns", sheet.columns,
            "Cells per row (default 16; with --fit, as many as make the sheet about square)")
        ->check(CLI::Range(1, 4096));
    command->add_flag("--fit", sheet.fit,
                      "Cells packed by their own sizes, not in columns as wide as their widest");
    command->add_flag("-f,--force", sheet.force, "Replace the file if it exists");
    command->add_flag("--fast", sheet.fast, "The fastest PNG compression, a larger file");
    add_common_options(command, common, false);
    return command;
}

CLI::App* add_palette_command(CLI::App& app, PaletteOptions& palette, CommonFlags& common) {
    CLI::App* command = app.add_subcommand("palette", "Write a 16x16 swatch of one palette");
    command->add_option("file", palette.file, "Palette file (palettes.flx, intropal.dat)")
        ->required();
    // Here --intro is a flag that describes the file argument; in export, pack and sheet an option
    // of the same name takes a file itself.
    command->add_flag("--intro", palette.intro, "16-bit components, as in intropal.dat");
    // Negative numbers are usage errors. No upper limit is checked at this point.
    command->add_option("--index", palette.index, "Palette entry")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    command->add_option("-o,--out", palette.out, "PNG file to write (- for standard output)")
        ->required()
        ->type_name("FILE");
    // With 16 squares in a row, the largest value gives 16 x 256 = 4096 pixels of colour a side.
    command->add_option("--cell", palette.cell, "Pixels a side of each colour square")
        ->check(CLI::Range(1, 256))
        ->capture_default_str();
    command->add_flag("-f,--force", palette.force, "Replace the file if it exists");
    command->add_flag("--fast", palette.fast, "The fastest PNG compression, a larger file");
    add_common_options(command, common, false);
    return command;
}

CLI::App* add_demo_command(CLI::App& app, DemoOptions& demo, CommonFlags& common) {
    CLI::App* command = app.add_subcommand(
        "demo", "Write the demo data set (shapes.vga, palettes.flx, intropal.dat)");
    command->add_option("dir", demo.dir, "Directory (made if missing)")->required();
    command->add_flag("-f,--force", demo.force, "Replace files that exist");
    add_common_options(command, common, false);
    return command;
}

// The subcommand parsed, if any.
const CLI::App* parsed_command(const CLI::App& app) {
    // The filter that accepts everything makes CLI11 return the registered subcommands, parsed or
    // not, so the parsed one has to be picked out by hand.
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        if (command->parsed()) {
            return command;
        }
    }
    return nullptr;
}

// Every command's options as the command line gives them, and the subcommand each one is.
struct ToolCommands {
    // Bound to the common options of each command that has them, and read by run_tool once parsing
    // has succeeded.
    CommonFlags common;
    InfoArgs info;
    CheckOptions check;
    ExportArgs exporting;
    PackArgs pack;
    SheetArgs sheet;
    PaletteOptions palette;
    DemoOptions demo;
    std::string help_topic;
    // These pointers are owned by the app and stay null until add_commands sets them.
    const CLI::App* info_cmd = nullptr;
    const CLI::App* check_cmd = nullptr;
    const CLI::App* export_cmd = nullptr;
    const CLI::App* pack_cmd = nullptr;
    const CLI::App* sheet_cmd = nullptr;
    const CLI::App* palette_cmd = nullptr;
    const CLI::App* demo_cmd = nullptr;
    // Not const like the others, because add_commands adds the topic option through it.
    CLI::App* help_cmd = nullptr;
};

// Adds every subcommand to app, in the order the help lists them. Never fails.
void add_commands(CLI::App& app, ToolCommands& c) {
    // The options keep references into c, so c must stay in place until the command has run.
    c.info_cmd = add_info_command(app, c.info, c.common);
    c.check_cmd = add_check_command(app, c.check, c.common);
    c.export_cmd = add_export_command(app, c.exporting, c.common);
    c.pack_cmd = add_pack_command(app, c.pack, c.common);
    c.sheet_cmd = add_sheet_command(app, c.sheet, c.common);
    c.palette_cmd = add_palette_command(app, c.palette, c.common);
    c.demo_cmd = add_demo_command(app, c.demo, c.common);
    c.help_cmd = app.add_subcommand("help", "Help on one command (or on all of them)");
    // Not required: a bare help command leaves the topic empty, and show_help receives it that
    // way.
    c.help_cmd->add_option("command", c.help_topic, "The command");
}

// Runs the command parsed, its option texts (already validated) parsed into its options.
// Returns its exit status; EXIT_OK for no command of the table.
int run_command(const CLI::App* command, ToolCommands& c, ToolIo& io) {
    int status = EXIT_OK;
    // Commands are told apart by address, not by name, so a new command needs its pointer stored
    // in add_commands and a branch here.
    if (command == c.info_cmd) {
        c.info.options.shapes = selection_of(c.info.shapes);
        c.info.options.frames = selection_of(c.info.frames);
        status = run_info(c.info.options, io);
    } else if (command == c.check_cmd) {
        status = run_check(c.check, io);
    } else if (command == c.export_cmd) {
        c.exporting.options.shapes = selection_of(c.exporting.shapes);
        c.exporting.options.frames = selection_of(c.exporting.frames);
        c.exporting.options.palette =
            palette_of(c.exporting.palette.main, c.exporting.palette.intro);
        status = run_export(c.exporting.options, io);
    } else if (command == c.pack_cmd) {
        // Without --base the field keeps its initial state instead of being assigned an empty
        // path.
        if (!c.pack.base.empty()) {
            c.pack.options.base = c.pack.base;
        }
        c.pack.options.palette = palette_of(c.pack.palette.main, c.pack.palette.intro);
        // Pack takes the flag in its options as well as through io.
        c.pack.options.verbose = c.common.verbose;
        status = run_pack(c.pack.options, io);
    } else if (command == c.sheet_cmd) {
        c.sheet.options.shapes = selection_of(c.sheet.shapes);
        // The word first becomes a flag, and an empty text goes to selection_of in its place,
        // since that word is no list. So first gives true and a default selection, while 2-4 gives
        // false and the parsed list.
        c.sheet.options.first_frame_only = c.sheet.frames == "first";
        c.sheet.options.frames =
            selection_of(c.sheet.options.first_frame_only ? "" : c.sheet.frames);
        c.sheet.options.palette = palette_of(c.sheet.palette.main, c.sheet.palette.intro);
        status = run_sheet(c.sheet.options, io);
    } else if (command == c.palette_cmd) {
        status = run_palette(c.palette, io);
    } else if (command == c.demo_cmd) {
        status = run_demo(c.demo, io);
    }
    return status;
}

} // namespace

// Expects argv to hold argc entries. io keeps the caller's quiet, verbose and json settings until
// parsing has succeeded and help has been ruled out.
int run_tool(int argc, const char* const* argv, ToolIo& io) {
    CLI::App app{
        "Lists, checks, exports and packs the shapes of Varkand 7.x shape archives (shapes.vga) "
        "and their palettes.",
        "morvel-tool"};
    app.set_version_flag("--version", MORVEL_VERSION);
    // Exactly one subcommand must be given; a command line without one fails in parse.
    app.require_subcommand(1);
    app.footer("Exit status: 0 on success, 1 on a damaged or unreadable input (or an output not "
               "written), 2 on a usage error.");
    ToolCommands commands;
    add_commands(app, commands);

    // The arguments without the program name. The min keeps the range valid when argc is 0; with
    // argc 3 it yields two strings.
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    // Comes before parsing, and a status other than 0 ends the run at once.
    if (const int status = check_command_name(app, args, io); status != 0) {
        return status;
    }
    try {
        // Validators run in here, so after a normal return the stored texts are known to parse.
        // CLI11 reports help and version requests as exceptions derived from ParseError, so their
        // handlers must stay ahead of the general one.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        io.out << app.help(); // that of the command given, if one was
        return EXIT_OK;
    } catch (const CLI::CallForVersion&) {
        io.out << MORVEL_VERSION << '\n';
        return EXIT_OK;
    } catch (const CLI::ParseError& e) {
        return report_usage_error(app, args, e, io);
    }
    // Handled first because run_command has no branch for help and would do nothing but return
    // EXIT_OK.
    if (commands.help_cmd->parsed()) {
        return show_help(app, commands.help_topic, io);
    }

    io.quiet = commands.common.quiet;
    io.verbose = commands.common.verbose;
    io.json = commands.common.json;
    // Not null at this point, since parsing demands a subcommand and help has already returned.
    // The get_name calls below rely on that.
    const CLI::App* command = parsed_command(app);
    int status = EXIT_OK;
    try {
        status = run_command(command, commands, io);
    } catch (const std::bad_alloc&) {
        // Every reader is bounded; this is a limit (ulimit -v) below what even that needs.
        report_error(io, fmt::format("{}: not enough memory", command->get_name()));
        // Falls through instead of returning, so that a run with --json can still end with a
        // summary object.
        status = EXIT_DAMAGED;
    }
    // Covers a command that ended without setting json_written, for instance when it ran out of
    // memory before its output; otherwise a second object would follow the first.
    if (io.json && !io.json_written) {
        write_json_summary(command->get_name(), status, io);
    }
    return status;
}

int run_tool(const std::vector<std::string>& args, ToolIo& io) {
    // Supplies the program name that the other overload skips. The pointers added next borrow from
    // args, which stays unchanged for the whole call.
    std::vector<const char*> argv{"morvel-tool"};
    for (const std::string& arg : args) {
        argv.push_back(arg.c_str());
    }
    // Ends the array with a null pointer, as main's argv does, and the count passed on leaves it
    // out: two arguments make four entries and an argc of 3.
    argv.push_back(nullptr);
    return run_tool(static_cast<int>(argv.size() - 1), argv.data(), io);
}
