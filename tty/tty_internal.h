// What the terminal layer's files (tty.cpp, tty_output.cpp, tty_signals.cpp, tty_keys.cpp)
// share among themselves: the saved and raw modes, the state the signal handlers read, and
// the calls they make. Private to them; nothing else includes this.
#pragma once

#include <termios.h>

#include <atomic>
#include <csignal>
#include <cstddef>

namespace tty_internal {

// The modes standard input had when they were first saved, and raw mode made from them.
extern termios saved_modes;
extern termios raw_modes;
// tty_open succeeded: standard input and output are both a terminal.
extern bool opened;
extern volatile std::sig_atomic_t raw_active;
extern volatile std::sig_atomic_t screen_active;
// SIGINT, SIGTERM or SIGHUP came.
extern volatile std::sig_atomic_t ended;
// The terminal of tty_open went away, or a write to standard output failed for good.
extern volatile std::sig_atomic_t gone;
// Standard input reached its end or failed.
extern volatile std::sig_atomic_t input_over;
// Once input has ended, writes wait for the terminal until this time (now_ms) and not after.
extern volatile long long end_deadline;
// The descriptor for writes that must never wait (see tty_output.cpp); -1 when none.
extern int quiet_output;
// The signals as bytes: 'E' for the end, 'W' for a resize, 'C' for a continue; -1 before
// tty_catch_signals.
extern int signal_pipe[2];
// Readable once SIGINT, SIGTERM or SIGHUP came, and then for good; read by no one but the
// thread of tty_call_on_end. -1 before tty_catch_signals.
extern int end_pipe[2];

// How long the way out waits for a terminal that takes no output; long enough for one that
// is only busy, short enough not to be felt.
constexpr long long END_GRACE_MS = 200;

// The monotonic clock in milliseconds; safe in a signal handler.
long long now_ms();
// Opens standard output's terminal again, non-blocking, for quiet_output; -1 when it can't be.
int open_quiet_output();
// Where the terminal's parser stands after the bytes written so far (tty_sequences.cpp).
enum : int {
    SEQ_GROUND,     // plain text: a new sequence may start
    SEQ_ESCAPE,     // after Esc (and intermediate bytes)
    SEQ_CSI,        // inside a control sequence, before its final byte
    SEQ_STRING,     // inside a control string (DCS, APC, PM, SOS) until ST
    SEQ_STRING_ESC, // its Esc: ST's backslash may follow
    SEQ_OSC,        // inside an OSC string, which BEL ends too
    SEQ_OSC_ESC,
    SEQ_UNKNOWN, // the terminal's pending output was dropped: anything may be open
};
// The terminal's state after every byte any writer put out.
extern volatile std::sig_atomic_t terminal_state;
// Set by a writer that ended a sequence another one had open (a signal handler, cutting the
// program's picture short): the program skips the rest of that sequence.
extern volatile std::sig_atomic_t sequence_cut;
// Held by whoever is in a write() to the terminal, so that a handler on another thread
// never writes in the middle of the program's write.
extern std::atomic<int> output_owner;
// Ends whatever sequence is open, whatever it is: CAN cancels an escape or control sequence
// (and, in most terminals, a control string); ST ends a control string in the others. On
// plain text neither shows.
constexpr char SEQUENCE_BREAK[] = "\x18\x1b\\";
// The state after byte c, or after text, from state.
int sequence_step(int state, unsigned char c);
int sequence_run(int state, const char* text, std::size_t length);
// Takes output_owner: at once on the program's thread, or, for a handler, after the write()
// under way on another thread (200 ms at most; false then). give_output hands it back.
bool take_output(bool from_handler);
void give_output();
// Blocks the signals whose handlers write to the terminal, on this thread (old: the mask
// before), and puts the mask back.
void block_terminal_signals(sigset_t* old);
void unblock_terminal_signals(const sigset_t* old);

// Writes text for a signal handler or the way out, waiting for room in the terminal until
// deadline (now_ms() time) at most; false when bytes were left unwritten. A sequence left
// open by another writer is ended first (SEQUENCE_BREAK), and that writer told so
// (sequence_cut). Safe in a signal handler.
bool write_by(const char* text, std::size_t length, long long deadline);
// Writes the farewell bytes (tty_set_farewell) as tty_write does.
bool write_farewell();
// Writes the bytes that switch the screen (the farewell before them when with_farewell) by
// deadline, dropping the terminal's pending output to make room when they don't go in time.
// Safe in a signal handler.
void write_screen_switch(const char* text, std::size_t length, bool with_farewell,
                         long long deadline);
// The terminal as found (modes, then the screen left), and taken again after a stop; safe
// in a signal handler, never waiting long for the terminal.
void restore_now();
void resume_now();

} // namespace tty_internal
