// Reading the terminal: the wait that sleeps in poll() until a key, a signal or another
// descriptor wakes it, the reads into the key decoder, and the text mode's key read.
#include "tty/tty_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "tty/tty.h"
#include "tty/tty_internal.h"

namespace tty_internal {

volatile std::sig_atomic_t input_over = 0;

} // namespace tty_internal

using namespace tty_internal;

namespace {

using Clock = std::chrono::steady_clock;
// When the bytes of an unfinished sequence stop counting as one with what follows.
Clock::time_point sequence_deadline;

// Waits for the next key with the modes as they are: as tty_text_key.
int wait_for_key() {
    KeyDecoder& decoder = tty_key_decoder();
    for (;;) {
        tty_take_signals(); // drained, or poll would not sleep again; the end stays known
        if (tty_ended()) {
            return -1;
        }
        const int waited = tty_wait(tty_keys_sequence_ms(), -1);
        if (waited == TTY_WAIT_INPUT && !tty_keys_read()) {
            key_decoder_timeout(decoder); // an Esc just before the end still counts
        } else if (waited == TTY_WAIT_TIMEOUT) {
            tty_keys_time_out();
        }
        const int key = tty_keys_next();
        if (key >= 0) {
            return key;
        }
    }
}

} // namespace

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
        input_over = 1;
        if (opened) {
            gone = 1; // standard input is the terminal the pictures go to
        }
        return 0;
    }
    return n;
}

KeyDecoder& tty_key_decoder() {
    static KeyDecoder decoder;
    return decoder;
}

bool tty_keys_read() {
    unsigned char bytes[512];
    const long n = tty_read(bytes, sizeof bytes);
    if (n > 0) {
        key_decoder_feed(tty_key_decoder(), bytes, static_cast<std::size_t>(n));
        sequence_deadline = Clock::now() + std::chrono::milliseconds(KEY_SEQUENCE_MS);
    }
    return input_over == 0 && gone == 0;
}

int tty_keys_next() {
    KeyDecoder& decoder = tty_key_decoder();
    if (decoder.keys.empty()) {
        return -1;
    }
    const int key = decoder.keys.front();
    decoder.keys.pop_front();
    return key;
}

int tty_keys_sequence_ms() {
    if (!key_decoder_waiting(tty_key_decoder())) {
        return -1;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(sequence_deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void tty_keys_time_out() {
    KeyDecoder& decoder = tty_key_decoder();
    if (key_decoder_waiting(decoder) && Clock::now() >= sequence_deadline) {
        key_decoder_timeout(decoder);
    }
}

int tty_text_key() {
    if (tty_ended()) {
        return -1;
    }
    const int queued = tty_keys_next();
    if (queued >= 0) {
        return queued; // typed ahead, or the scan code after an extended key's 0
    }
    tty_catch_signals();
    const bool made_raw = raw_active == 0;
    tty_raw();
    const int key = wait_for_key();
    if (made_raw) {
        tty_cooked();
    }
    return key;
}
