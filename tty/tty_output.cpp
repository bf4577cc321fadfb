// The writes to the terminal: every byte carried through partial writes and interrupted
// calls, but a terminal that stopped reading never holds a way out; and no writer's bytes
// inside another's sequence: the program's writes hold off the handlers that write (Ctrl+Z,
// fg, a second SIGINT, a crash) for the length of each write() only, which never waits, and
// a handler that finds a sequence open ends it first, the program then dropping the rest of
// it. Each call here that a signal handler makes uses only async-signal-safe calls (write,
// poll, fcntl, tcflush, clock_gettime, pthread_sigmask).
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "tty/tty.h"
#include "tty/tty_internal.h"

namespace tty_internal {

volatile std::sig_atomic_t gone = 0;
int quiet_output = -1;
volatile long long end_deadline = 0;

} // namespace tty_internal

using namespace tty_internal;

namespace {

constexpr std::size_t FAREWELL_MAX = 1024;
char farewell[FAREWELL_MAX];
volatile std::size_t farewell_length = 0;

// Where writes that must not wait go.
int output_fd() {
    return quiet_output >= 0 ? quiet_output : STDOUT_FILENO;
}

// One write() that never waits: through the non-blocking descriptor, or, without one, with
// standard output non-blocking for the call only. Safe in a signal handler.
ssize_t write_without_waiting(const char* text, std::size_t length) {
    if (quiet_output >= 0) {
        return write(quiet_output, text, length);
    }
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0) {
        return -1;
    }
    const bool toggled = (flags & O_NONBLOCK) == 0;
    if (toggled) {
        fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    }
    const ssize_t n = write(STDOUT_FILENO, text, length);
    const int saved_errno = errno;
    if (toggled) {
        fcntl(STDOUT_FILENO, F_SETFL, flags);
    }
    errno = saved_errno;
    return n;
}

// Writes text, waiting for room until deadline at most; the terminal's state follows every
// byte that went out. False when bytes were left unwritten.
bool put_by(const char* text, std::size_t length, long long deadline) {
    while (length > 0 && gone == 0) {
        const ssize_t n = write_without_waiting(text, length);
        if (n > 0) {
            terminal_state = sequence_run(terminal_state, text, static_cast<std::size_t>(n));
            text += n;
            length -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const long long left = deadline - now_ms();
            if (left <= 0) {
                return false;
            }
            pollfd out{output_fd(), POLLOUT, 0};
            poll(&out, 1, static_cast<int>(std::min(left, 1000LL)));
            continue;
        }
        gone = 1;
    }
    return length == 0;
}

// The program's own stream of bytes: where its parser would stand had it all gone out (the
// rest of a sequence cut short is dropped while skipping). The program's thread only.
int program_state = SEQ_GROUND;
bool skipping = false;

// Drops what is left of the program's sequence that a handler ended, from text on; when text
// ends inside it, the next call goes on dropping.
void skip_cut_sequence(const char*& text, std::size_t& length) {
    if (sequence_cut != 0) {
        sequence_cut = 0;
        skipping = program_state != SEQ_GROUND;
    }
    while (skipping && length > 0) {
        program_state = sequence_step(program_state, static_cast<unsigned char>(*text));
        ++text;
        --length;
        skipping = program_state != SEQ_GROUND;
    }
}

// One write() of the program's, with the terminal's handlers held off and the output held:
// the sequence the terminal is in, should another writer have left it open, is ended first
// (as the bytes of this call); then text. Returns what write() did for text (0 with
// *broke set when the call went to the break), errno kept.
ssize_t program_write(const char*& text, std::size_t& length, bool* broke) {
    sigset_t old;
    block_terminal_signals(&old);
    take_output(false);
    skip_cut_sequence(text, length);
    ssize_t n = 0;
    *broke = false;
    if (length > 0) {
        *broke = terminal_state != program_state;
        const char* from = *broke ? SEQUENCE_BREAK : text;
        n = write_without_waiting(from, *broke ? sizeof SEQUENCE_BREAK - 1 : length);
        if (n > 0) {
            terminal_state = sequence_run(terminal_state, from, static_cast<std::size_t>(n));
            if (!*broke) {
                program_state = sequence_run(program_state, text, static_cast<std::size_t>(n));
                text += n;
                length -= static_cast<std::size_t>(n);
            }
        }
    }
    const int saved_errno = errno;
    give_output();
    unblock_terminal_signals(&old);
    errno = saved_errno;
    return n;
}

// The program gives up on the rest of its bytes: its sequence, if one was open, ends there
// for it, and the next writer ends it for the terminal.
void program_gives_up() {
    program_state = SEQ_GROUND;
    skipping = false;
}

