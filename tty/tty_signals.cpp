// The signals of every display that reads the terminal: SIGINT, SIGTERM and SIGHUP end input
// (the viewer leaves through its own shutdown), Ctrl+Z gives the terminal back while stopped,
// SIGCONT takes it again, a crash signal restores it and then takes its own action; each
// turned into a byte on a pipe that a poll() wakes on. The handlers only use
// async-signal-safe calls (tcsetattr, write, poll, fcntl, clock_gettime, sigaction,
// sigprocmask, raise) on data prepared before they can run.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "tty/tty.h"
#include "tty/tty_internal.h"

namespace tty_internal {

volatile std::sig_atomic_t ended = 0;
int signal_pipe[2] = {-1, -1};
int end_pipe[2] = {-1, -1};

} // namespace tty_internal

using namespace tty_internal;

namespace {

bool caught = false;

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
    if (end_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = write(end_pipe[1], &byte, 1);
    }
    errno = saved_errno;
}

void on_resize(int /*sig*/) {
    const int saved_errno = errno;
    notify('W');
    errno = saved_errno;
}

// Ctrl+Z: the terminal as found while stopped; SIGCONT brings it back. When nothing stopped
// (an orphaned process group) the terminal is taken again here, or the viewer would run on
// blind in cooked mode.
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

// A pipe whose ends are non-blocking and closed on exec; both -1 when it can't be made.
bool make_pipe(int (&fds)[2]) {
    if (pipe(fds) != 0) {
        fds[0] = fds[1] = -1;
        return false;
    }
    for (const int fd : fds) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

} // namespace

bool tty_catch_signals() {
    if (caught) {
        return signal_pipe[0] >= 0;
    }
    caught = true;
    if (!make_pipe(signal_pipe) || !make_pipe(end_pipe)) {
        return false;
    }
    quiet_output = open_quiet_output();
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
    return ended != 0 || input_over != 0 || (opened && gone != 0);
}

bool tty_gone() {
    return gone != 0;
}
