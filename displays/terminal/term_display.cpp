// The terminal display: the alternate screen while a graphics mode is shown, the picture in
// the protocol chosen for the terminal, keys through the key decoder, and a wait that sleeps
// in poll() until a key, a signal or the file watch wakes it.
#include "displays/terminal/terminal_display.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "displays/terminal/note_row.h"
#include "displays/terminal/protocol_choice.h"
#include "displays/terminal/symbols.h"
#include "encoders/colour_index.h"
#include "encoders/pixel_encoders.h"
#include "framebuffer/framebuffer.h"
#include "screen/display.h"
#include "tty/key_decoder.h"
#include "tty/tty.h"
#include "tty/tty_keys.h"

namespace {

// The terminal layer's decoder, shared with the text mode's key reads.
KeyDecoder& decoder = tty_key_decoder();
bool display_open = false;
bool protocol_chosen = false;
TermChoice choice;
TermAnswers answers;
TtySize size;
int mode_width = 0;
int mode_height = 0;
bool redraw_all = true;  // the terminal's screen holds nothing of ours that can be trusted
bool in_symbols = false; // a pixel protocol's screen shown in symbols: the picture didn't fit
std::vector<std::uint32_t> argb;
std::vector<std::uint32_t> shown_argb; // what the pixel protocols showed last
std::vector<std::string> shown_rows;   // what the symbols showed last, row by row
std::vector<unsigned char> text_codes;
KittyState kitty;
int pending_signals = 0; // what the signals asked for while the queries were awaited
DisplaySettings given;   // as the display was started with
DisplayFrame frame;      // the frame last presented, drawn again after a resize or a stop

// MORVEL_SCALE (0 when unset or bad); a bad value's warning is told on stderr at the first
// call only.
int asked_scale() {
    static bool told = false;
    if (!told && !given.scale_warning.empty()) {
        std::fprintf(stderr, "%s\n", given.scale_warning.c_str());
    }
    told = true;
    return given.scale;
}

// A message the screen lost, told on the terminal's last row while the picture leaves it free;
// those never shown there go to standard error once the terminal is given back.
std::string note;
std::string shown_note; // what the pixel protocols' last row shows: changed, it is written
bool note_told = false; // the note was written on the terminal's row
bool note_due = false;  // the note changed since the last present
std::vector<std::string> untold;
constexpr std::size_t UNTOLD_MOST = 16;

using Clock = std::chrono::steady_clock;

// Folds the replies the decoder kept into answers.
void take_replies() {
    for (const std::string& reply : decoder.replies) {
        term_answers_add(answers, reply);
    }
    decoder.replies.clear();
}

// Sends queries and folds in the answers that come within budget_ms, until the device
// attributes have come due times in all; keys typed meanwhile stay queued in the decoder, in
// order. A reply split by pauses is still one reply: nothing times out while waiting. False
// when some answers are still due at the end.
bool query_terminal(const std::string& queries, int due, int budget_ms) {
    if (queries.empty() || !tty_write(queries)) {
        return true;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(budget_ms);
    decoder.keep_replies = true;
    while (answers.attribute_replies < due && !tty_ended()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            break;
        }
        const int waited = tty_wait(static_cast<int>(left.count()), -1);
        if (waited == TTY_WAIT_INPUT && !tty_keys_read()) {
            break;
        }
        if (waited == TTY_WAIT_SIGNAL) {
            pending_signals |= tty_take_signals(); // drained, or poll would not sleep again
        }
        take_replies();
    }
    decoder.keep_replies = false;
    decoder.replies.clear();
    return answers.attribute_replies >= due;
}

// The answers still due after the budget: looked for until late_deadline, and dropped
// whole when they come, never read as keys.
int late_attributes_due = 0;
Clock::time_point late_deadline;

bool late_replies_due() {
    return late_attributes_due > answers.attribute_replies && Clock::now() < late_deadline;
}

// Drops what late replies the decoder kept, counting their device attributes.
void drop_late_replies() {
    for (const std::string& reply : decoder.replies) {
        if (reply.rfind("[?", 0) == 0 && reply.back() == 'c') {
            ++answers.attribute_replies;
        }
    }
    decoder.replies.clear();
    decoder.keep_replies = late_replies_due();
}

void choose_once() {
    if (protocol_chosen) {
        return;
    }
    protocol_chosen = true;
    const TermEnvironment env = term_environment(given.terminal);
    const bool multiplexer = env.multiplexer != Multiplexer::none;
    if (multiplexer && !term_queries(env).empty()) {
        // The multiplexer drops what passes through while it owes the pane a redraw (as after
        // entering the alternate screen); its own answer to the device attributes comes
        // before it gets to the pass-through queries, which then come after the redraw.
        query_terminal("\x1b[c", answers.attribute_replies + 1, TERM_QUERY_BUDGET_MS);
    }
    const int per_round = term_attribute_replies_due(env);
    int due = answers.attribute_replies + per_round;
    bool complete = query_terminal(term_queries(env), due, term_query_budget_ms(env));
    if (multiplexer) {
        // The text area answered through the pass-through is the terminal's outside.
        answers.width_px = 0;
        answers.height_px = 0;
    }
    choice = choose_protocol(env, answers);
    if (complete && choice.protocol == TermProtocol::sixel) {
        due += per_round;
        complete = query_terminal(term_sixel_queries(env), due, term_query_budget_ms(env));
    }
    if (!complete && !term_queries(env).empty()) {
        late_attributes_due = due;
        late_deadline = Clock::now() + std::chrono::milliseconds(TERM_LATE_REPLY_MS);
        decoder.keep_replies = true;
    }
    if (!choice.warning.empty()) {
        std::fprintf(stderr, "%s\n", choice.warning.c_str());
    }
    if (choice.protocol == TermProtocol::kitty) {
        std::string farewell;
        kitty_delete_all(farewell);
        tty_set_farewell(wrap_for_multiplexer(farewell, choice.wrap));
    }
}

// After a resize, the largest sixel picture is asked again: a terminal may tell the window's
// own size there (xterm does), which a larger window makes room beyond. Answers that don't
// come in time are dropped whole when they come, as at the start; the old limits stay.
void ask_sixel_limits_again() {
    if (choice.protocol != TermProtocol::sixel || late_replies_due()) {
        return;
    }
    const TermEnvironment env = term_environment(given.terminal);
    const int due = answers.attribute_replies + term_attribute_replies_due(env);
    if (!query_terminal(term_sixel_queries(env), due, term_query_budget_ms(env))) {
        late_attributes_due = due;
        late_deadline = Clock::now() + std::chrono::milliseconds(TERM_LATE_REPLY_MS);
        decoder.keep_replies = true;
    }
}

// The terminal's size; 80 x 24 cells when it tells none (a pty nobody sized).
TtySize terminal_size() {
    TtySize now = tty_size();
    if (now.columns <= 0 || now.rows <= 0) {
        now.columns = 80;
        now.rows = 24;
    }
    return now;
}

// The frame's text cells, for the symbols' text as characters.
TextCells text_cells(const Canvas& screen) {
    TextCells text;
    text.columns = frame.columns;
    text.rows = frame.rows;
    text.cell_height = frame.cell_height;
    text_codes.resize(static_cast<std::size_t>(text.columns) * text.rows);
    for (int r = 0; r < text.rows; ++r) {
        for (int c = 0; c < text.columns; ++c) {
            text_codes[static_cast<std::size_t>(r) * text.columns + c] = frame.char_at(c, r);
        }
    }
    text.codes = text_codes.data();
    text.text_mask = screen.marks;
    return text;
}

// The bytes of a symbols present: the rows that differ from the ones shown.
std::string symbols_update(const TermImage& image, const Canvas& screen) {
    const SymbolsFit fit = symbols_fit(mode_width, mode_height, size.columns, size.rows);
    const TextCells text = text_cells(screen);
    std::vector<std::string> rows;
    symbols_render(image, fit, size.columns, size.rows, choice.colours, &text, rows, choice.glyphs);
    if (!note.empty() && fit.rows < size.rows && !rows.empty()) {
        rows.back() = note_row(note, size.rows - 1, size.columns, choice.colours);
        note_told = true;
    }
    std::string out;
    if (redraw_all) {
        shown_rows.clear();
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i >= shown_rows.size() || rows[i] != shown_rows[i]) {
            out += rows[i];
        }
    }
    shown_rows = std::move(rows);
    return out;
}

