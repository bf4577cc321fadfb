// The terminal the program runs in: raw mode and the alternate screen while a picture is
// shown, given back exactly as found on every way out (the viewer's own, SIGINT, SIGTERM,
// SIGHUP, a crash signal, Ctrl+Z), signals turned into bytes on a pipe that a poll() wakes
// on, and writes that carry every byte through partial writes and interrupted calls but
// never hold a way out on a terminal that stopped reading.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>

// Takes charge of standard input and output when both are terminals: saves their modes and
// installs the signal handlers. False (with the reason in *why) when they aren't or the
// modes can't be read. Safe to call again; it does the work once.
bool tty_open(std::string* why);
// Raw mode: no echo, no line editing, no CR/LF translation; Ctrl+C, Ctrl+Z and Ctrl+\ keep
// raising their signals. tty_cooked puts the saved modes back. Both do nothing before
// tty_open succeeded.
void tty_raw();
void tty_cooked();
// The alternate screen with a hidden cursor, in raw mode; tty_leave_screen writes the
// farewell bytes (see tty_set_farewell), leaves the alternate screen, shows the cursor and
// restores the modes; after the end of input, on a terminal that takes nothing, it drops the
// terminal's pending output to make room for those bytes. Calling either twice does nothing
// the second time.
void tty_enter_screen();
void tty_leave_screen();
// Bytes written first on the way out of the screen (images to delete, say), at most 1 KB;
// longer text is ignored. Kept where the signal handlers can reach them.
void tty_set_farewell(const std::string& bytes);
// Writes all of text to standard output, resuming partial writes and waiting out a full
// buffer. False, now and for every later call, once the terminal is gone (EIO, EPIPE or any
// other error). Once input has ended (tty_ended), it waits for a terminal that takes nothing
// a fifth of a second at most, counted from the signal, and then drops what is left: false.
bool tty_write(const char* text, std::size_t length);
inline bool tty_write(const std::string& text) {
    return tty_write(text.data(), text.size());
}
// Writes what the terminal takes of text at once and drops the rest: never waits. False when
// bytes were dropped or the terminal is gone. Async-signal-safe; for a way out that must not
// be held by a terminal that stopped reading.
bool tty_write_without_waiting(const char* text, std::size_t length);
// The signals of a crash (Ctrl+\ among them): their handlers give the terminal back and then
// end the program by tty_die_by.
constexpr int TTY_CRASH_SIGNALS[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,
                                     SIGABRT, SIGQUIT, SIGTRAP, SIGSYS};
// Ends the program by sig's default action (termination, a core dump). For a handler that
// runs with every signal blocked: sig is raised while blocked, then unblocked alone, so that
// nothing else runs in between. Async-signal-safe.
[[noreturn]] void tty_die_by(int sig);
// Stops the program as SIGTSTP's default action does, for a SIGTSTP handler that runs with
// every signal blocked (SIGCONT among them), and returns once it goes on; the handler stays.
// True when it was stopped and continued; false when the kernel dropped the stop, as it does
// in an orphaned process group (the program started as a session's own command: by tmux,
// ssh -t, script -c, docker run -it), where nobody could continue it. Async-signal-safe.
bool tty_stop_here();
// What the signals asked for since the last call, as TTY_* bits; drains the pipe.
constexpr int TTY_END = 1;       // SIGINT, SIGTERM or SIGHUP: input has ended for good
constexpr int TTY_RESIZED = 2;   // SIGWINCH
constexpr int TTY_CONTINUED = 4; // back from a stop: the screen must be drawn again
int tty_take_signals();
// True once SIGINT, SIGTERM or SIGHUP came, or the terminal went away.
bool tty_ended();
bool tty_gone();
// Waits until standard input has bytes, a signal came, or extra_fd (when not -1) is
// readable, at most timeout_ms (-1: without limit), without using the processor meanwhile.
// Returns a TTY_WAIT_* value.
constexpr int TTY_WAIT_INPUT = 1;
constexpr int TTY_WAIT_SIGNAL = 2;
constexpr int TTY_WAIT_EXTRA = 3;
constexpr int TTY_WAIT_TIMEOUT = 0;
int tty_wait(int timeout_ms, int extra_fd);
// Reads what standard input holds (at most size bytes, at least one once tty_wait said so).
// Returns the count; 0 at the end of input or when the terminal is gone (which then counts
// as gone), -1 when a signal interrupted the read.
long tty_read(unsigned char* buffer, std::size_t size);
// The terminal's size in cells and, when it tells, in pixels (0 when not).
struct TtySize {
    int columns = 0;
    int rows = 0;
    int width_px = 0;
    int height_px = 0;
};
TtySize tty_size();
