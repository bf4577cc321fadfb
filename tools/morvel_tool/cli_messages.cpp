/*
 * Turns a wrong command line into an error with a guess and a usage line, prints help, and writes
 * the JSON object that closes a run. check_command_name and report_usage_error both end in
 * print_error, which writes to io.err, adds the message to io.errors and, under --json, has
 * write_json_summary put it on io.out as well. The option parser's errors are first reworded by
 * parse_error_text, which goes through the raw arguments again for a clearer cause. Guesses for
 * commands and for options share nearest.
 */
#include "tools/morvel_tool/cli_messages.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "text/printable.h"
#include "tools/morvel_tool/commands.h"

namespace {

// command is compared whole with the wanted name; line is what print_error puts after "usage: ".
struct Usage {
    const char* command;
    const char* line;
};

constexpr Usage USAGES[] = {
    {"info", "morvel-tool info ARCHIVE... [--shapes LIST] [--frames LIST] [--json] [-q|-v]"},
    {"check", "morvel-tool check ARCHIVE... [--json] [-q|-v]"},
    {"export", "morvel-tool export ARCHIVE -o DIR [--shapes LIST] [--frames LIST] "
               "[--palette FILE[:K] | --intro FILE[:K]] [--rotated] [--opaque] [-f] [--fast] "
               "[--jobs N] [--json] [-q|-v]"},
    {"pack", "morvel-tool pack DIR -o FILE [--base ARCHIVE | --empty-others] "
             "[--palette FILE[:K] | --intro FILE[:K]] [--strict] [-f] [--json] [-q|-v]"},
    {"sheet", "morvel-tool sheet ARCHIVE -o FILE.png [--shapes LIST] [--frames first|all|LIST] "
              "[--palette FILE[:K] | --intro FILE[:K]] [--fit] [--columns N] [-f] [--fast] "
              "[-q|-v]"},
    {"palette", "morvel-tool palette FILE -o FILE.png [--intro] [--index K] [--cell N] [-f] "
                "[--fast] [-q|-v]"},
    {"demo", "morvel-tool demo DIR [-f] [-q|-v]"},
    {"help", "morvel-tool help [COMMAND]"},
};
// The fallback for a name not in the table, the empty one included, as when no command is known
// yet.
constexpr const char* PROGRAM_USAGE = "morvel-tool COMMAND ... (morvel-tool help lists them)";

const char* usage_of(const std::string& command) {
    for (const Usage& usage : USAGES) {
        if (command == usage.command) {
            return usage.line;
        }
    }
    return PROGRAM_USAGE;
}

// The number of single-character edits between a and b.
std::size_t edit_distance(const std::string& a, const std::string& b) {
    // One row of the edit table is enough: before pass i, row[j] is the distance from the first i
    // - 1 characters of a to the first j of b. Starting from nothing that takes j insertions,
    // hence the first values.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Keeps the old row[j - 1], which the pass has already overwritten by the time row[j]
        // needs it.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            // The cheapest of dropping a character of a, adding one of b, or replacing one, which
            // is free when the two are equal. "chekc" to "check" costs 2, since swapped neighbours
            // count as two replacements.
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0U : 1U)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The candidate nearest to word, when it is near enough to be what was meant: a prefix of it,
// or at most two edits away.
std::string nearest(const std::string& word, const std::vector<std::string>& candidates) {
    std::string best;
    // One more than the two edits allowed, so that the strict comparison below admits 2 and
    // refuses 3. With nothing near enough best stays empty, which the callers take as having no
    // guess.
    std::size_t best_distance = 3;
    for (const std::string& candidate : candidates) {
        // The start of a name counts as one edit however much is missing, so "pal" finds "palette"
        // although four letters are left out. An empty word would be the start of everything and
        // is measured by edits instead. Between equals the earlier candidate stays.
        const std::size_t d =
            candidate.rfind(word, 0) == 0 && !word.empty() ? 1 : edit_distance(word, candidate);
        if (d < best_distance) {
            best_distance = d;
            best = candidate;
        }
    }
    return best;
}

std::vector<std::string> command_names(const CLI::App& app) {
    std::vector<std::string> names;
    // The filter that accepts everything makes CLI11 list the subcommands defined; without one it
    // lists only those parsed, which is no help after a failed parse.
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        names.push_back(command->get_name());
    }
    return names;
}

