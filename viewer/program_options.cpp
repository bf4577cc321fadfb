/*
 * Answers the options that need no display and tells whether a bare argument names an archive.
 * run_viewer calls find_program_option before it detects a display, and acts on the answer by
 * printing a text and returning. The scan opens nothing and changes no state, so the viewer's own
 * reading of the same arguments can follow it. That reading calls names_archive_file on arguments
 * it hasn't taken as the path of "-f".
 */
#include "viewer/program_options.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "screen/platform.h"

#ifndef MORVEL_VERSION
// A build that defines this must give a string literal, since print_program_version joins it to
// the text around it.
#define MORVEL_VERSION "0"
#endif

ProgramOption find_program_option(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "-f") == 0) {
            // For "-f --help" this steps over "--help" and the answer is none. With "-f" last, i
            // passes argc and the loop ends without reading further.
            ++i; // its path, whatever it reads
            continue;
        }
        // "-?" and "/?" aren't matched here: they belong to read_command_line, which prints the
        // older usage.
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            return ProgramOption::help;
        }
        if (std::strcmp(argument, "--version") == 0) {
            return ProgramOption::version;
        }
    }
    return ProgramOption::none;
}

void print_program_help() {
    // Nothing ties this text to the code that handles the keys and options, so a change there has
    // to be repeated here by hand.
    console_write(
        "Usage: morvel [-svga] [-f FILE | FILE] [-?]\n"
        "Shows the shapes of a Varkand 7.x shape archive (shapes.vga) in the colours of\n"
        "palettes.flx and intropal.dat: in a window, or in the terminal without a desktop.\n"
        "\n"
        "Options:\n"
        "  -svga          640x480 instead of 320x200\n"
        "  -f FILE        the shape archive to open (default: shapes.vga here)\n"
        "  FILE           an existing file named alone: opened as -f FILE opens it\n"
        "  -?, /?         the banner and the usage of the viewer of old, then exit\n"
        "  -h, --help     this help, then exit\n"
        "  --version      the version, then exit\n"
        "\n"
        "Keys:\n"
        "  F1, ?          help screen           Esc          quit\n"
        "  Left, Right    previous, next shape  Down, Up     shape -10, +10\n"
        "  PgDn, PgUp     shape -100, +100      Home, End    first, last shape\n"
        "  -, +, =        previous, next frame  /, *         previous, next palette\n"
        "  G              go to a shape number  L            open another archive\n"
        "  P              other palette file    C            colour 255 backdrop\n"
        "  R              rotate                Space        status lines on, off\n"
        "  A              play the frames in a loop (any key of the list above stops it)\n"
        "  [, ]           play slower, faster\n"
        "  comma, period  previous, next shape that is not empty\n"
        "  mouse wheel    previous, next shape (as Left, Right)\n"
        "  Alt+Enter      full screen on, off\n"
        "Archives and palette files dropped on the window are opened.\n"
        "\n"
        "Environment: MORVEL_DISPLAY (window, terminal), MORVEL_TERMINAL (kitty, sixel,\n"
        "iterm, symbols), MORVEL_SCALE, MORVEL_FULLSCREEN, MORVEL_ASPECT, MORVEL_WATCH.\n"
        "See man morvel.\n");
}

void print_program_version() {
    console_write("morvel " MORVEL_VERSION "\n");
}

bool names_archive_file(const char* argument) {
    // The null test has to come first, as the others read the first character. A leading "-" is
    // refused without a lookup, even if a file of that name exists.
    if (argument == nullptr || argument[0] == '\0' || argument[0] == '-') {
        return false;
    }
    std::error_code error;
    // The form with an error code reports a failed lookup as false instead of throwing. Links are
    // followed, so a link to an archive counts.
    const auto status = std::filesystem::status(argument, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}