// Whether the screen at scale fits the terminal's pixel area now.
bool picture_fits(int scale) {
    return pixel_picture_fits(mode_width, mode_height, scale, size.columns, size.rows,
                              size.width_px, size.height_px, answers);
}

// The scale a pixel protocol shows the screen at now: the one asked for (MORVEL_SCALE) or else
// the largest that fits, within the sixel limits told, and lowered until the screen fits; 0
// when even 1 doesn't: a picture larger than the window would be cut, or a sixel terminal
// would scroll its top away, so the screen is shown in symbols until a resize makes room.
int fitting_pixel_scale() {
    int scale = pixel_scale_for(mode_width, mode_height, size.columns, size.rows, size.width_px,
                                size.height_px, answers, asked_scale());
    if (choice.protocol == TermProtocol::sixel) {
        scale = sixel_scale_within_limits(mode_width, mode_height, scale, answers);
    }
    while (scale > 1 && !picture_fits(scale)) {
        --scale;
    }
    return picture_fits(scale) ? scale : 0;
}

// The bytes of a pixel present at scale: the whole picture again, unless no pixel changed.
std::string pixel_update(const TermImage& image, int scale) {
    if (!redraw_all && shown_argb == argb) {
        return std::string();
    }
    std::string out;
    if (redraw_all) {
        out += choice.colours == SymbolColours::true_colour ? "\x1b[0;48;2;0;0;0m\x1b[2J\x1b[0m"
                                                            : "\x1b[0;48;5;16m\x1b[2J\x1b[0m";
    }
    out += "\x1b[H";
    std::string picture;
    switch (choice.protocol) {
    case TermProtocol::kitty:
        encode_kitty(image, scale, kitty, picture);
        break;
    case TermProtocol::sixel:
        // Down to the end of the last cell row it covers, in black: a light theme's own
        // background would show below it otherwise.
        encode_sixel_to_cell_end(image, scale, picture,
                                 answers.colour_registers > 0 ? answers.colour_registers
                                                              : COLOUR_INDEX_MAX,
                                 size.rows > 0 ? size.height_px / size.rows : 0);
        break;
    default:
        encode_iterm(image, scale, picture);
        break;
    }
    out += wrap_for_multiplexer(picture, choice.wrap);
    shown_argb = argb;
    return out;
}

