// morvel-tool: lists, checks and exports the shapes of an archive; the command line and the
// subcommands, callable in-process with any output streams.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/morvel_tool/tool_stream.h"

struct ToolIo {
    ToolIo(ToolStream& out_stream, ToolStream& err_stream, bool err_tty = false)
        : out(out_stream), err(err_stream), err_is_tty(err_tty) {}
    // The same onto C++ streams (standard output and error, a test's strings).
    ToolIo(std::ostream& out_stream, std::ostream& err_stream, bool err_tty = false)
        : ToolIo(tool_stream_of(out_stream), tool_stream_of(err_stream), err_tty) {}

  private:
    ToolIo(std::unique_ptr<ToolStream> out_owned, std::unique_ptr<ToolStream> err_owned,
           bool err_tty)
        : owned_out_(std::move(out_owned)), owned_err_(std::move(err_owned)), out(*owned_out_),
          err(*owned_err_), err_is_tty(err_tty) {}
    std::unique_ptr<ToolStream> owned_out_;
    std::unique_ptr<ToolStream> owned_err_;

  public:
    ToolStream& out;
    ToolStream& err;
    bool err_is_tty = false; // a progress bar is shown on err only when it is a terminal
    bool quiet = false;      // --quiet: errors only, no notes, warnings, summaries or progress
    bool verbose = false;    // --verbose: the details notes would otherwise shorten
    bool json = false;       // --json: the summary below is written to out instead of text
    nlohmann::json summary = nlohmann::json::object(); // what the command did, for --json
    bool json_written = false;       // the command wrote its own JSON document (info)
    std::vector<std::string> errors; // every error reported, in order
};

constexpr int EXIT_OK = 0;
constexpr int EXIT_DAMAGED = 1; // a damaged or unreadable input, or an output not written
constexpr int EXIT_USAGE = 2;

// Runs one command line (argv[0] is the program name). Returns the exit status.
int run_tool(int argc, const char* const* argv, ToolIo& io);
// The same with the arguments after the program name.
int run_tool(const std::vector<std::string>& args, ToolIo& io);
