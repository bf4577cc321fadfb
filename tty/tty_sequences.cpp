// Where the terminal's parser stands after the bytes written to it: inside an escape
// sequence, a control sequence or a control string, or on plain text. Every writer (the
// program's writes and the signal handlers' way out) keeps it up to date, so that none of
// them puts its bytes inside another's unfinished sequence. Async-signal-safe throughout.
#include <poll.h>
#include <pthread.h>

#include <csignal>

#include "tty/tty_internal.h"

namespace tty_internal {

volatile std::sig_atomic_t terminal_state = SEQ_GROUND;
volatile std::sig_atomic_t sequence_cut = 0;
std::atomic<int> output_owner{0};

namespace {

constexpr unsigned char ESC = 0x1B;
constexpr unsigned char BEL = 0x07;
constexpr unsigned char CAN = 0x18;
constexpr unsigned char SUB = 0x1A;

// After Esc: the byte that says what follows.
int after_escape(unsigned char c) {
    switch (c) {
    case '[':
        return SEQ_CSI;
    case ']':
        return SEQ_OSC;
    case 'P': // DCS: sixel pictures
    case '_': // APC: kitty's graphics commands
    case '^': // PM
    case 'X': // SOS
        return SEQ_STRING;
    case ESC:
        return SEQ_ESCAPE;
    default:
        break;
    }
    // Intermediate bytes (Esc ( B, say) keep the sequence open; any other byte ends it.
    return c >= 0x20 && c <= 0x2F ? SEQ_ESCAPE : SEQ_GROUND;
}

} // namespace

int sequence_step(int state, unsigned char c) {
    if (c == CAN || c == SUB) {
        return SEQ_GROUND; // both cancel whatever is under way
    }
    switch (state) {
    case SEQ_GROUND:
        return c == ESC ? SEQ_ESCAPE : SEQ_GROUND;
    case SEQ_ESCAPE:
        return after_escape(c);
    case SEQ_CSI:
        if (c == ESC) {
            return SEQ_ESCAPE;
        }
        return c >= 0x40 && c <= 0x7E ? SEQ_GROUND : SEQ_CSI;
    case SEQ_STRING:
    case SEQ_OSC:
        if (c == ESC) {
            return state == SEQ_OSC ? SEQ_OSC_ESC : SEQ_STRING_ESC;
        }
        return state == SEQ_OSC && c == BEL ? SEQ_GROUND : state; // BEL ends an OSC string
    case SEQ_STRING_ESC:
    case SEQ_OSC_ESC:
        return c == '\\' ? SEQ_GROUND : after_escape(c); // ST, or Esc starting anew
    default:
        return SEQ_UNKNOWN; // after a flush: whatever the terminal has, unseen
    }
}

int sequence_run(int state, const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        state = sequence_step(state, static_cast<unsigned char>(text[i]));
    }
    return state;
}

bool take_output(bool from_handler) {
    // A handler on the thread that holds the output never runs meanwhile (the program's
    // writes block the signals while they hold it); one on another thread waits for the
    // write() under way, which never waits, to return.
    for (int tries = 0; tries < (from_handler ? 200 : 1 << 30); ++tries) {
        int free = 0;
        if (output_owner.compare_exchange_strong(free, 1)) {
            return true;
        }
        poll(nullptr, 0, 1);
    }
    return false;
}

void give_output() {
    output_owner.store(0);
}

void block_terminal_signals(sigset_t* old) {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig :
         {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGQUIT, SIGABRT, SIGTRAP, SIGSYS}) {
        sigaddset(&set, sig);
    }
    pthread_sigmask(SIG_BLOCK, &set, old);
}

void unblock_terminal_signals(const sigset_t* old) {
    pthread_sigmask(SIG_SETMASK, old, nullptr);
}

} // namespace tty_internal
