// The terminal's modes, its screen, its signals and its writes. The signal handlers only use
// async-signal-safe calls (tcsetattr, write, sigaction, sigprocmask, raise) on data prepared
// before they can run.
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

namespace {

termios saved_modes{};
termios raw_modes{};
bool opened = false;
volatile std::sig_atomic_t raw_active = 0;
volatile std::sig_atomic_t screen_active = 0;
volatile std::sig_atomic_t ended = 0;
volatile std::sig_atomic_t gone = 0;
int signal_pipe[2] = {-1, -1};

constexpr char ENTER_SCREEN[] = "\x1b[?1049h\x1b[?25l";
constexpr char LEAVE_SCREEN[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr std::size_t FAREWELL_MAX = 1024;
char farewell[FAREWELL_MAX];
volatile std::size_t farewell_length = 0;

// write() until done or failed; safe in a signal handler.
void write_fully(const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t n = write(STDOUT_FILENO, text, length);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

// Puts the terminal back as found; safe in a signal handler. The modes go first, so that
// even a terminal that no longer takes bytes gets them.
void restore_now() {
    if (raw_active != 0) {
        tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_modes);
    }
    if (screen_active != 0 && gone == 0) {
        write_fully(farewell, farewell_length);
        write_fully(LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1);
    }
}

// Enters the screen again after a stop; safe in a signal handler.
void resume_now() {
    if (screen_active != 0 && gone == 0) {
        tcsetattr(STDIN_FILENO, TCSADRAIN, &raw_modes);
        write_fully(ENTER_SCREEN, sizeof ENTER_SCREEN - 1);
    } else if (raw_active != 0) {
        tcsetattr(STDIN_FILENO, TCSADRAIN, &raw_modes);
    }
}

void notify(char what) {
    if (signal_pipe[1] >= 0) {
        // The pipe is non-blocking: when it is full, a wake-up is pending already.
        [[maybe_unused]] const ssize_t ignored = write(signal_pipe[1], &what, 1);
    }
}

void set_handler(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(sig, &action, nullptr);
}

// SIGINT, SIGTERM, SIGHUP: input ends and the viewer leaves through its own shutdown (after
// a hang-up its writes fail at once, and then stop). The same signal again, should the
// viewer not react, restores the terminal and ends the program.
void on_end(int sig) {
    const int saved_errno = errno;
    if (ended != 0) {
        restore_now();
        set_handler(sig, SIG_DFL, 0);
        raise(sig);
    }
    ended = 1;
    notify('E');
    errno = saved_errno;
}

void on_resize(int /*sig*/) {
    const int saved_errno = errno;
    notify('W');
    errno = saved_errno;
}

// Ctrl+Z: the terminal as found while stopped; SIGCONT brings the screen back.
void on_stop(int /*sig*/) {
    const int saved_errno = errno;
    restore_now();
    set_handler(SIGTSTP, SIG_DFL, 0);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP); // stops here until SIGCONT
    set_handler(SIGTSTP, on_stop, 0);
    errno = saved_errno;
}

void on_continue(int /*sig*/) {
    const int saved_errno = errno;
    resume_now();
    notify('C');
    errno = saved_errno;
}

// A crash: the terminal as found, then the signal's own action (a core dump, say). The
// handler was reset on entry (SA_RESETHAND) and the signal is not blocked (SA_NODEFER).
void on_crash(int sig) {
    restore_now();
    raise(sig);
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
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS}) {
        catch_signal(sig, on_crash, SA_RESETHAND | SA_NODEFER);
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
    if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw_modes) != 0) {
        raw_active = 0;
    }
}

void tty_cooked() {
    if (raw_active == 0) {
        return;
    }
    tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_modes);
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
    if (gone == 0) {
        tty_write(farewell, farewell_length);
        tty_write(LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1);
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
        const ssize_t n = write(STDOUT_FILENO, text, length);
        if (n > 0) {
            text += n;
            length -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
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
