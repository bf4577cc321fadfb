// Key reads from the terminal in text mode: one unechoed byte, with a tty in raw mode only for
// the duration of the read, and the escape sequences of the cursor and function keys turned
// into PC scan codes.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "screen/scan_codes.h"
#include "screen/sdl/sdl_internal.h"

namespace {

termios saved_mode{};
volatile std::sig_atomic_t raw_active = 0;
int pushed_back = -1; // a byte read after Esc that belongs to the next key

constexpr int END = -1;
constexpr int TIMED_OUT = -2;
// How long the bytes after Esc may take to count as one key's escape sequence.
constexpr int SEQUENCE_MS = 50;

// One byte from standard input, waiting at most timeout_ms (-1: for ever). Returns 0-255,
// TIMED_OUT, or END at end of input, on an error or once SIGINT/SIGTERM came.
int read_byte(int timeout_ms) {
    for (;;) {
        if (sdl_interrupted()) {
            return END;
        }
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {sdl_interrupt_fd(), POLLIN, 0}};
        const int ready = poll(fds, sdl_interrupt_fd() >= 0 ? 2 : 1, timeout_ms);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return END;
        }
        if (ready == 0) {
            return TIMED_OUT;
        }
        if (fds[1].revents != 0) {
            return END;
        }
        unsigned char byte = 0;
        const ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got == 1) {
            return byte;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        return END;
    }
}

// Scan code of a CSI or SS3 sequence from its parameters and final byte; 0 when unknown.
int scan_of_sequence(const std::string& params, int final_byte) {
    switch (final_byte) {
    case 'A':
        return SCAN_UP;
    case 'B':
        return SCAN_DOWN;
    case 'C':
        return SCAN_RIGHT;
    case 'D':
        return SCAN_LEFT;
    case 'H':
        return SCAN_HOME;
    case 'F':
        return SCAN_END;
    case 'P':
        return scan_of_function_key(1);
    case 'Q':
        return scan_of_function_key(2);
    case 'R':
        return scan_of_function_key(3);
    case 'S':
        return scan_of_function_key(4);
    case '~':
        break;
    default:
        return 0;
    }
    int number = 0;
    for (const char c : params) {
        if (c < '0' || c > '9') {
            break;
        }
        number = number * 10 + (c - '0');
        if (number > 99) {
            return 0;
        }
    }
    struct Tilde {
        int number;
        int scan;
    };
    static constexpr Tilde TILDE[] = {{1, SCAN_HOME},
                                      {7, SCAN_HOME},
                                      {4, SCAN_END},
                                      {8, SCAN_END},
                                      {2, SCAN_INSERT},
                                      {3, SCAN_DELETE},
                                      {5, SCAN_PGUP},
                                      {6, SCAN_PGDN},
                                      {11, scan_of_function_key(1)},
                                      {12, scan_of_function_key(2)},
                                      {13, scan_of_function_key(3)},
                                      {14, scan_of_function_key(4)},
                                      {15, scan_of_function_key(5)},
                                      {17, scan_of_function_key(6)},
                                      {18, scan_of_function_key(7)},
                                      {19, scan_of_function_key(8)},
                                      {20, scan_of_function_key(9)},
                                      {21, scan_of_function_key(10)},
                                      {23, SCAN_F11},
                                      {24, SCAN_F12}};
    for (const Tilde& t : TILDE) {
        if (t.number == number) {
            return t.scan;
        }
    }
    return 0;
}

// After Esc and its introducer ('[' or 'O'): reads the rest of the sequence. Returns the
// scan code (0 when unknown), or END when input ended.
int read_sequence(int introducer) {
    std::string params;
    for (int length = 0; length < 16; ++length) {
        const int byte = read_byte(SEQUENCE_MS);
        if (byte == END) {
            return END;
        }
        if (byte == TIMED_OUT) {
            return 0;
        }
        if (introducer == '[' && length == 0 && byte == '[') {
            // The Linux console's F1-F5: Esc [ [ A to Esc [ [ E.
            const int letter = read_byte(SEQUENCE_MS);
            if (letter == END) {
                return END;
            }
            return letter >= 'A' && letter <= 'E' ? scan_of_function_key(1 + letter - 'A') : 0;
        }
        if (byte >= 0x40 && byte <= 0x7E) {
            return scan_of_sequence(params, byte);
        }
        params.push_back(static_cast<char>(byte));
    }
    return 0;
}

// One key from a tty in raw mode: as terminal_read_key.
int read_tty_key(int& scan_code) {
    for (;;) {
        int byte = pushed_back;
        pushed_back = -1;
        if (byte < 0) {
            byte = read_byte(-1);
        }
        if (byte != KEY_ESC) {
            return byte; // a byte, or END
        }
        const int next = read_byte(SEQUENCE_MS);
        if (next == TIMED_OUT) {
            return KEY_ESC; // Esc on its own
        }
        if (next == END) {
            return KEY_ESC; // the Esc still counts; the end shows at the next read
        }
        if (next != '[' && next != 'O') {
            pushed_back = next; // Alt+key: Esc now, the key next
            return KEY_ESC;
        }
        const int scan = read_sequence(next);
        if (scan == END) {
            return END;
        }
        if (scan > 0) {
            scan_code = scan;
            return 0;
        }
        // An unknown sequence is no key at all: read the next one.
    }
}

} // namespace

void terminal_restore() {
    if (raw_active != 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
        raw_active = 0;
    }
}

int terminal_read_key(int& scan_code) {
    sdl_install_interrupt();
    if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &saved_mode) != 0) {
        const int byte = read_byte(-1);
        return byte < 0 ? END : byte;
    }
    termios raw = saved_mode;
    // No line editing and no echo; keep ISIG so that Ctrl-C raises SIGINT. Enter reads as 13,
    // as on the PC console.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IXON));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw_active = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
        raw_active = 0;
    }
    const int key = read_tty_key(scan_code);
    terminal_restore();
    return key;
}
