// The terminal's modes, its screen, its signals and its writes. The signal handlers only use
// async-signal-safe calls (tcsetattr, tcflush, write, poll, fcntl, clock_gettime, sigaction,
// sigprocmask, raise) on data prepared before they can run, and never wait for the terminal
// for more than a fraction of a second.
#include "screen/term/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

namespace {

termios saved_modes{};
termios raw_modes{};
bool opened = false;
volatile std::sig_atomic_t raw_active = 0;
volatile std::sig_atomic_t screen_active = 0;
volatile std::sig_atomic_t ended = 0;
volatile std::sig_atomic_t gone = 0;
int signal_pipe[2] = {-1, -1};
// The terminal opened a second time, non-blocking, for the writes that must never wait (the
// signal handlers', and every write once input has ended): a file description of its own, so
// that O_NONBLOCK there changes nothing for the shell that shares standard output. -1 when
// it could not be opened.
int quiet_output = -1;
// Once input has ended, writes wait for the terminal until this time (CLOCK_MONOTONIC, in
// ms) and not after: a terminal that stopped reading can't hold the viewer's way out.
volatile long long end_deadline = 0;

constexpr char ENTER_SCREEN[] = "\x1b[?1049h\x1b[?25l";
constexpr char LEAVE_SCREEN[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr std::size_t FAREWELL_MAX = 1024;
char farewell[FAREWELL_MAX];
volatile std::size_t farewell_length = 0;
// How long the way out waits for a terminal that takes no output; long enough for one that
// is only busy, short enough not to be felt.
constexpr long long END_GRACE_MS = 200;
// How long a signal handler waits for the terminal to take the bytes that leave or enter the
// screen before it drops the terminal's pending output to make room for them.
constexpr long long HANDLER_GRACE_MS = 100;

// The monotonic clock in milliseconds; safe in a signal handler.
long long now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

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

// Writes text, waiting for room in the terminal until deadline (now_ms() time) at most.
// False when bytes were left unwritten: the deadline passed, or the terminal is gone (which
// then counts as gone). Safe in a signal handler.
bool write_by(const char* text, std::size_t length, long long deadline) {
    while (length > 0 && gone == 0) {
        const ssize_t n = write_without_waiting(text, length);
        if (n > 0) {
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

// Writes the bytes that switch the screen (text, the farewell before it when with_farewell),
// giving the terminal until deadline to take them. When it didn't, its pending output (the
// rest of a picture nobody will see) is dropped to make room and they go once more, without
// waiting; what does not fit even then is lost, since nothing may hold a way out. Safe in a
// signal handler.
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
    put(0);
}

// Puts the terminal back as found; safe in a signal handler, and never waits for the
// terminal longer than HANDLER_GRACE_MS. The modes go first, so that even a terminal that no
// longer takes bytes gets them; TCSANOW, since raw mode changes no output setting and a
// drain would wait on a terminal that stopped reading.
void restore_now() {
    if (raw_active != 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
    }
    if (screen_active != 0 && gone == 0) {
        write_screen_switch(LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1, true,
                            now_ms() + HANDLER_GRACE_MS);
    }
}

// Takes the terminal again after a stop (or a Ctrl+Z that stopped nothing); safe in a
// signal handler, waiting no longer than restore_now.
void resume_now() {
    if (screen_active != 0 && gone == 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &raw_modes);
        write_screen_switch(ENTER_SCREEN, sizeof ENTER_SCREEN - 1, false,
                            now_ms() + HANDLER_GRACE_MS);
    } else if (raw_active != 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &raw_modes);
    }
}

void notify(char what) {
    if (signal_pipe[1] >= 0) {
        // The pipe is non-blocking: when it is full, a wake-up is pending already.
        [[maybe_unused]] const ssize_t ignored = write(signal_pipe[1], &what, 1);
    }
}

// Every handler runs with all signals blocked, so that no second signal cuts a restore of
// the terminal short (a crash signal's default action, say, in the middle of tcsetattr).
void set_handler(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(sig, &action, nullptr);
}

// SIGINT, SIGTERM, SIGHUP: input ends and the viewer leaves through its own shutdown (after
// a hang-up its writes fail at once, and then stop; with a terminal that stopped reading
// they give up after END_GRACE_MS). The same signal again, should the viewer not react,
// restores the terminal and ends the program.
void on_end(int sig) {
    const int saved_errno = errno;
    if (ended != 0) {
        restore_now();
        tty_die_by(sig);
    }
    end_deadline = now_ms() + END_GRACE_MS;
    ended = 1;
    notify('E');
    errno = saved_errno;
}

void on_resize(int /*sig*/) {
    const int saved_errno = errno;
    notify('W');
    errno = saved_errno;
}

// Ctrl+Z: the terminal as found while stopped; SIGCONT brings the screen back. When nothing
// stopped (an orphaned process group) the terminal is taken again here, or the viewer would
// run on blind in cooked mode.
void on_stop(int /*sig*/) {
    const int saved_errno = errno;
    restore_now();
    if (!tty_stop_here()) {
        resume_now();
        notify('C');
    }
    errno = saved_errno;
}

void on_continue(int /*sig*/) {
    const int saved_errno = errno;
    resume_now();
    notify('C');
    errno = saved_errno;
}

// A crash: the terminal as found, then the signal's own action (a core dump, say). Every
// signal stays blocked until the restore is done, so that a second one (two Ctrl+\ in a row)
// can't end the program halfway through it.
void on_crash(int sig) {
    restore_now();
    tty_die_by(sig);
}

// Installs handler for sig unless sig was ignored when the program started.
void catch_signal(int sig, void (*handler)(int), int flags) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
        return;
    }
    set_handler(sig, handler, flags);
}

