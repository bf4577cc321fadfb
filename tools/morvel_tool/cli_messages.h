// The command line's errors and help in the tool's own voice: an unknown command with the one
// it was probably meant to be, an option parser error with the command's usage line, the help
// of one command, and the --json summary or error object every reporting command ends with.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/morvel_tool/tool.h"

// Reports an unknown command (the first argument when it is not an option) with the nearest
// known one. Returns EXIT_USAGE after reporting it, else 0.
int check_command_name(const CLI::App& app, const std::vector<std::string>& args, ToolIo& io);

// Reports a parse error of CLI11 as "morvel-tool: COMMAND: what", with that command's usage
// line (and an error object on standard output under --json). Returns EXIT_USAGE.
int report_usage_error(const CLI::App& app, const std::vector<std::string>& args,
                       const CLI::ParseError& error, ToolIo& io);

// The help of one command, or of the program when topic is empty; an unknown topic is a usage
// error. Returns the exit status.
int show_help(const CLI::App& app, const std::string& topic, ToolIo& io);

// The summary of a command as one JSON object on io.out: io.summary with "command" and "ok",
// and on failure "status", "error" (the first error) and "errors".
void write_json_summary(const std::string& command, int status, ToolIo& io);