// The bytes of the pixel protocols' last row: the note, or black once it went, when it
// changed or the screen was cleared; nothing while the pixel area is unknown (the picture may
// reach that row).
std::string pixel_note_update() {
    if (!pixel_area_known(size.columns, size.rows, size.width_px, size.height_px, answers)) {
        return std::string();
    }
    if (!redraw_all && note == shown_note) {
        return std::string();
    }
    shown_note = note;
    if (note.empty() && redraw_all) {
        return std::string(); // the clear left the row black
    }
    note_told = note_told || !note.empty();
    return note_row(note, size.rows - 1, size.columns, choice.colours);
}

// Milliseconds until time, at least 0, rounded up.
int ms_until(Clock::time_point time) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(time - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Draws the frame last presented again where the terminal's screen needs it (after a resize
// or a stop, or for a new note); nothing before a present.
void show_again() {
    if (frame.changed != nullptr) {
        terminal::present(frame);
    }
}

// How long the wait may sleep: until an unfinished sequence's time is up, or the watch's
// timeout (when changes are looked at); -1 for as long as it takes.
int wait_limit(const DisplayWatch& watch) {
    int limit = tty_keys_sequence_ms();
    if (limit >= 0 && late_replies_due()) {
        limit = ms_until(late_deadline);
    }
    const int watch_limit = watch.changes ? watch.timeout_ms : -1;
    if (watch_limit >= 0 && (limit < 0 || watch_limit < limit)) {
        limit = watch_limit;
    }
    return limit;
}

// What next_key returns when the watch's descriptor, its timeout or a signal ended the wait.
constexpr int WOKE = -2;

// The next key: decoded ones first, then whatever the wait brings; -1 at the end. Draws the
// screen anew after a resize or a stop. With watch.changes, the watch's descriptor turning
// readable or its timeout passing ends the wait with WOKE, once the keys it completed (a
// lone Esc) are returned.
int next_key(const DisplayWatch& watch) {
    bool woke = false;
    for (;;) {
        if (decoder.keep_replies) {
            drop_late_replies();
        }
        const int key = tty_keys_next();
        if (key >= 0) {
            return key;
        }
        const int signals = tty_take_signals() | pending_signals;
        pending_signals = 0;
        if ((signals & TTY_END) != 0 || tty_ended()) {
            return -1;
        }
        if ((signals & (TTY_RESIZED | TTY_CONTINUED)) != 0) {
            size = terminal_size();
            redraw_all = true;
            ask_sixel_limits_again();
        }
        if (woke) {
            return WOKE;
        }
        show_again();
        const int waited = tty_wait(wait_limit(watch), watch.changes ? watch.fd : -1);
        if (waited == TTY_WAIT_INPUT) {
            tty_keys_read();
            continue;
        }
        if (!late_replies_due()) {
            // Nothing followed in time: a lone Esc, say. While answers are still due, an
            // unfinished sequence may be one of them, paused: it waits for its end.
            tty_keys_time_out();
        }
        woke = watch.changes;
    }
}

} // namespace

