// The terminal the program runs in, for every display that reads it (the terminal display,
// and the window display's text mode and signals): raw mode while keys are read, the
// alternate screen while a picture is shown, both given back exactly as found on every way
// out (the viewer's own, SIGINT, SIGTERM, SIGHUP, a crash signal, Ctrl+Z), signals turned
// into bytes on a pipe that a poll() wakes on, and writes that carry every byte through
// partial writes and interrupted calls but never hold a way out on a terminal that stopped
// reading. The keys are in tty_keys.h. Only this layer knows termios and the signals.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>

// Installs the signal handlers (each signal not ignored when the program started) and the
// pipe they write to, once, whether or not standard input and output are terminals: for a
// display that reads the terminal only at times (the window's text mode). SIGPIPE is
// ignored from then on. False when the pipe could not be made; no handler is installed then.
bool tty_catch_signals();
// Takes charge of standard input and output when both are terminals: saves their modes and
// installs the signal handlers. False (with the reason in *why) when they aren't or the
// modes can't be read. Safe to call again; it does the work once.
bool tty_open(std::string* why);
// Raw mode: no echo, no line editing, no CR/LF translation; Ctrl+C, Ctrl+Z and Ctrl+\ keep
// raising their signals. tty_cooked puts the modes back as they were when first saved (by
// tty_open, else by the first tty_raw). Both do nothing while standard input is no terminal.
void tty_raw();
void tty_cooked();
// The alternate screen with a hidden cursor, in raw mode, after tty_open; tty_leave_screen writes
// the farewell bytes (see tty_set_farewell), leaves the alternate screen, shows the cursor and
// restores the modes; after the end of input, on a terminal that takes nothing, it drops the
// terminal's pending output to make room for those bytes. Calling either twice does nothing
// the second time.
void tty_enter_screen();
void tty_leave_screen();
// Bytes written first on the way out of the screen (images to delete, say), at most 1 KB;
// longer text is ignored. Kept where the signal handlers can reach them.
void tty_set_farewell(const std::string& bytes);
// Writes all of text to standard output, resuming partial writes and waiting out a full
// buffer. False, now and for every later call, once standard output is gone (EIO, EPIPE or
// any other error). Once SIGINT, SIGTERM or SIGHUP came, it waits for a terminal that takes
// nothing a fifth of a second at most, counted from the signal, and then drops what is left:
// false. The bytes the signal handlers write on the way out or back (Ctrl+Z, fg, a crash)
// never land inside one of its escape sequences: a sequence under way is ended first and
// its rest dropped, and the screen is drawn anew after fg anyway.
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
// Calls hook once SIGINT, SIGTERM or SIGHUP came, on a thread of its own that runs with every
// signal blocked (they go on reaching the others): for a display whose wait can't poll the
// signal pipe, as SDL_WaitEvent can't. The hook runs outside any signal handler. At exit the
// thread is ended without calling it. The first hook given is the one; later calls, and
// calls before tty_catch_signals succeeded, do nothing.
void tty_call_on_end(void (*hook)());
// What the signals asked for since the last call, as TTY_* bits; drains the pipe.
constexpr int TTY_END = 1;       // SIGINT, SIGTERM or SIGHUP: input has ended for good
constexpr int TTY_RESIZED = 2;   // SIGWINCH
constexpr int TTY_CONTINUED = 4; // back from a stop: the screen must be drawn again
int tty_take_signals();
// True once SIGINT, SIGTERM or SIGHUP came, standard input ended or failed, or the terminal
// of tty_open went away: input has ended for good.
bool tty_ended();
// True once a write to standard output failed for good (EIO, EPIPE...) or the terminal of
// tty_open went away.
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
// Returns the count; 0 at the end of input or on an error, after which input has ended (and
// the terminal of tty_open counts as gone); -1 when a signal interrupted the read.
long tty_read(unsigned char* buffer, std::size_t size);
// The terminal's size in cells and, when it tells, in pixels (0 when not).
struct TtySize {
    int columns = 0;
    int rows = 0;
    int width_px = 0;
    int height_px = 0;
};
TtySize tty_size();
