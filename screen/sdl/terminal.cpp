// Key reads from the terminal in text mode: one unechoed key, with a tty in raw mode only for
// the duration of the read, decoded by the terminal display's key decoder.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

#include "screen/sdl/sdl_internal.h"
#include "screen/term/key_decoder.h"
#include "screen/term/tty.h"

namespace {

termios saved_mode{};
termios raw_mode{};
volatile std::sig_atomic_t raw_active = 0;
KeyDecoder decoder;

constexpr int END = -1;
constexpr int TIMED_OUT = -2;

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

// One key from a tty in raw mode: as terminal_read_key. The bytes go through the key
// decoder, which keeps what is typed ahead for the next read.
int read_tty_key(int& scan_code) {
    for (;;) {
        if (!decoder.keys.empty()) {
            const int key = decoder.keys.front();
            decoder.keys.pop_front();
            if (key == 0) { // an extended key: its scan code is queued with it
                scan_code = decoder.keys.front();
                decoder.keys.pop_front();
            }
            return key;
        }
        const bool waiting = key_decoder_waiting(decoder);
        const int byte = read_byte(waiting ? KEY_SEQUENCE_MS : -1);
        if (byte == TIMED_OUT || (byte == END && waiting)) {
            key_decoder_timeout(decoder); // an Esc before the end still counts
            continue;
        }
        if (byte == END) {
            return END;
        }
        const auto b = static_cast<std::uint8_t>(byte);
        key_decoder_feed(decoder, &b, 1);
    }
}

} // namespace

void terminal_restore() {
    if (raw_active != 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
        raw_active = 0;
    }
}

void terminal_stop() {
    const bool reading = raw_active != 0;
    terminal_restore();
    tty_stop_here();
    // Raw again whether or not a stop happened (the shell may have changed the modes meanwhile).
    if (reading) {
        raw_active = 1;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw_mode);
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
    raw_mode = raw;
    raw_active = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
        raw_active = 0;
    }
    const int key = read_tty_key(scan_code);
    terminal_restore();
    return key;
}