// tty_write without a terminal of its own to write to without waiting (standard output a
// pipe or a file, or a terminal that could not be opened again): plain blocking writes.
bool blocking_write(const char* text, std::size_t length) {
    while (length > 0 && gone == 0) {
        if (ended != 0) {
            return write_by(text, length, end_deadline);
        }
        const ssize_t n = write(STDOUT_FILENO, text, length);
        if (n > 0) {
            terminal_state = sequence_run(terminal_state, text, static_cast<std::size_t>(n));
            program_state = sequence_run(program_state, text, static_cast<std::size_t>(n));
            text += n;
            length -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue; // a signal: the loop looks at whether input ended
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Output set non-blocking by someone else: wait until the terminal takes more.
            pollfd out{STDOUT_FILENO, POLLOUT, 0};
            poll(&out, 1, -1);
            continue;
        }
        gone = 1; // EIO, EPIPE or worse: the terminal is no more
    }
    return gone == 0;
}

} // namespace

namespace tty_internal {

long long now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A terminal that is not standard output's (a pipe, a file, another user's terminal after
// su) gives -1: the writes then make standard output non-blocking call by call.
int open_quiet_output() {
    constexpr int FLAGS = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    if (isatty(STDOUT_FILENO) == 0) {
        return -1;
    }
    const char* name = ttyname(STDOUT_FILENO);
    int fd = name != nullptr ? open(name, FLAGS) : -1;
    if (fd < 0) {
        fd = open("/proc/self/fd/1", FLAGS); // a terminal not under /dev here (a container's)
    }
    if (fd >= 0 && isatty(fd) == 0) {
        close(fd);
        fd = -1;
    }
    return fd;
}

// A terminal that is gone (EIO, EPIPE or any other error) counts as gone from then on.
bool write_by(const char* text, std::size_t length, long long deadline) {
    const bool held = take_output(true);
    bool done = true;
    if (terminal_state != SEQ_GROUND && gone == 0) {
        sequence_cut = 1; // the program drops the rest of what this ends
        done = put_by(SEQUENCE_BREAK, sizeof SEQUENCE_BREAK - 1, deadline);
    }
    done = done && put_by(text, length, deadline);
    if (held) {
        give_output();
    }
    return done;
}

// When the terminal didn't take the bytes by deadline, its pending output (the rest of a
// picture nobody will see) is dropped to make room and they go once more, without waiting;
// what does not fit even then is lost, since nothing may hold a way out.
void write_screen_switch(const char* text, std::size_t length, bool with_farewell,
                         long long deadline) {
    const auto put = [&](long long by) {
        return (!with_farewell || write_by(farewell, farewell_length, by)) &&
               write_by(text, length, by);
    };
    if (put(deadline) || gone != 0) {
        return;
    }
    tcflush(STDOUT_FILENO, TCOFLUSH);
    terminal_state = SEQ_UNKNOWN; // the flush may have cut a sequence anywhere
    put(0);
}

bool write_farewell() {
    return tty_write(farewell, farewell_length);
}

} // namespace tty_internal

void tty_set_farewell(const std::string& bytes) {
    if (bytes.size() > FAREWELL_MAX) {
        return;
    }
    // Empty first, so that a handler running meanwhile writes nothing half made.
    farewell_length = 0;
    std::copy(bytes.begin(), bytes.end(), farewell);
    farewell_length = bytes.size();
}

bool tty_write(const char* text, std::size_t length) {
    if (quiet_output < 0) {
        return blocking_write(text, length);
    }
    while (length > 0 && gone == 0) {
        bool broke = false;
        const ssize_t n = program_write(text, length, &broke);
        if (n > 0 || (n == 0 && !broke) || (n < 0 && errno == EINTR)) {
            continue; // on, or a signal: the loop looks at whether input ended
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Once input has ended, the terminal is waited for until end_deadline only.
            const long long left = ended != 0 ? end_deadline - now_ms() : -1;
            if (ended != 0 && left <= 0) {
                program_gives_up();
                return false;
            }
            pollfd out{quiet_output, POLLOUT, 0};
            poll(&out, 1, ended != 0 ? static_cast<int>(std::min(left, 1000LL)) : -1);
            continue;
        }
        if (n == 0) {
            continue; // the break went out in part
        }
        gone = 1; // EIO, EPIPE or worse: the terminal is no more
    }
    if (gone != 0) {
        program_gives_up();
    }
    return gone == 0;
}

bool tty_write_without_waiting(const char* text, std::size_t length) {
    return write_by(text, length, 0);
}
