// Writes to the terminal carry every byte: partial writes resumed, a full non-blocking
// output waited out, signals in the middle of a write handled; a reader that goes away ends
// the writing without killing the program. Each case runs in a child process whose standard
// output is a pipe read slowly by the test.
#include <fcntl.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tty/tty.h"

namespace {

constexpr std::size_t TOTAL = 1 << 20;

std::string pattern() {
    std::string text(TOTAL, '\0');
    for (std::size_t i = 0; i < TOTAL; ++i) {
        text[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    }
    return text;
}

void on_alarm(int /*sig*/) {}

// The child: standard output is the pipe; writes the pattern in one tty_write and exits 0
// when it reported success, 1 when it reported the terminal gone, 2 on a wrong report.
[[noreturn]] void child(int out, bool non_blocking, bool interrupted, bool expect_gone) {
    dup2(out, STDOUT_FILENO);
    if (non_blocking) {
        fcntl(STDOUT_FILENO, F_SETFL, fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
    }
    std::signal(SIGPIPE, SIG_IGN);
    if (interrupted) {
        struct sigaction action {};
        action.sa_handler = on_alarm;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART: writes return early
        sigaction(SIGALRM, &action, nullptr);
        itimerval every{{0, 500}, {0, 500}};
        setitimer(ITIMER_REAL, &every, nullptr);
    }
    const std::string text = pattern();
    const bool ok = tty_write(text);
    if (interrupted) {
        itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
    }
    _exit(ok == !expect_gone && tty_gone() == expect_gone ? (ok ? 0 : 1) : 2);
}

// Reads everything the child writes, in small pieces with pauses, so that its writes fill
// the pipe and come back partial.
std::string read_slowly(int in) {
    std::string got;
    char buffer[3000];
    for (int n = 0;; ++n) {
        const ssize_t count = read(in, buffer, sizeof buffer);
        if (count <= 0) {
            break;
        }
        got.append(buffer, static_cast<std::size_t>(count));
        if (n % 64 == 0) {
            usleep(1000);
        }
    }
    return got;
}

struct Child {
    pid_t pid;
    int output; // the read end of its standard output
};

// Starts child() with a new pipe as its standard output.
Child start_child(bool non_blocking, bool interrupted, bool expect_gone) {
    int fds[2] = {-1, -1};
    EXPECT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    EXPECT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        child(fds[1], non_blocking, interrupted, expect_gone);
    }
    close(fds[1]);
    return Child{pid, fds[0]};
}

int exit_code(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(TtyWrite, EveryByteInOrderThroughAFullPipe) {
    struct Case {
        const char* name;
        bool non_blocking;
        bool interrupted;
    };
    for (const Case c : {Case{"blocking", false, false}, Case{"non-blocking", true, false},
                         Case{"interrupted by signals", false, true},
                         Case{"non-blocking and interrupted", true, true}}) {
        const Child writer = start_child(c.non_blocking, c.interrupted, false);
        const std::string got = read_slowly(writer.output);
        close(writer.output);
        EXPECT_EQ(exit_code(writer.pid), 0) << c.name;
        EXPECT_EQ(got.size(), TOTAL) << c.name;
        EXPECT_TRUE(got == pattern()) << c.name << ": bytes lost, doubled or out of order";
    }
}

TEST(TtyWrite, AReaderThatGoesAwayEndsTheWriting) {
    const Child writer = start_child(false, false, true);
    char buffer[1000];
    EXPECT_GT(read(writer.output, buffer, sizeof buffer), 0);
    close(writer.output); // the terminal is gone
    EXPECT_EQ(exit_code(writer.pid), 1)
        << "2: tty_write said the wrong thing; 113: killed by SIGPIPE";
}

} // namespace
