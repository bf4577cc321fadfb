// What the terminal layer's files (tty.cpp, tty_output.cpp, tty_signals.cpp, tty_keys.cpp)
// share among themselves: the saved and raw modes, the state the signal handlers read, and
// the calls they make. Private to them; nothing else includes this.
#pragma once

#include <termios.h>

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
// Writes text, waiting for room in the terminal until deadline (now_ms() time) at most; false
// when bytes were left unwritten. Safe in a signal handler.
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
