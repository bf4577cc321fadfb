// morvel-tool in the page: its export and pack commands (run_export, run_pack: the native
// tool's own code) run on the module's in-memory files, their standard output and error kept
// for the page to read. So the page's files, messages and refusals are the tool's. The command
// line parser stays native: the page asks in JSON for what its buttons need, which keeps the
// module small.
#include <charconv>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include "tools/morvel_tool/commands.h"
#include "tools/morvel_tool/tool.h"

// The page's Module.onProgress(done, total), when it has one.
EM_JS(void, tell_progress, (double done, double total), {
    if (Module.onProgress) {
        Module.onProgress(done, total);
    }
});

namespace {

using nlohmann::json;

// Standard error as the page keeps it: the tool's text, with its progress bar taken out. The
// tool draws the bar (on a terminal, which the page's run says it is) as "LABEL [###...] D/T
// (P%)" after a carriage return, each redraw over the last and blanked when done; each such
// line is handed to the page's Module.onProgress(D, T) as it is drawn, and the rest is kept.
class ProgressSplit : public ToolStream {
  public:
    // The text written, without the bar's lines.
    std::string text() {
        end_segment();
        return text_;
    }

  protected:
    bool put(const char* data, std::size_t size) override {
        for (std::size_t i = 0; i < size; ++i) {
            put_char(data[i]);
        }
        return true;
    }

  private:
    // "D/T" at the start of text read into done and total; false when it isn't there.
    static bool counts(std::string_view text, long long& done, long long& total) {
        const char* end = text.data() + text.size();
        const auto first = std::from_chars(text.data(), end, done);
        if (first.ec != std::errc() || first.ptr == end || *first.ptr != '/') {
            return false;
        }
        return std::from_chars(first.ptr + 1, end, total).ec == std::errc();
    }

    void put_char(char c) {
        if (c == '\r') {
            end_segment();
            after_return_ = true;
        } else if (!after_return_) {
            text_ += c;
        } else if (c == '\n') {
            text_ += segment_;
            text_ += c;
            segment_.clear();
            after_return_ = false;
        } else {
            segment_ += c;
        }
    }
    // A line after a carriage return: the bar's (told as progress), a blank (dropped), or text.
    void end_segment() {
        long long done = 0;
        long long total = 0;
        const std::size_t open = segment_.find(" [");
        const std::size_t close = segment_.find("] ", open == std::string::npos ? 0 : open);
        if (open != std::string::npos && close != std::string::npos &&
            counts(std::string_view(segment_).substr(close + 2), done, total)) {
            tell_progress(static_cast<double>(done), static_cast<double>(total));
        } else if (segment_.find_first_not_of(' ') != std::string::npos) {
            text_ += segment_;
        }
        segment_.clear();
    }

    std::string text_;
    std::string segment_;
    bool after_return_ = false;
};

// Standard output as the page keeps it: every byte.
struct TextKept : public ToolStream {
    std::string text;

  protected:
    bool put(const char* data, std::size_t size) override {
        text.append(data, size);
        return true;
    }
};

struct LastRun {
    std::string out;
    std::string err;
};

LastRun& last_run() {
    static LastRun run;
    return run;
}

// The palette of a request ({"palette": "FILE:K", "intro": true|false}), none when it names
// none. Returns false with the parser's message for a bad one.
bool palette_of(const json& request, std::optional<PaletteChoice>& palette, std::string& error) {
    if (!request.contains("palette")) {
        return true;
    }
    PaletteChoice choice;
    if (!parse_palette_option(request.at("palette").get<std::string>(),
                              request.value("intro", false), choice, error)) {
        return false;
    }
    palette = choice;
    return true;
}

// A selection of a request's field ("all" when absent), as --shapes and --frames read it.
bool selection_of(const json& request, const char* field, IndexSelection& selection,
                  std::string& error) {
    return parse_index_selection(request.value(field, std::string("all")), selection, error);
}

// export as `morvel-tool export ARCHIVE -o OUT [--shapes S] [--frames F] [--palette P]
// [--force]` runs it.
int run_export_request(const json& request, ToolIo& io) {
    ExportOptions options;
    options.archive = request.at("archive").get<std::string>();
    options.out = request.at("out").get<std::string>();
    options.force = request.value("force", false);
    options.jobs = 1;
    std::string error;
    if (!selection_of(request, "shapes", options.shapes, error) ||
        !selection_of(request, "frames", options.frames, error) ||
        !palette_of(request, options.palette, error)) {
        report_error(io, error);
        return EXIT_USAGE;
    }
    return run_export(options, io);
}

// pack as `morvel-tool pack DIR -o OUT [--base BASE] [--force]` runs it.
int run_pack_request(const json& request, ToolIo& io) {
    PackOptions options;
    options.dir = request.at("dir").get<std::string>();
    options.out = request.at("out").get<std::string>();
    options.force = request.value("force", false);
    if (request.contains("base")) {
        options.base = request.at("base").get<std::string>();
    }
    std::string error;
    if (!palette_of(request, options.palette, error)) {
        report_error(io, error);
        return EXIT_USAGE;
    }
    return run_pack(options, io);
}

} // namespace

extern "C" {

// Runs the request (JSON: {"command": "export" or "pack", and the options above}) and returns
// the command's exit status. A request that is not such JSON is a usage error (2) with its
// reason; out of memory and any other failure end the command with its message on the error
// text and status 1, as the native program does.
int morvel_tool_run(const char* request_text) {
    LastRun& run = last_run();
    TextKept out;
    ProgressSplit err;
    ToolIo io{out, err, true};
    int status = EXIT_USAGE;
    try {
        const json request = json::parse(request_text == nullptr ? "" : request_text);
        const std::string command = request.at("command").get<std::string>();
        if (command == "export") {
            status = run_export_request(request, io);
        } else if (command == "pack") {
            status = run_pack_request(request, io);
        } else {
            report_error(io, "the page's tool runs export and pack only");
        }
    } catch (const json::exception& e) {
        report_error(io, std::string("a bad request from the page: ") + e.what());
    } catch (const std::exception& e) {
        err << "morvel-tool: " << e.what() << '\n';
        status = EXIT_DAMAGED;
    }
    run.out = std::move(out.text);
    run.err = err.text();
    return status;
}

// The standard output (which 0: a PNG's bytes for export to "-") or error (1) of the last
// run, its size in bytes by morvel_tool_size; valid until the next run.
const char* morvel_tool_text(int which) {
    return which == 0 ? last_run().out.c_str() : last_run().err.c_str();
}

int morvel_tool_size(int which) {
    return static_cast<int>(which == 0 ? last_run().out.size() : last_run().err.size());
}
}