// The subcommand args name, or null.
const CLI::App* named_command(const CLI::App& app, const std::vector<std::string>& args) {
    // args must not begin with the program's name: only the first element is compared, so a
    // command that follows an option isn't found.
    if (args.empty()) {
        return nullptr;
    }
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        if (command->get_name() == args.front()) {
            return command;
        }
    }
    return nullptr;
}

// An empty where leaves out the prefix and the JSON "command"; an empty usage_command gives the
// program's usage line and no pointer to further help.
void print_error(ToolIo& io, const std::string& where, const std::string& message,
                 const std::string& usage_command, bool json) {
    const std::string text = where.empty() ? message : where + ": " + message;
    // The text quotes the arguments, which may hold control characters.
    io.err << "morvel-tool: " << printable_lines(text) << '\n';
    io.err << "usage: " << usage_of(usage_command) << '\n';
    if (!usage_command.empty() && usage_command != "help") {
        io.err << fmt::format("(morvel-tool help {} lists every option)\n", usage_command);
    }
    // Must come before write_json_summary, which reads io.errors. The text is kept as it is,
    // without the terminal escapes, because the JSON writer does its own escaping.
    io.errors.push_back(text);
    if (json) {
        write_json_summary(where, EXIT_USAGE, io);
    }
}

std::string unknown_command(const CLI::App& app, const std::string& name) {
    const std::string guess = nearest(name, command_names(app));
    // The typed name is made printable; the guess needs no such care, as it is one of the names
    // the program itself defined.
    return guess.empty()
               ? fmt::format("unknown command '{}'", shown_name(name))
               : fmt::format("unknown command '{}' (did you mean '{}'?)", shown_name(name), guess);
}

// CLI11's "The following argument(s) was/were not expected: A B" as the first of them.
std::string first_extra(const std::string& what) {
    // "... not expected: --foo bar" gives "--foo". A message without ": " is searched from its
    // start, and one without a space is kept whole.
    const std::size_t colon = what.find(": ");
    std::string rest = colon == std::string::npos ? what : what.substr(colon + 2);
    return rest.substr(0, rest.find(' '));
}

// The first argument after the command that looks like an option the command doesn't have
// (CLI11 tells of a missing required option first); empty when there is none.
std::string unknown_option(const CLI::App& command, const std::vector<std::string>& args,
                           std::size_t from) {
    const std::vector<const CLI::Option*> options = command.get_options();
    for (std::size_t i = from; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // After "--" everything is positional, even what starts with a dash.
        if (arg == "--") {
            break;
        }
        if (arg.size() < 2 || arg[0] != '-' || std::isdigit(static_cast<unsigned char>(arg[1]))) {
            continue; // a value: "-" for standard input, or a negative number
        }
        // "--jobs=4" is looked up, and if unknown returned, as "--jobs".
        std::string name = arg.substr(0, arg.find('='));
        bool known = std::any_of(options.begin(), options.end(), [&](const CLI::Option* option) {
            return option->check_name(name);
        });
        // "-qf" passes only when q and f are both short options of this command. Long names get no
        // such second chance.
        if (!known && name.rfind("--", 0) != 0 && name.size() > 2) {
            // Short flags run together, as -qf.
            known = std::all_of(name.begin() + 1, name.end(), [&](char c) {
                return std::any_of(options.begin(), options.end(), [&](const CLI::Option* option) {
                    return option->check_sname(std::string(1, c));
                });
            });
        }
        if (!known) {
            return name;
        }
    }
    return {};
}

// "unknown option 'X'", with the nearest option the command has.
std::string unknown_option_text(const CLI::App* command, const std::string& extra) {
    std::vector<std::string> options;
    if (command != nullptr) {
        for (const CLI::Option* option : command->get_options()) {
            for (const std::string& name : option->get_lnames()) {
                options.push_back("--" + name);
            }
        }
    }
    // A short option gets no guess, since one-letter names are all within one edit of each other.
    // Without a command the list is empty, and so is the guess.
    const std::string guess = extra.rfind("--", 0) == 0 ? nearest(extra, options) : "";
    return guess.empty()
               ? fmt::format("unknown option '{}'", shown_name(extra))
               : fmt::format("unknown option '{}' (did you mean '{}'?)", shown_name(extra), guess);
}

