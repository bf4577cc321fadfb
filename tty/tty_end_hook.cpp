// The end of input told to a wait that can't poll the signal pipe: a thread that sleeps
// until the end pipe turns readable and then calls the display's hook (a window's, which
// queues a quit event for its blocked event wait). The signal handler can't call the hook
// itself, since nothing a display would do there is async-signal-safe.
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "tty/tty.h"
#include "tty/tty_internal.h"

namespace {

std::thread waiter;
std::atomic<bool> exiting{false};

// The thread's body: waits until the end pipe turns readable (a signal, or the exit below),
// then calls hook unless the program is exiting.
void wait_for_end(void (*hook)()) {
    pollfd end{tty_internal::end_pipe[0], POLLIN, 0};
    while (poll(&end, 1, -1) < 0 && errno == EINTR) {
    }
    if (!exiting.load()) {
        hook();
    }
}

// At exit: wakes the thread through the end pipe and waits for it, so that no hook runs
// while the program is being taken down.
void stop_waiting() {
    exiting.store(true);
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(tty_internal::end_pipe[1], &byte, 1);
    waiter.join();
}

} // namespace

void tty_call_on_end(void (*hook)()) {
    if (hook == nullptr || waiter.joinable() || tty_internal::end_pipe[0] < 0) {
        return;
    }
    // Started with every signal blocked, so that they reach the other threads and interrupt
    // their waits; the thread keeps the mask.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    waiter = std::thread(wait_for_end, hook);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    std::atexit(stop_waiting);
}
