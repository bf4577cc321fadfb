// Which picture protocol a terminal gets: from its identity in the environment, confirmed by
// its answers to a few queries, or as MORVEL_TERMINAL forces; and the multiplexer (tmux,
// GNU screen) whose pass-through must carry the pixel protocols' bytes.
#pragma once

#include <string>
#include <vector>

#include "displays/terminal/symbols.h"

enum class TermProtocol { symbols, kitty, sixel, iterm };
enum class Multiplexer { none, tmux, screen };

// What the environment says about the terminal.
struct TermEnvironment {
    std::string term;          // TERM
    std::string term_program;  // TERM_PROGRAM
    std::string colorterm;     // COLORTERM
    std::string lc_terminal;   // LC_TERMINAL (iTerm2 sets it, and ssh passes it on)
    bool kitty_window = false; // KITTY_WINDOW_ID is set
    bool xterm_window = false; // XTERM_VERSION is set (xterm sets it, a multiplexer keeps it)
    Multiplexer multiplexer = Multiplexer::none; // TMUX, else STY
    std::string forced;                          // MORVEL_TERMINAL
};
// The terminal's environment in this process, with forced (MORVEL_TERMINAL, from the settings)
// as given: choose_protocol judges it. Unset variables read as empty.
TermEnvironment term_environment(const std::string& forced);

// What the terminal answered within the time allowed.
struct TermAnswers {
    bool answered = false;     // the primary device attributes came: every earlier query is done
    int attribute_replies = 0; // how many primary device attributes came (one per terminal)
    bool kitty_graphics = false;
    bool sixel = false;
    int colour_registers = 0; // sixel colour registers (XTSMGRAPHICS), 0 when not told
    int sixel_max_width = 0;  // the largest sixel picture (XTSMGRAPHICS), 0 when not told
    int sixel_max_height = 0;
    int cell_width = 0; // pixels of one cell, 0 when not told
    int cell_height = 0;
    int width_px = 0; // the text area in pixels, 0 when not told
    int height_px = 0;
};
// Folds one reply, as the key decoder keeps it (without its Esc), into answers. Replies of
// any other form, and numbers out of range, are ignored.
void term_answers_add(TermAnswers& answers, const std::string& reply);

struct TermChoice {
    TermProtocol protocol = TermProtocol::symbols;
    SymbolColours colours = SymbolColours::palette_256;
    SymbolGlyphs glyphs = SymbolGlyphs::blocks; // HALVES on the Linux console
    Multiplexer wrap = Multiplexer::none;       // pixel bytes go through this multiplexer
    std::string warning; // a bad MORVEL_TERMINAL (made printable), for stderr; else empty
};
// The protocol: MORVEL_TERMINAL when it names one; else kitty when the terminal answered the
// graphics query, sixel when its device attributes list sixel graphics, iTerm2 when the
// environment names a terminal that shows its inline images and the terminal answered at
// all; else symbols. Symbols use 24-bit colour where the environment says the terminal (or
// the multiplexer in front of it) takes it, else the 256-colour palette; and the quadrant
// and eighth blocks except on the Linux console, whose fonts hold only code page 437's blocks.
TermChoice choose_protocol(const TermEnvironment& env, const TermAnswers& answers);
// The queries to send (empty when none is worth it: a forced protocol that needs no sizes,
// or a terminal such as the Linux console that would show them as text). The primary device
// attributes come last, so their answer tells that every earlier one is in.
std::string term_queries(const TermEnvironment& env);
// How many answers to the primary device attributes term_queries(env) brings when every
// terminal answers: two inside a multiplexer (its own and, through its pass-through, the
// terminal's outside), else one.
int term_attribute_replies_due(const TermEnvironment& env);
// The queries sent once a terminal's device attributes list sixel graphics: its colour
// registers and largest picture (XTSMGRAPHICS), then the device attributes again. Asked
// only then, as a terminal that doesn't know them could take them for a scroll.
std::string term_sixel_queries(const TermEnvironment& env);
// The whole-number scale of a pixel protocol for a width x height screen: forced (MORVEL_SCALE)
// when above 0, else the largest at which the screen fits the terminal's pixel area, told by
// the terminal's size (width_px x height_px, 0 when unknown), else by the cell size answered
// times columns x rows, else by the text area's size answered, less one text row at the
// bottom (a picture that reaches the last row makes a sixel terminal scroll the screen);
// 1 when none is known or even 1 doesn't fit; at most 16. Inside a multiplexer the caller
// leaves the text area out of answers: it is the terminal's outside, not the pane's.
int pixel_scale_for(int width, int height, int columns, int rows, int width_px, int height_px,
                    const TermAnswers& answers, int forced);
// Whether a width x height screen at scale fits the pixel area pixel_scale_for measures; true
// when nothing tells the area. A picture that doesn't fit would be cut, or make a sixel
// terminal scroll its top away.
bool pixel_picture_fits(int width, int height, int scale, int columns, int rows, int width_px,
                        int height_px, const TermAnswers& answers);
// Whether the pixel area is known, so that a picture that fits it leaves the terminal's last
// text row free (for the note of a lost message, say).
bool pixel_area_known(int columns, int rows, int width_px, int height_px,
                      const TermAnswers& answers);
// The largest scale up to scale (at least 1) at which a width x height screen keeps within the
// largest sixel picture the terminal told (XTSMGRAPHICS); scale itself when it told none.
int sixel_scale_within_limits(int width, int height, int scale, const TermAnswers& answers);
// How long all answers together are awaited, in milliseconds: the budget, or inside a
// multiplexer in front of a terminal the environment names as one with pictures (kitty's
// KITTY_WINDOW_ID, xterm's XTERM_VERSION) the longer pass-through budget, as the answer
// through the multiplexer takes two hops on a loaded machine.
int term_query_budget_ms(const TermEnvironment& env);
constexpr int TERM_QUERY_BUDGET_MS = 150;
constexpr int TERM_PASSTHROUGH_BUDGET_MS = 1000;
// How long after the budget the answers still due are looked for, to be dropped whole
// rather than read as keys.
constexpr int TERM_LATE_REPLY_MS = 1000;

// The bytes of a pixel protocol, wrapped for the multiplexer's pass-through to the terminal
// outside it: tmux's "DCS tmux; ... ST" with every Esc doubled, GNU screen's DCS strings of
// at most 768 bytes each, cut at every ST inside. Without a multiplexer, the bytes as they are.
std::string wrap_for_multiplexer(const std::string& bytes, Multiplexer multiplexer);