bool terminal::start(const DisplaySettings& settings, std::string* why) {
    given = settings;
    if (!tty_open(why)) {
        return false;
    }
    size = terminal_size();
    return true;
}

void terminal::open(int width, int height) {
    if (width <= 0 || height <= 0 || width > FB_MAX_WIDTH || height > FB_MAX_HEIGHT) {
        return;
    }
    tty_enter_screen();
    choose_once();
    size = terminal_size();
    mode_width = width;
    mode_height = height;
    display_open = true;
    redraw_all = true;
}

void terminal::close() {
    if (!display_open) {
        return;
    }
    display_open = false;
    frame = DisplayFrame{};
    tty_leave_screen();
    kitty = KittyState{};
    shown_rows.clear();
    shown_argb.clear();
    shown_note.clear();
    // Back on the terminal's own screen: what the row below the picture never told.
    if (!note.empty() && !note_told) {
        untold.push_back(note);
        note_told = true;
    }
    for (const std::string& message : untold) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    untold.clear();
}

void terminal::set_note(const char* text) {
    const std::string next = text != nullptr ? text : "";
    if (next == note) {
        return;
    }
    if (!note.empty() && !note_told && untold.size() < UNTOLD_MOST) {
        untold.push_back(note);
    }
    note = next;
    note_told = false;
    note_due = true;
}

bool terminal::present(const DisplayFrame& shown) {
    if (!display_open || tty_gone() || shown.width != mode_width || shown.height != mode_height) {
        return false;
    }
    frame = shown;
    if (!frame.changed() && !redraw_all && !note_due) {
        return false;
    }
    const Canvas& screen = frame.canvas();
    argb.resize(static_cast<std::size_t>(mode_width) * mode_height);
    frame.to_argb(argb.data(), mode_width, 1);
    const TermImage image{argb.data(), mode_width, mode_height, mode_width};
    const int scale = choice.protocol == TermProtocol::symbols ? 0 : fitting_pixel_scale();
    std::string out;
    if ((scale == 0) != in_symbols) {
        // From pixels to symbols or back (a resize): everything is written afresh, and a
        // picture of the pixel protocol goes first.
        in_symbols = scale == 0;
        redraw_all = true;
        if (in_symbols && choice.protocol == TermProtocol::kitty) {
            std::string remove;
            kitty_delete_all(remove);
            out += wrap_for_multiplexer(remove, choice.wrap);
        }
        if (in_symbols) {
            out += "\x1b[0m\x1b[2J";
        }
    }
    if (in_symbols) {
        out += symbols_update(image, screen);
    } else {
        // The note after the picture: the clear of a full redraw comes first.
        const std::string picture = pixel_update(image, scale);
        out += picture + pixel_note_update();
    }
    if (!out.empty()) {
        tty_write(out);
    }
    redraw_all = false;
    note_due = false;
    return true;
}

// In text mode the key is read as the window display reads it there (tty_text_key):
// unechoed, the modes put back after it.
DisplayEvent terminal::wait(const DisplayWatch& watch) {
    const int key = display_open ? next_key(watch) : tty_text_key();
    return key == WOKE ? display_wake() : key >= 0 ? display_key(key) : DisplayEvent{};
}

void terminal::terminal_write(const char* text, std::size_t length) {
    tty_write(text, length);
}
