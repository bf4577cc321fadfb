// The terminal's modes and its alternate screen: raw mode while keys are read or a picture
// is shown, the modes as found and the normal screen on every way out. The writes are in
// tty_output.cpp, the signals in tty_signals.cpp, the keys in tty_keys.cpp.
#include "tty/tty.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tty/tty_internal.h"

namespace tty_internal {

termios saved_modes{};
termios raw_modes{};
bool opened = false;
volatile std::sig_atomic_t raw_active = 0;
volatile std::sig_atomic_t screen_active = 0;

} // namespace tty_internal

using namespace tty_internal;

namespace {

bool modes_saved = false;

constexpr char ENTER_SCREEN[] = "\x1b[?1049h\x1b[?25l";
constexpr char LEAVE_SCREEN[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
// How long a signal handler waits for the terminal to take the bytes that leave or enter the
// screen before it drops the terminal's pending output to make room for them.
constexpr long long HANDLER_GRACE_MS = 100;

// Saves standard input's modes, once, and makes raw mode from them. False (errno set) while
// standard input is no terminal or its modes can't be read.
bool save_modes() {
    if (modes_saved) {
        return true;
    }
    if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &saved_modes) != 0) {
        return false;
    }
    raw_modes = saved_modes;
    raw_modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN));
    raw_modes.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON | ISTRIP));
    raw_modes.c_cc[VMIN] = 1;
    raw_modes.c_cc[VTIME] = 0;
    modes_saved = true;
    return true;
}

} // namespace

namespace tty_internal {

// The modes go first, so that even a terminal that no longer takes bytes gets them;
// TCSANOW, since raw mode changes no output setting and a drain would wait on a terminal
// that stopped reading.
void restore_now() {
    if (raw_active != 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
    }
    if (screen_active != 0 && gone == 0) {
        write_screen_switch(LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1, true,
                            now_ms() + HANDLER_GRACE_MS);
    }
}

// After a stop (or a Ctrl+Z that stopped nothing): raw mode again where it was, and the
// alternate screen where a picture was shown.
void resume_now() {
    if (screen_active != 0 && gone == 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &raw_modes);
        write_screen_switch(ENTER_SCREEN, sizeof ENTER_SCREEN - 1, false,
                            now_ms() + HANDLER_GRACE_MS);
    } else if (raw_active != 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &raw_modes);
    }
}

} // namespace tty_internal

bool tty_open(std::string* why) {
    if (opened) {
        return true;
    }
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
        *why = "standard input and output are not both a terminal";
        return false;
    }
    if (!save_modes()) {
        *why = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
        return false;
    }
    if (!tty_catch_signals()) {
        *why = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    opened = true;
    return true;
}

void tty_raw() {
    if (raw_active != 0 || !save_modes()) {
        return;
    }
    raw_active = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw_modes) != 0) {
        raw_active = 0;
    }
}

void tty_cooked() {
    if (raw_active == 0) {
        return;
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
    raw_active = 0;
}

void tty_enter_screen() {
    if (!opened || screen_active != 0) {
        return;
    }
    tty_raw();
    screen_active = 1;
    tty_write(ENTER_SCREEN, sizeof ENTER_SCREEN - 1);
}

void tty_leave_screen() {
    if (screen_active == 0) {
        return;
    }
    // A write that gave up (input ended and the terminal takes nothing) leaves the screen by
    // the way the signal handlers do.
    if (gone == 0 && !(write_farewell() && tty_write(LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1))) {
        write_screen_switch(LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1, true, 0);
    }
    screen_active = 0;
    tty_cooked();
}

TtySize tty_size() {
    TtySize size;
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) {
        size.columns = ws.ws_col;
        size.rows = ws.ws_row;
        size.width_px = ws.ws_xpixel;
        size.height_px = ws.ws_ypixel;
    }
    return size;
}
