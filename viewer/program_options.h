// The command line of a Linux program beside the viewer's own: --help, -h and --version,
// answered before anything else, and an archive named without -f.
#pragma once

enum class ProgramOption { none, help, version };

// The first --help, -h or --version among the arguments (an argument that "-f" consumes as
// its path is not looked at); none when there is none. Never reads past argv[argc - 1].
ProgramOption find_program_option(int argc, char** argv);
// Writes the help (options, keys, environment) or the version line to the terminal.
void print_program_help();
void print_program_version();

// Whether argument is an archive to open as "-f argument" opens it: not an option (it doesn't
// start with "-") and the name of an existing file that is not a folder. False for
// a null or empty argument.
bool names_archive_file(const char* argument);
