// first_frame: starts a program and ends it as soon as its first window is shown, for
// timing the start-up from outside (hyperfine runs it): it connects to the X display first,
// watches the root window for a window being mapped, starts the program, and on the first
// map sends the program SIGTERM (the viewer takes that as the end of input, like a closed
// window, and quits at once) and waits for it. Prints the milliseconds from the start of the
// program to the map on stderr. The viewer shows its window and presents its first (black)
// picture a few milliseconds apart (the window display's open), so the map marks the first
// presented frame; the whole run also counts the shutdown.
//
//   first_frame PROGRAM [ARGUMENTS...]
//
// Exit status: 0 when the program ended by itself with 0 or by the SIGTERM, its own status
// otherwise, 2 when it could not be started, 3 when no window was shown within 10 seconds
// (the program is then killed).
#include <X11/Xlib.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_frame PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "first_frame: no X display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        return 2;
    }
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    bool mapped = false;
    pollfd watch{ConnectionNumber(display), POLLIN, 0};
    while (!mapped) {
        while (!mapped && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            mapped = event.type == MapNotify;
        }
        if (mapped) {
            break;
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited > std::chrono::seconds(10)) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            std::fprintf(stderr, "first_frame: no window within 10 s\n");
            return 3;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "first_frame: the program ended before showing a window\n");
            return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
        }
        poll(&watch, 1, 5);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "first_frame: window shown after %.1f ms\n", ms);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    XCloseDisplay(display);
    if (WIFSIGNALED(status)) {
        return WTERMSIG(status) == SIGTERM ? 0 : 1;
    }
    return WEXITSTATUS(status);
}