bool make_pipe() {
    if (pipe(signal_pipe) != 0) {
        signal_pipe[0] = signal_pipe[1] = -1;
        return false;
    }
    for (const int fd : signal_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

// Opens standard output's terminal again, non-blocking; -1 when it can't be (another user's
// terminal after su, say: the writes then make standard output non-blocking call by call).
int open_quiet_output() {
    constexpr int FLAGS = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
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

} // namespace

bool tty_open(std::string* why) {
    if (opened) {
        return true;
    }
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        *why = "standard input and output are not both a terminal";
        return false;
    }
    if (tcgetattr(STDIN_FILENO, &saved_modes) != 0) {
        *why = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
        return false;
    }
    if (!make_pipe()) {
        *why = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    quiet_output = open_quiet_output();
    raw_modes = saved_modes;
    raw_modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    raw_modes.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
    raw_modes.c_cc[VMIN] = 1;
    raw_modes.c_cc[VTIME] = 0;
    opened = true;
    // No SA_RESTART: a blocked call returns and the loop looks at the pipe.
    catch_signal(SIGINT, on_end, 0);
    catch_signal(SIGTERM, on_end, 0);
    catch_signal(SIGHUP, on_end, 0);
    catch_signal(SIGWINCH, on_resize, SA_RESTART);
    catch_signal(SIGTSTP, on_stop, 0);
    catch_signal(SIGCONT, on_continue, SA_RESTART);
    for (const int sig : TTY_CRASH_SIGNALS) {
        catch_signal(sig, on_crash, SA_RESETHAND);
    }
    // A terminal that went away shows as EPIPE or EIO from write, not as a killing signal.
    set_handler(SIGPIPE, SIG_IGN, 0);
    return true;
}

void tty_raw() {
    if (!opened || raw_active != 0) {
        return;
    }
    raw_active = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw_modes) != 0) {
        raw_active = 0;
    }
}

void tty_cooked() {
    if (raw_active == 0) {
        return;
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
    raw_active = 0;
}

void tty_enter_screen() {
    if (!opened || screen_active != 0) {
        return;
    }
    tty_raw();
    screen_active = 1;
    tty_write(ENTER_SCREEN, sizeof ENTER_SCREEN - 1);
}

void tty_leave_screen() {
    if (screen_active == 0) {
        return;
    }
    // A write that gave up (input ended and the terminal takes nothing) leaves the screen by
    // the way the signal handlers do.
    if (gone == 0 && !(tty_write(farewell, farewell_length) &&
                       tty_write(LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1))) {
        write_screen_switch(LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1, true, 0);
    }
    screen_active = 0;
    tty_cooked();
}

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
    while (length > 0 && gone == 0) {
        if (ended != 0) {
            return write_by(text, length, end_deadline);
        }
        const ssize_t n = write(STDOUT_FILENO, text, length);
        if (n > 0) {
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

bool tty_write_without_waiting(const char* text, std::size_t length) {
    return write_by(text, length, 0);
}

bool tty_stop_here() {
    struct sigaction handler {};
    sigaction(SIGTSTP, nullptr, &handler);
    set_handler(SIGTSTP, SIG_DFL, 0);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP); // stops here until SIGCONT, unless the kernel drops the stop
    sigprocmask(SIG_BLOCK, &tstp, nullptr);
    sigaction(SIGTSTP, &handler, nullptr);
    // SIGCONT, blocked, stays pending once it has ended a stop.
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    return sigismember(&pending, SIGCONT) == 1;
}

void tty_die_by(int sig) {
    set_handler(sig, SIG_DFL, 0);
    raise(sig);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + sig); // only should the default action let the program go on
}

int tty_take_signals() {
    int what = 0;
    char bytes[64];
    for (;;) {
        const ssize_t n = signal_pipe[0] >= 0 ? read(signal_pipe[0], bytes, sizeof bytes) : -1;
        if (n <= 0) {
            break;
        }
        for (ssize_t i = 0; i < n; ++i) {
            what |= bytes[i] == 'E' ? TTY_END : bytes[i] == 'W' ? TTY_RESIZED : TTY_CONTINUED;
        }
    }
    if (ended != 0) {
        what |= TTY_END;
    }
    return what;
}

bool tty_ended() {
    return ended != 0 || gone != 0;
}

bool tty_gone() {
    return gone != 0;
}

int tty_wait(int timeout_ms, int extra_fd) {
    pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}, {extra_fd, POLLIN, 0}};
    const int ready = poll(fds, 3, timeout_ms);
    if (ready < 0) {
        return TTY_WAIT_SIGNAL; // interrupted: the pipe tells by what
    }
    if (ready == 0) {
        return TTY_WAIT_TIMEOUT;
    }
    if (fds[1].revents != 0) {
        return TTY_WAIT_SIGNAL;
    }
    if (fds[0].revents != 0) {
        return TTY_WAIT_INPUT;
    }
    return TTY_WAIT_EXTRA;
}

long tty_read(unsigned char* buffer, std::size_t size) {
    const ssize_t n = read(STDIN_FILENO, buffer, size);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        return -1;
    }
    if (n <= 0) {
        gone = 1;
        return 0;
    }
    return n;
}

TtySize tty_size() {
    TtySize size;
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) {
        size.columns = ws.ws_col;
        size.rows = ws.ws_row;
        size.width_px = ws.ws_xpixel;
        size.height_px = ws.ws_ypixel;
    }
    return size;
}