// What CLI11 said, in the tool's words.
std::string parse_error_text(const CLI::App* error_scope, const CLI::App* command,
                             const std::vector<std::string>& args, const CLI::ParseError& error) {
    const std::string what = error.what();
    const CLI::App& scope = command != nullptr ? *command : *error_scope;
    // With a command the search starts behind its name, at argument 1; without one the program's
    // own options are checked from argument 0.
    if (const std::string unknown = unknown_option(scope, args, command != nullptr ? 1 : 0);
        !unknown.empty()) {
        return unknown_option_text(command, unknown);
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        const std::string extra = first_extra(what);
        // A lone "-" stands for standard input, so it is called an argument and not an option.
        if (extra.rfind('-', 0) != 0 || extra == "-") {
            return fmt::format("unexpected argument '{}'", shown_name(extra));
        }
        return unknown_option_text(command, extra);
    }
    if (what == "A subcommand is required") {
        return "a command is required";
    }
    std::string text = what;
    if (!text.empty()) {
        // The text continues a line that began with "morvel-tool: ", so it goes on in lower case.
        // tolower is undefined for negative values, hence the cast to unsigned char.
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    }
    return text;
}

} // namespace

int check_command_name(const CLI::App& app, const std::vector<std::string>& args, ToolIo& io) {
    // An option in first place is no command name and is left to the parser.
    if (args.empty() || args.front().rfind('-', 0) == 0 || named_command(app, args) != nullptr) {
        return 0;
    }
    // Looked for in the raw arguments, because a command line that is in error may have left no
    // parsed options to ask. report_usage_error does the same.
    const bool json = std::find(args.begin(), args.end(), "--json") != args.end();
    print_error(io, "", unknown_command(app, args.front()), "", json);
    return EXIT_USAGE;
}

int report_usage_error(const CLI::App& app, const std::vector<std::string>& args,
                       const CLI::ParseError& error, ToolIo& io) {
    const CLI::App* command = named_command(app, args);
    // The empty name makes print_error fall back to the program's usage line.
    const std::string name = command != nullptr ? command->get_name() : "";
    const bool json = std::find(args.begin(), args.end(), "--json") != args.end();
    print_error(io, name, parse_error_text(&app, command, args, error), name, json);
    return EXIT_USAGE;
}

int show_help(const CLI::App& app, const std::string& topic, ToolIo& io) {
    if (topic.empty()) {
        // The program's own help: app.help() would give that of the help command parsed.
        io.out << app.get_formatter()->make_help(&app, "morvel-tool", CLI::AppFormatMode::Normal);
        return EXIT_OK;
    }
    const CLI::App* command = named_command(app, {topic});
    if (command == nullptr) {
        print_error(io, "help", unknown_command(app, topic), "help", false);
        return EXIT_USAGE;
    }
    io.out << command->help("morvel-tool");
    return EXIT_OK;
}

void write_json_summary(const std::string& command, int status, ToolIo& io) {
    // A copy is extended, so io.summary stays as the command left it. A summary that isn't an
    // object, such as null, is replaced by an empty one, as keys couldn't be added to every other
    // kind.
    nlohmann::json summary = io.summary.is_object() ? io.summary : nlohmann::json::object();
    if (!command.empty()) {
        summary["command"] = command;
    }
    summary["ok"] = status == EXIT_OK;
    if (status != EXIT_OK) {
        summary["status"] = status;
        // A command can fail without having reported an error, and front() of an empty list is
        // undefined.
        summary["error"] = io.errors.empty() ? std::string("failed") : io.errors.front();
        summary["errors"] = io.errors;
    }
    // An indent of -1 keeps the object on one line. File names may hold bytes that aren't UTF-8,
    // on which dump would throw by default; replace puts U+FFFD in their place.
    io.out << summary.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    io.json_written = true;
}
