// The text mode's key read (tty_text_key), which both displays use before a picture is shown:
// on a real terminal (a new pty) the bytes of keys give the console's key codes, the terminal
// is in raw mode during the read and exactly as it was after it, Ctrl+C and SIGTERM end
// input, Ctrl+Z in an orphaned process group takes raw mode again; from a pipe the same bytes
// give the same codes and the end of input ends it. Each case runs in a child process (the
// handlers and the decoder are the process's) that reports the codes it read through a pipe.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "screen/scan_codes.h"
#include "tty/tty_keys.h"

namespace {

constexpr int WAIT_MS = 5000; // longest wait for a child to read or report

// The flags raw mode must clear, and those the test sets before it so that clearing them is
// seen (ISTRIP and IGNCR are off on a new terminal).
constexpr tcflag_t RAW_CLEARS_I = ICRNL | INLCR | IGNCR | IXON | ISTRIP;
constexpr tcflag_t RAW_CLEARS_L = ICANON | ECHO | IEXTEN;

struct Child {
    pid_t pid = -1;
    int report = -1; // the read end of the child's report pipe
    int input = -1;  // the pty's master or the pipe's write end
};

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The child: reads count codes with tty_text_key and writes them to report, followed by 1
// when standard input's modes (if it has any) are the same after the reads as before, else
// 0; then exits.
[[noreturn]] void read_codes(int report, int count) {
    termios before{};
    termios after{};
    const bool had_modes = tcgetattr(STDIN_FILENO, &before) == 0;
    std::vector<int> codes(static_cast<std::size_t>(count));
    for (int& code : codes) {
        code = tty_text_key();
    }
    const bool has_modes = tcgetattr(STDIN_FILENO, &after) == 0;
    codes.push_back(had_modes == has_modes && (!had_modes || same_modes(before, after)) ? 1 : 0);
    const auto bytes = static_cast<ssize_t>(codes.size() * sizeof(int));
    _exit(write(report, codes.data(), codes.size() * sizeof(int)) == bytes ? 0 : 3);
}

// Starts a child whose standard input is a new pty's slave, its controlling terminal (the
// child leads a session of its own, so its process group is orphaned), with the modes
// ISTRIP and IGNCR set besides the usual ones. The master is the test's.
Child start_on_pty(int count) {
    Child child;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    const std::string slave_name = ptsname(master);
    int report[2] = {-1, -1};
    EXPECT_EQ(pipe(report), 0);
    child.pid = fork();
    if (child.pid == 0) {
        close(master);
        close(report[0]);
        setsid();
        const int slave = open(slave_name.c_str(), O_RDWR); // the controlling terminal
        termios modes{};
        tcgetattr(slave, &modes);
        modes.c_iflag |= ISTRIP | IGNCR;
        tcsetattr(slave, TCSANOW, &modes);
        dup2(slave, STDIN_FILENO);
        read_codes(report[1], count);
    }
    close(report[1]);
    child.report = report[0];
    child.input = master;
    return child;
}

// Starts a child whose standard input is a pipe; the write end is the test's.
Child start_on_pipe(int count) {
    Child child;
    int input[2] = {-1, -1};
    int report[2] = {-1, -1};
    EXPECT_EQ(pipe(input), 0);
    EXPECT_EQ(pipe(report), 0);
    child.pid = fork();
    if (child.pid == 0) {
        close(input[1]);
        close(report[0]);
        dup2(input[0], STDIN_FILENO);
        read_codes(report[1], count);
    }
    close(input[0]);
    close(report[1]);
    child.report = report[0];
    child.input = input[1];
    return child;
}

void send(const Child& child, const std::string& bytes) {
    ASSERT_EQ(write(child.input, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// The modes of the pty (the master reads the slave's), or all zero when they can't be read.
termios pty_modes(const Child& child) {
    termios modes{};
    tcgetattr(child.input, &modes);
    return modes;
}

bool raw(const termios& modes) {
    return (modes.c_lflag & RAW_CLEARS_L) == 0 && (modes.c_iflag & RAW_CLEARS_I) == 0 &&
           (modes.c_lflag & ISIG) != 0 && modes.c_cc[VMIN] == 1 && modes.c_cc[VTIME] == 0;
}

// Waits until the child has put the pty in raw mode: it is then reading. False after WAIT_MS.
bool wait_until_reading(const Child& child) {
    for (int waited = 0; waited < WAIT_MS; waited += 5) {
        if (raw(pty_modes(child))) {
            return true;
        }
        usleep(5000);
    }
    return false;
}

// The codes the child reported; kills a child that reports nothing within WAIT_MS (its codes
// are then empty). *modes_back tells whether the child's modes were the same after its reads.
std::vector<int> finish(Child& child, int count, bool* modes_back) {
    std::vector<int> codes(static_cast<std::size_t>(count) + 1);
    pollfd ready{child.report, POLLIN, 0};
    ssize_t got = 0;
    if (poll(&ready, 1, WAIT_MS) == 1) {
        got = read(child.report, codes.data(), codes.size() * sizeof(int));
    }
    if (got != static_cast<ssize_t>(codes.size() * sizeof(int))) {
        kill(child.pid, SIGKILL);
        codes.clear();
    }
    int status = 0;
    waitpid(child.pid, &status, 0);
    close(child.report);
    *modes_back = !codes.empty() && codes.back() == 1;
    if (!codes.empty()) {
        codes.pop_back();
    }
    return codes;
}

struct KeyCase {
    const char* name;
    std::string bytes;
    std::vector<int> codes;
};

// The keys of the xterm, VT220, rxvt and Linux console families, text, and bytes that are no
// key, each sent in one write.
std::vector<KeyCase> key_cases() {
    return {
        {"a letter", "k", {'k'}},
        {"Enter", "\r", {KEY_ENTER}},
        {"a line feed", "\n", {KEY_ENTER}},
        {"Backspace", "\x7f", {KEY_BACKSPACE}},
        {"Right, CSI", "\x1b[C", {0, SCAN_RIGHT}},
        {"Right, SS3", "\x1bOC", {0, SCAN_RIGHT}},
        {"Home", "\x1b[1~", {0, SCAN_HOME}},
        {"End, rxvt", "\x1b[8~", {0, SCAN_END}},
        {"F5", "\x1b[15~", {0, scan_of_function_key(5)}},
        {"F1, Linux console", "\x1b[[A", {0, SCAN_F1}},
        {"PgUp with Shift", "\x1b[5;2~", {0, SCAN_PGUP}},
        {"e acute in UTF-8", "\xc3\xa9", {0x82}},
        {"Alt+x", "\x1bx", {'x'}},
        {"a lone Esc", "\x1b", {KEY_ESC}},
        {"Esc twice", "\x1b\x1b", {KEY_ESC, KEY_ESC}},
        {"typed ahead", "ab", {'a', 'b'}},
        {"a terminal's reply, then a key", "\x1b[?62;4ck", {'k'}},
    };
}

TEST(TtyTextKey, ATerminalsKeysGiveTheConsoleCodesInRawModeAndTheModesComeBack) {
    for (const KeyCase& c : key_cases()) {
        const int count = static_cast<int>(c.codes.size());
        Child child = start_on_pty(count + 1); // and one more key after them
        ASSERT_TRUE(wait_until_reading(child)) << c.name << ": the terminal never went raw";
        const termios during = pty_modes(child);
        send(child, c.bytes);
        // A key a person types later (well after a lone Esc's time is up) comes next: nothing
        // of the case's bytes may be left over, nor anything more taken.
        usleep(250000);
        send(child, "z");
        std::vector<int> expected = c.codes;
        expected.push_back('z');
        bool modes_back = false;
        EXPECT_EQ(finish(child, count + 1, &modes_back), expected) << c.name;
        EXPECT_TRUE(modes_back) << c.name << ": the terminal's modes changed";
        const termios after = pty_modes(child);
        EXPECT_EQ(after.c_iflag & (ISTRIP | IGNCR), ISTRIP | IGNCR) << c.name;
        EXPECT_EQ(during.c_oflag, after.c_oflag) << c.name << ": raw mode changed the output";
        close(child.input);
    }
}

TEST(TtyTextKey, APipesBytesGiveTheSameCodesAndItsEndEndsInput) {
    for (const KeyCase& c : key_cases()) {
        const int count = static_cast<int>(c.codes.size());
        Child child = start_on_pipe(count + 2);
        send(child, c.bytes);
        close(child.input); // the end of input: the codes, then -1 for good
        std::vector<int> expected = c.codes;
        expected.push_back(-1);
        expected.push_back(-1);
        bool modes_back = false;
        EXPECT_EQ(finish(child, count + 2, &modes_back), expected) << c.name;
        EXPECT_TRUE(modes_back) << c.name;
    }
}

TEST(TtyTextKey, CtrlCAndSigtermEndInputWithTheModesBack) {
    for (const bool by_key : {true, false}) {
        const char* name = by_key ? "Ctrl+C" : "SIGTERM";
        Child child = start_on_pty(2);
        ASSERT_TRUE(wait_until_reading(child)) << name;
        if (by_key) {
            send(child, "\x03");
        } else {
            kill(child.pid, SIGTERM);
        }
        bool modes_back = false;
        EXPECT_EQ(finish(child, 2, &modes_back), (std::vector<int>{-1, -1})) << name;
        EXPECT_TRUE(modes_back) << name << ": the terminal's modes changed";
        close(child.input);
    }
}

// The child leads its own session: its process group is orphaned, and the kernel drops the
// stop of Ctrl+Z. The read must take raw mode again, or the next key would wait for a line.
TEST(TtyTextKey, CtrlZInAnOrphanedGroupTakesRawModeAgain) {
    Child child = start_on_pty(1);
    ASSERT_TRUE(wait_until_reading(child));
    send(child, "\x1a");
    usleep(200000); // the handler gives the terminal back, finds no stop, takes it again
    EXPECT_TRUE(raw(pty_modes(child))) << "after Ctrl+Z the terminal is not raw again";
    send(child, "k");
    bool modes_back = false;
    EXPECT_EQ(finish(child, 1, &modes_back), std::vector<int>{'k'});
    EXPECT_TRUE(modes_back) << "the terminal's modes changed";
    close(child.input);
}

} // namespace
