// The SDL2 backend's system side: starting SDL's video, the terminal the program was started
// from, and SIGINT/SIGTERM/SIGHUP, which end input instead of killing the program so that the
// viewer leaves through its own shutdown and the terminal is restored.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "screen/sdl/sdl_display.h"
#include "screen/sdl/sdl_internal.h"
#include "screen/term/tty.h"

namespace {

volatile std::sig_atomic_t interrupted = 0;
int interrupt_pipe[2] = {-1, -1};
bool handlers_installed = false;

// Wakes a blocked SDL_WaitEvent after a signal: the handler may not call SDL, so this thread
// waits on the pipe the handler writes to and pushes an SDL_QUIT event.
std::thread* waker = nullptr;
std::atomic<bool> stopping{false};

// Ends input: sets the flag, restores the terminal and makes the pipe readable. Leaves errno
// as the interrupted code had it.
void on_signal(int sig) {
    const int saved_errno = errno;
    interrupted = 1;
    // A second signal of the same kind ends the program at once, should anything not react.
    std::signal(sig, SIG_DFL);
    terminal_restore();
    if (interrupt_pipe[1] >= 0) {
        const char byte = 1;
        // The pipe is non-blocking; once it holds a byte, a failed write changes nothing.
        [[maybe_unused]] const ssize_t ignored = write(interrupt_pipe[1], &byte, 1);
    }
    errno = saved_errno;
}

// A crash signal (Ctrl+\ at a key wait on the terminal, say): the terminal's modes as found,
// then the signal's own action. It runs with every signal blocked, so that a second one can't
// end the program in the middle of the restore.
void on_crash(int sig) {
    terminal_restore();
    tty_die_by(sig);
}

// Ctrl+Z: a key read on the terminal gives the terminal back while stopped.
void on_stop(int /*sig*/) {
    const int saved_errno = errno;
    terminal_stop();
    errno = saved_errno;
}

// The waker's body: waits until the pipe turns readable, then, unless the program is exiting,
// queues SDL_QUIT so that a blocked SDL_WaitEvent returns.
void wake_on_interrupt() {
    pollfd fd{interrupt_pipe[0], POLLIN, 0};
    while (poll(&fd, 1, -1) < 0 && errno == EINTR) {
    }
    if (!stopping.load()) {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

// At exit: stops the waker and puts the terminal back.
//
// SDL is not shut down: the process ends right after, which closes the display connections
// and frees all, and SDL_Quit would only risk a wrong exit status. SDL wakes its blocking
// event wait by sending the window a message over a second X connection; the X server may
// take the last such message (from the key that ended the viewer) after SDL_Quit destroyed
// the window, and SDL_Quit then waits for that connection's answers, gets BadWindow, and
// Xlib's default handler prints it and exits with status 1. Nothing SDL_Quit would undo
// outlives the process: the window is a desktop full-screen one at most (no video mode is
// changed) and the server drops the rest of a client's state when it disconnects.
void shut_down() {
    if (waker != nullptr) {
        stopping.store(true);
        const char byte = 0;
        [[maybe_unused]] const ssize_t ignored = write(interrupt_pipe[1], &byte, 1);
        waker->join();
        delete waker;
        waker = nullptr;
    }
    terminal_restore();
}

// Installs handler for sig unless sig was ignored when the program started; the handler runs
// with every signal blocked.
void catch_signal(int sig, void (*handler)(int), int flags) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(sig, &action, nullptr);
}

// True for the drivers SDL falls back to without a display, which draw nowhere: a window
// there would leave the user waiting in front of nothing. They count only when asked for by
// name in SDL_VIDEODRIVER.
bool draws_nowhere(const char* driver) {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    return (chosen == nullptr || *chosen == '\0') &&
           (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Starts SDL's video and returns the driver's name, or null when SDL_Init failed. When a
// display is named (DISPLAY or WAYLAND_DISPLAY) but SDL could only fall back to a driver that
// draws nowhere, it tries again twice, 150 ms apart: a display server that
// is just starting, or busy, can refuse a connection for a moment.
const char* start_video() {
    const bool display_named =
        std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    constexpr int ATTEMPTS = 3;
    for (int attempt = 1;; ++attempt) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            return nullptr;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver == nullptr || !display_named || !draws_nowhere(driver) || attempt == ATTEMPTS) {
            return driver != nullptr ? driver : "";
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Delay(150);
    }
}

} // namespace

void sdl_install_interrupt() {
    if (handlers_installed) {
        return;
    }
    handlers_installed = true;
    if (pipe(interrupt_pipe) != 0) {
        interrupt_pipe[0] = interrupt_pipe[1] = -1;
    } else {
        for (const int fd : interrupt_pipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    // No SA_RESTART: a blocked read returns and sees the flag.
    catch_signal(SIGINT, on_signal, 0);
    catch_signal(SIGTERM, on_signal, 0);
    // A hang-up (the terminal or the session that started the viewer gone) ends the run as
    // Esc does too, rather than killing the program with the window open.
    catch_signal(SIGHUP, on_signal, 0);
    catch_signal(SIGTSTP, on_stop, SA_RESTART);
    for (const int sig : TTY_CRASH_SIGNALS) {
        catch_signal(sig, on_crash, SA_RESETHAND);
    }
}

bool sdl_interrupted() {
    return interrupted != 0;
}

int sdl_interrupt_fd() {
    return interrupt_pipe[0];
}

// Starts SDL's video once. True when it runs and has at least one display; otherwise false
// with the reason in *why (at the first call).
bool sdl_start(std::string* why) {
    static bool started = false;
    static bool usable = false;
    if (started) {
        return usable;
    }
    started = true;
    // The viewer handles SIGINT, SIGTERM and SIGHUP itself (above); SDL must not replace them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::atexit(shut_down);
    const char* driver = start_video();
    if (driver == nullptr) {
        *why = std::string("SDL: ") + SDL_GetError();
        return false;
    }
    if (draws_nowhere(driver)) {
        *why = std::string("SDL: no display to open a window on (only the ") + driver +
               " video driver started; is DISPLAY set?)";
        return false;
    }
    const int displays = SDL_GetNumVideoDisplays();
    if (displays <= 0) {
        *why = std::string("SDL: no video display found") +
               (displays < 0 ? std::string(" (") + SDL_GetError() + ")" : "");
        return false;
    }
    sdl_install_interrupt();
    if (interrupt_pipe[0] >= 0) {
        // The waker is started with the signals blocked, so that they reach the main thread
        // and interrupt its reads.
        sigset_t block;
        sigset_t previous;
        sigemptyset(&block);
        sigaddset(&block, SIGINT);
        sigaddset(&block, SIGTERM);
        sigaddset(&block, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &block, &previous);
        waker = new std::thread(wake_on_interrupt);
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    usable = true;
    return true;
}

// Writes all of text to file descriptor 1, unbuffered, retrying after signals and partial
// writes; gives up silently on any other error (there is nowhere left to report it). Once
// SIGINT or SIGTERM came, it writes only what the terminal takes without waiting, so that a
// terminal that stopped reading can't hold the way out.
void sdl_terminal_write(const char* text, std::size_t length) {
    while (length > 0) {
        if (interrupted != 0) {
            tty_write_without_waiting(text, length);
            return;
        }
        const ssize_t written = write(STDOUT_FILENO, text, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}
