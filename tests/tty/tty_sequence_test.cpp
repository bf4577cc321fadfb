// The handlers that write to the terminal (fg's SIGCONT takes the alternate screen again, a
// second SIGINT or Ctrl+Z gives it back) never put their bytes inside a sequence the program
// is writing, and the program never goes on with a sequence a handler ended: a terminal that
// reads slowly, a long picture in kitty's chunks, and SIGCONT over and over. Every byte the
// terminal gets is then part of a whole sequence; a byte outside one is text on its screen,
// as the rest of a cut chunk's base64 was.
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "tty/tty.h"

namespace {

constexpr int CHUNKS = 300;
constexpr std::size_t PAYLOAD = 4096;

// A picture of CHUNKS kitty chunks of PAYLOAD base64 bytes each.
std::string picture() {
    std::string out;
    for (int i = 0; i < CHUNKS; ++i) {
        out += i + 1 < CHUNKS ? "\x1b_Gq=2,m=1;" : "\x1b_Gq=2,m=0;";
        for (std::size_t j = 0; j < PAYLOAD; ++j) {
            out.push_back(static_cast<char>('A' + (i + j) % 26));
        }
        out += "\x1b\\";
    }
    return out;
}

// The child, on the pty's slave: the alternate screen, the picture in one tty_write, the way
// out. Exits 0 when the terminal took it, 1 when tty_open failed, 2 when the write failed.
[[noreturn]] void write_picture(const std::string& slave_name) {
    setsid();
    const int slave = open(slave_name.c_str(), O_RDWR); // the controlling terminal
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(slave);
    std::string why;
    if (!tty_open(&why)) {
        _exit(1);
    }
    tty_set_farewell("\x1b_Ga=d,q=2\x1b\\");
    tty_enter_screen();
    const bool ok = tty_write(picture());
    tty_leave_screen();
    _exit(ok ? 0 : 2);
}

struct Check {
    std::string fault; // empty when every byte was inside a whole sequence
    int screen_entries = 0;
    int breaks = 0; // sequences ended early by a handler: CAN
};

// Reads the terminal's bytes as a strict terminal would: Esc [ ... final, Esc _ ... Esc \, a
// CAN that cancels what is open (Esc \ after it ends nothing). Anything else is a fault.
Check check_stream(const std::string& bytes) {
    enum { ground, escape, csi, apc, apc_escape } state = ground;
    Check check;
    std::string csi_params;
    for (std::size_t i = 0; i < bytes.size() && check.fault.empty(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const std::string where = " at byte " + std::to_string(i);
        if (c == 0x18) {
            ++check.breaks;
            state = ground;
            continue;
        }
        switch (state) {
        case ground:
            if (c != 0x1b) {
                check.fault = "text outside any sequence" + where;
            }
            state = escape;
            break;
        case escape:
            if (c == '[') {
                csi_params.clear();
                state = csi;
            } else if (c == '_') {
                state = apc;
            } else if (c == '\\') {
                state = ground; // the ST after a CAN
            } else {
                check.fault = "an unknown escape sequence" + where;
            }
            break;
        case csi:
            if (c >= 0x40 && c <= 0x7e) {
                check.screen_entries += csi_params == "?1049" && c == 'h' ? 1 : 0;
                state = ground;
            } else if (c >= 0x20 && c <= 0x3f) {
                csi_params.push_back(static_cast<char>(c));
            } else {
                check.fault = "a control sequence broken by another" + where;
            }
            break;
        case apc:
            state = c == 0x1b ? apc_escape : apc;
            break;
        case apc_escape:
            if (c != '\\') {
                check.fault = "a sequence inside a picture's chunk" + where;
            }
            state = ground;
            break;
        }
    }
    if (check.fault.empty() && state != ground) {
        check.fault = "the stream ends inside a sequence";
    }
    return check;
}

TEST(TtySequences, HandlersNeverWriteInsideAPicturesSequences) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave_name = ptsname(master);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(master);
        write_picture(slave_name);
    }
    // A slow terminal: small reads with pauses, and SIGCONT after every few, which finds the
    // child waiting for room in the middle of a chunk.
    std::string got;
    char buffer[512];
    for (int n = 0;; ++n) {
        const ssize_t count = read(master, buffer, sizeof buffer);
        if (count <= 0) {
            break; // EIO: the child has ended and closed the slave
        }
        got.append(buffer, static_cast<std::size_t>(count));
        if (n % 8 == 0) {
            kill(pid, SIGCONT);
            usleep(200);
        }
    }
    close(master);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the writer died by signal " << WTERMSIG(status);
    ASSERT_EQ(WEXITSTATUS(status), 0) << "1: tty_open failed; 2: the write failed";
    const Check check = check_stream(got);
    EXPECT_EQ(check.fault, "") << got.size() << " bytes";
    // Not passed without having seen it: the handler took the screen again while chunks
    // were under way, and ended one.
    EXPECT_GE(check.screen_entries, 2);
    EXPECT_GE(check.breaks, 1);
}

} // namespace
