// morvel-tool: lists, checks and exports the shapes of an archive. See tool.h.
#include <unistd.h>

#include <csignal>
#include <exception>

#include <iostream>

#include "tools/morvel_tool/tool.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // A write past the file size limit then fails with EFBIG, which every writer reports and
    // cleans up after, instead of ending the program with a file half written.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        ToolIo io{std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1};
        const int status = run_tool(argc, argv, io);
        std::cout.flush();
        return std::cout.fail() ? EXIT_DAMAGED : status;
    } catch (const std::exception& e) {
        // Out of memory, above all: a message, not an abort.
        std::cerr << "morvel-tool: " << e.what() << '\n';
        return EXIT_DAMAGED;
    }
}
