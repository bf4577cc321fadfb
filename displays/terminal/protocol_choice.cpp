// The choice of picture protocol, the queries behind it, and multiplexer pass-through.
#include "displays/terminal/protocol_choice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "text/printable.h"

namespace {

// Unset and empty variables read alike, so a flag made from this is true only for a variable with
// some text in it.
std::string env_text(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// The size test comes first, as the unsigned subtraction would wrap for a text shorter than tail.
bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool starts_with(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

// The numbers of a reply's parameters ("6;16;8" -> 6, 16, 8); -1 for an empty, non-numeric
// or too large one (above 99999); at most 16 of them.
std::vector<int> numbers_of(const std::string& params) {
    std::vector<int> numbers;
    int value = -1;
    bool bad = false;
    const auto close = [&] {
        numbers.push_back(bad ? -1 : value);
        value = -1;
        bad = false;
    };
    // "6;;8" gives 6, -1, 8, and a letter anywhere in a number makes that one -1. The sixteenth
    // number ends the work at its semicolon.
    for (const char c : params) {
        if (c == ';') {
            close();
            if (numbers.size() >= 16) {
                return numbers;
            }
        } else if (c >= '0' && c <= '9' && !bad) {
            // A value of -1 means no digit yet, so the first digit starts from 0. Once bad is set
            // no more digits are added, which keeps value below 1000000 and free of overflow:
            // "1234567" stops at 123456 and is stored as -1.
            value = (value < 0 ? 0 : value * 10) + (c - '0');
            bad = value > 99999;
        } else {
            bad = true;
        }
    }
    // The last number has no semicolon after it, so it is closed here; empty params therefore give
    // a single -1.
    close();
    return numbers;
}

bool iterm_like(const TermEnvironment& env) {
    return env.term_program == "iTerm.app" || env.lc_terminal == "iTerm2" ||
           env.term_program == "WezTerm";
}

// Any one of these signs is enough. tmux counts whatever terminal is outside it, while GNU screen
// by itself doesn't.
bool takes_24_bit(const TermEnvironment& env) {
    return env.colorterm == "truecolor" || env.colorterm == "24bit" ||
           ends_with(env.term, "-direct") || env.term == "xterm-kitty" || env.kitty_window ||
           iterm_like(env) || env.term_program == "vscode" || env.multiplexer == Multiplexer::tmux;
}

// a=q only asks: the terminal checks this one-pixel image and replies without keeping it.
// term_answers_add looks for the reply's "_G" and ";OK".
constexpr char KITTY_QUERY[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// The first asks for the size of a cell, the second for that of the text area, both in pixels; the
// replies begin with 6 and 4.
constexpr char SIZE_QUERIES[] = "\x1b[16t\x1b[14t";
constexpr char DEVICE_ATTRIBUTES[] = "\x1b[c";
// XTSMGRAPHICS: read the number of colour registers, read the largest sixel picture.
constexpr char SIXEL_LIMITS[] = "\x1b[?1;1;0S\x1b[?2;1;0S";

} // namespace

TermEnvironment term_environment(const std::string& forced) {
    TermEnvironment env;
    env.term = env_text("TERM");
    env.term_program = env_text("TERM_PROGRAM");
    env.colorterm = env_text("COLORTERM");
    env.lc_terminal = env_text("LC_TERMINAL");
    env.kitty_window = !env_text("KITTY_WINDOW_ID").empty();
    env.xterm_window = !env_text("XTERM_VERSION").empty();
    // tmux is looked for first, so with both variables set the pass-through takes tmux's form.
    if (!env_text("TMUX").empty()) {
        env.multiplexer = Multiplexer::tmux;
    } else if (!env_text("STY").empty()) {
        env.multiplexer = Multiplexer::screen;
    }
    env.forced = forced;
    return env;
}

// Sorts a reply by its first characters and its final letter. The sixel limits and the device
// attributes both begin with "[?", so only the "S" or "c" at the end tells them apart. Fields that
// a reply doesn't carry keep their values, so answers can be built up reply by reply.
void term_answers_add(TermAnswers& answers, const std::string& reply) {
    if (starts_with(reply, "[?") && ends_with(reply, "S")) {
        // XTSMGRAPHICS: item (1 colour registers, 2 sixel size), status (0: success), values.
        const std::vector<int> n = numbers_of(reply.substr(2, reply.size() - 3));
        // "[?2;0;1000;800S" sets the largest picture to 1000 x 800. Missing or unreadable numbers
        // are -1 and fail the tests above 0.
        if (n.size() >= 3 && n[1] == 0 && n[2] > 0) {
            if (n[0] == 1 && n.size() == 3) {
                answers.colour_registers = n[2];
            } else if (n[0] == 2 && n.size() == 4 && n[3] > 0) {
                answers.sixel_max_width = n[2];
                answers.sixel_max_height = n[3];
            }
        }
        return;
    }
    if (starts_with(reply, "[?") && ends_with(reply, "c")) {
        answers.answered = true;
        ++answers.attribute_replies;
        const std::vector<int> n = numbers_of(reply.substr(2, reply.size() - 3));
        // "[?62;4;22c" lists 4, which stands for sixel graphics. The flag is never taken back, so
        // inside a multiplexer one of the two replies listing it is enough.
        for (std::size_t i = 1; i < n.size(); ++i) { // the first is the terminal's class
            answers.sixel = answers.sixel || n[i] == 4;
        }
        return;
    }
    if (starts_with(reply, "[") && ends_with(reply, "t")) {
        const std::vector<int> n = numbers_of(reply.substr(1, reply.size() - 2));
        if (n.size() != 3 || n[1] <= 0 || n[2] <= 0) {
            return;
        }
        // The height comes before the width: "[6;16;8t" is a cell 16 high and 8 wide.
        if (n[0] == 6 && n[1] <= 1000 && n[2] <= 1000) {
            answers.cell_height = n[1];
            answers.cell_width = n[2];
        } else if (n[0] == 4) {
            answers.height_px = n[1];
            answers.width_px = n[2];
        }
        return;
    }
    if (starts_with(reply, "_G") && reply.find(";OK") != std::string::npos) {
        answers.kitty_graphics = true;
    }
}

TermChoice choose_protocol(const TermEnvironment& env, const TermAnswers& answers) {
    TermChoice choice;
    choice.colours = takes_24_bit(env) ? SymbolColours::true_colour : SymbolColours::palette_256;
    choice.glyphs = env.term == "linux" ? SymbolGlyphs::halves : SymbolGlyphs::blocks;
    bool chosen = false;
    if (!env.forced.empty()) {
        chosen = true;
        if (env.forced == "kitty") {
            choice.protocol = TermProtocol::kitty;
        } else if (env.forced == "sixel") {
            choice.protocol = TermProtocol::sixel;
        } else if (env.forced == "iterm") {
            choice.protocol = TermProtocol::iterm;
        } else if (env.forced == "symbols") {
            choice.protocol = TermProtocol::symbols;
        } else {
            // An unknown name only adds the warning; the choice then goes on from the answers as
            // if nothing was forced.
            chosen = false;
            choice.warning = "morvel: MORVEL_TERMINAL=" + printable(env.forced) +
                             " is not kitty, sixel, iterm or symbols; choosing from the terminal";
        }
    }
    if (!chosen) {
        // The order is the preference: a terminal that offers both gets kitty, not sixel. iTerm2
        // has no query here, so it rests on the environment and is picked only outside a
        // multiplexer.
        if (answers.kitty_graphics) {
            choice.protocol = TermProtocol::kitty;
        } else if (answers.sixel) {
            choice.protocol = TermProtocol::sixel;
        } else if (answers.answered && iterm_like(env) && env.multiplexer == Multiplexer::none) {
            choice.protocol = TermProtocol::iterm;
        }
    }
    // Symbols are ordinary text that the multiplexer has to draw itself, so wrap stays none for
    // them.
    if (choice.protocol != TermProtocol::symbols) {
        choice.wrap = env.multiplexer;
    }
    return choice;
}

namespace {

// The terminal's pixel area a picture may take (see pixel_scale_for), in width_px and
// height_px; 0 x 0 when nothing tells it.
void pixel_area(int columns, int rows, int& width_px, int& height_px, const TermAnswers& answers) {
    // Each source is used only when the one before left a side unknown. The sizes are changed in
    // place, which the callers allow for by passing their own by-value parameters.
    if ((width_px <= 0 || height_px <= 0) && answers.cell_width > 0 && answers.cell_height > 0) {
        width_px = answers.cell_width * columns;
        height_px = answers.cell_height * rows;
    }
    if (width_px <= 0 || height_px <= 0) {
        width_px = answers.width_px;
        height_px = answers.height_px;
    }
    // The last text row stays free: a sixel image whose bottom reaches it scrolls the screen.
    if (rows > 1) {
        // 80 x 24 cells of 8 x 16 make 640 x 384; one row of 384 / 24 = 16 is taken off, leaving
        // 368.
        height_px -= height_px / rows;
    }
    if (width_px <= 0 || height_px <= 0) {
        width_px = 0;
        height_px = 0;
    }
}

} // namespace

int pixel_scale_for(int width, int height, int columns, int rows, int width_px, int height_px,
                    const TermAnswers& answers, int forced) {
    constexpr int MOST = 16;
    // A forced scale is capped but not measured against the area; PixelProtocol::fitting_scale
    // lowers it when it doesn't fit.
    if (forced > 0) {
        return std::min(forced, MOST);
    }
    pixel_area(columns, rows, width_px, height_px, answers);
    if (width <= 0 || height <= 0 || width_px <= 0 || height_px <= 0) {
        return 1;
    }
    // A 320 x 200 screen in 640 x 368 gives min(2, 1) = 1. A quotient of 0 is raised to 1, so a
    // result of 1 doesn't prove a fit: pixel_picture_fits has to tell.
    return std::clamp(std::min(width_px / width, height_px / height), 1, MOST);
}

bool pixel_picture_fits(int width, int height, int scale, int columns, int rows, int width_px,
                        int height_px, const TermAnswers& answers) {
    pixel_area(columns, rows, width_px, height_px, answers);
    if (width_px <= 0 || height_px <= 0) {
        return true; // nothing tells: the picture is shown as ever
    }
    // Multiplied in 64 bits, so a large side times scale can't overflow int.
    return static_cast<std::int64_t>(width) * scale <= width_px &&
           static_cast<std::int64_t>(height) * scale <= height_px;
}

bool pixel_area_known(int columns, int rows, int width_px, int height_px,
                      const TermAnswers& answers) {
    pixel_area(columns, rows, width_px, height_px, answers);
    // With a single row pixel_area takes nothing off, so no row would be left free below the
    // picture.
    return rows > 1 && width_px > 0 && height_px > 0;
}

int sixel_scale_within_limits(int width, int height, int scale, const TermAnswers& answers) {
    if (answers.sixel_max_width <= 0 || answers.sixel_max_height <= 0 || width <= 0 ||
        height <= 0) {
        return scale;
    }
    // With a limit of 1000 x 800, a 320 x 200 screen gives min(3, 4) = 3, so a scale of 4 becomes
    // 3. A screen larger than the limit still gets 1.
    const int fits = std::min(answers.sixel_max_width / width, answers.sixel_max_height / height);
    return std::max(1, std::min(scale, fits));
}

std::string term_queries(const TermEnvironment& env) {
    const bool forced_symbols = env.forced == "symbols";
    const bool shows_them_as_text = env.term == "linux" || env.term == "dumb" ||
                                    starts_with(env.term, "vt1") || env.term.empty();
    // A forced pixel protocol still sends the queries, as its scale depends on the sizes they
    // bring.
    if (forced_symbols || shows_them_as_text) {
        return std::string();
    }
    std::string queries;
    if (env.multiplexer == Multiplexer::none) {
        queries = std::string(KITTY_QUERY) + SIZE_QUERIES;
    } else {
        // Through the pass-through to the terminal outside; the multiplexer answers the
        // device attributes itself, which ends the wait.
        queries = wrap_for_multiplexer(KITTY_QUERY, env.multiplexer) +
                  wrap_for_multiplexer(SIZE_QUERIES, env.multiplexer) +
                  wrap_for_multiplexer(DEVICE_ATTRIBUTES, env.multiplexer);
    }
    return queries + DEVICE_ATTRIBUTES;
}

// Must match the number of device attribute queries in term_queries and term_sixel_queries, which
// both send one more through the pass-through inside a multiplexer.
int term_attribute_replies_due(const TermEnvironment& env) {
    return env.multiplexer == Multiplexer::none ? 1 : 2;
}

// The plain query goes last and unwrapped, so the multiplexer itself answers it even when nothing
// comes back from outside.
std::string term_sixel_queries(const TermEnvironment& env) {
    if (env.multiplexer == Multiplexer::none) {
        return std::string(SIXEL_LIMITS) + DEVICE_ATTRIBUTES;
    }
    return wrap_for_multiplexer(SIXEL_LIMITS, env.multiplexer) +
           wrap_for_multiplexer(DEVICE_ATTRIBUTES, env.multiplexer) + DEVICE_ATTRIBUTES;
}

int term_query_budget_ms(const TermEnvironment& env) {
    const bool pictures_outside = env.kitty_window || env.xterm_window;
    return env.multiplexer != Multiplexer::none && pictures_outside ? TERM_PASSTHROUGH_BUDGET_MS
                                                                    : TERM_QUERY_BUDGET_MS;
}

// Empty input stays empty rather than becoming a wrapper around nothing. The input must be
// unwrapped bytes, as each call adds a layer.
std::string wrap_for_multiplexer(const std::string& bytes, Multiplexer multiplexer) {
    if (multiplexer == Multiplexer::none || bytes.empty()) {
        return bytes;
    }
    std::string out;
    if (multiplexer == Multiplexer::tmux) {
        out.reserve(bytes.size() + bytes.size() / 8 + 16);
        out += "\x1bPtmux;";
        for (const char c : bytes) {
            // tmux takes one Esc off each pair, so the doubled Esc of an inner ST doesn't end the
            // string early.
            if (c == '\x1b') {
                out.push_back('\x1b');
            }
            out.push_back(c);
        }
        out += "\x1b\\";
        return out;
    }
    // GNU screen passes a DCS string's contents on, up to 768 bytes of each. An ST inside
    // would end the string early: its Esc ends one string (screen passes an Esc just before
    // the ST on) and its backslash starts the next; the terminal outside gets both, joined.
    constexpr std::size_t CHUNK = 768;
    out.reserve(bytes.size() + bytes.size() / 256 + 16);
    out += "\x1bP";
    std::size_t in_chunk = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool inner_st = bytes[i] == '\\' && i > 0 && bytes[i - 1] == '\x1b';
        // Tested before the byte is added, so exactly 768 bytes make one string with no empty one
        // after it; 2000 bytes without an ST make 768, 768 and 464.
        if (inner_st || in_chunk == CHUNK) {
            out += "\x1b\\\x1bP";
            in_chunk = 0;
        }
        out.push_back(bytes[i]);
        ++in_chunk;
    }
    out += "\x1b\\";
    return out;
}
