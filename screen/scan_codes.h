// PC keyboard scan codes of the extended keys. A display delivers an extended key as the code
// 0 followed by one of these; the key commands read them back. One table for every display
// and for the commands, so the window, the terminal and the tests agree on each key.
#pragma once

enum ScanCode : int {
    SCAN_F1 = 59, // F1 to F10 are 59 to 68
    SCAN_F10 = 68,
    SCAN_HOME = 71,
    SCAN_UP = 72,
    SCAN_PGUP = 73,
    SCAN_LEFT = 75,
    SCAN_RIGHT = 77,
    SCAN_END = 79,
    SCAN_DOWN = 80,
    SCAN_PGDN = 81,
    SCAN_INSERT = 82,
    SCAN_DELETE = 83,
    SCAN_F11 = 133,
    SCAN_F12 = 134,
};

// Scan code of function key n (1 to 12).
constexpr int scan_of_function_key(int n) {
    return n <= 10 ? SCAN_F1 + n - 1 : SCAN_F11 + n - 11;
}

// Key codes of the ordinary keys that displays produce themselves.
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_TAB = 9;
constexpr int KEY_LINE_FEED = 10; // Ctrl+J, which a line read takes as Enter
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESC = 27;
constexpr int KEY_DELETE = 127; // what many terminals send for Backspace
