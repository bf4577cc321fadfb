// The key decoder: a byte-at-a-time state machine over the terminal's input.
#include "tty/key_decoder.h"

#include "screen/scan_codes.h"
#include "text/cp437.h"

namespace {

enum State : int {
    GROUND = 0,
    ESCAPE,     // after Esc
    CSI,        // after Esc [
    SS3,        // after Esc O
    STRING,     // inside a control string (DCS, SOS, OSC, PM, APC)
    STRING_ESC, // an Esc inside a control string: ST follows, or something new
    UTF8,       // inside a multi-byte UTF-8 character
    MOUSE,      // the three bytes of an X10 mouse report after Esc [ M
};

constexpr std::uint8_t ESC = 0x1B;
// Longest parameter string of a key's sequence that is kept; longer ones are dropped.
constexpr std::size_t MAX_PARAMS = 32;

void emit_scan(KeyDecoder& d, int scan) {
    d.keys.push_back(0);
    d.keys.push_back(scan);
}

void to_ground(KeyDecoder& d) {
    d.state = GROUND;
    d.sequence.clear();
    d.overlong = false;
}

void keep_reply(KeyDecoder& d, std::string reply) {
    if (d.keep_replies && !d.overlong && d.replies.size() < KEY_DECODER_MAX_REPLIES) {
        d.replies.push_back(std::move(reply));
    }
}

// Scan code of the "Esc [ n ~" form (and rxvt's "^", "@" and "$" endings) for key number n;
// 0 for numbers that are no key.
int scan_of_tilde(int number) {
    switch (number) {
    case 1:
    case 7:
        return SCAN_HOME;
    case 2:
        return SCAN_INSERT;
    case 3:
        return SCAN_DELETE;
    case 4:
    case 8:
        return SCAN_END;
    case 5:
        return SCAN_PGUP;
    case 6:
        return SCAN_PGDN;
    default:
        break;
    }
    if (number >= 11 && number <= 15) {
        return scan_of_function_key(number - 10); // F1-F5
    }
    if (number >= 17 && number <= 21) {
        return scan_of_function_key(number - 11); // F6-F10
    }
    if (number == 23 || number == 24) {
        return scan_of_function_key(number - 12); // F11, F12
    }
    return 0;
}

// Scan code of a cursor key's final letter (CSI, SS3 and rxvt's lower-case forms); 0 if none.
int scan_of_letter(int final_byte) {
    switch (final_byte) {
    case 'A':
    case 'a':
        return SCAN_UP;
    case 'B':
    case 'b':
        return SCAN_DOWN;
    case 'C':
    case 'c':
        return SCAN_RIGHT;
    case 'D':
    case 'd':
        return SCAN_LEFT;
    case 'H':
        return SCAN_HOME;
    case 'F':
        return SCAN_END;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        return scan_of_function_key(final_byte - 'P' + 1);
    default:
        return 0;
    }
}

// The first parameter of a CSI sequence as a number; -1 when it has none or it is too long.
int first_number(const std::string& params) {
    int number = -1;
    for (const char c : params) {
        if (c < '0' || c > '9') {
            break;
        }
        number = (number < 0 ? 0 : number * 10) + (c - '0');
        if (number > 999) {
            return -1;
        }
    }
    return number;
}

// A finished CSI sequence: a key, a reply kept for the caller, or nothing.
void finish_csi(KeyDecoder& d, int final_byte) {
    const std::string& params = d.sequence;
    if (d.overlong) {
        return;
    }
    const bool is_private = !params.empty() && (params[0] == '?' || params[0] == '>' ||
                                                params[0] == '<' || params[0] == '=');
    if (is_private || final_byte == 't' || (final_byte == 'c' && !params.empty())) {
        keep_reply(d, "[" + params + static_cast<char>(final_byte));
        return;
    }
    if (params == "[") { // the Linux console's F1-F5: Esc [ [ A to Esc [ [ E
        if (final_byte >= 'A' && final_byte <= 'E') {
            emit_scan(d, scan_of_function_key(final_byte - 'A' + 1));
        }
        return;
    }
    if (final_byte == 'Z') { // Shift+Tab
        d.keys.push_back(KEY_TAB);
        return;
    }
    if (final_byte == '~' || final_byte == '^' || final_byte == '@' || final_byte == '$') {
        const int scan = scan_of_tilde(first_number(params));
        if (scan != 0) {
            emit_scan(d, scan);
        }
        return;
    }
    const int scan = scan_of_letter(final_byte);
    if (scan != 0) {
        emit_scan(d, scan);
    }
}

// A finished SS3 sequence: the cursor and PF keys, and the keypad in application mode.
void finish_ss3(KeyDecoder& d, int final_byte) {
    if (final_byte == 'M') {
        d.keys.push_back(KEY_ENTER);
        return;
    }
    if (final_byte >= 'j' && final_byte <= 'y') {
        static constexpr char KEYPAD[] = "*+,-./0123456789";
        d.keys.push_back(KEYPAD[final_byte - 'j']);
        return;
    }
    const int scan = scan_of_letter(final_byte);
    if (scan != 0) {
        emit_scan(d, scan);
    }
}

void ground(KeyDecoder& d, std::uint8_t byte);

void utf8_byte(KeyDecoder& d, std::uint8_t byte) {
    if ((byte & 0xC0U) != 0x80U) {
        d.state = GROUND; // the character was cut short: drop it, and read this byte anew
        ground(d, byte);
        return;
    }
    d.utf8_code = (d.utf8_code << 6U) | (byte & 0x3FU);
    if (--d.bytes_left > 0) {
        return;
    }
    d.state = GROUND;
    const std::uint32_t cp = d.utf8_code;
    if (cp < d.utf8_min || cp > 0x10FFFFU || (cp >= 0xD800U && cp <= 0xDFFFU)) {
        return; // overlong, beyond Unicode or a surrogate
    }
    const int code = unicode_to_cp437(cp);
    if (code > 0) {
        d.keys.push_back(code);
    }
}

void start_utf8(KeyDecoder& d, int length, std::uint32_t lead_bits, std::uint32_t min) {
    d.state = UTF8;
    d.bytes_left = length - 1;
    d.utf8_code = lead_bits;
    d.utf8_min = min;
}

void ground(KeyDecoder& d, std::uint8_t byte) {
    if (byte == ESC) {
        d.state = ESCAPE;
        return;
    }
    if (byte == 0) {
        return;
    }
    if (byte == '\r' || byte == '\n') {
        d.keys.push_back(KEY_ENTER);
        return;
    }
    if (byte == 0x7F || byte == 0x08) {
        d.keys.push_back(KEY_BACKSPACE);
        return;
    }
    if (byte < 0x80) {
        d.keys.push_back(byte);
        return;
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
        start_utf8(d, 2, byte & 0x1FU, 0x80);
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        start_utf8(d, 3, byte & 0x0FU, 0x800);
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        start_utf8(d, 4, byte & 0x07U, 0x10000);
    }
    // 0x80-0xC1 and 0xF5-0xFF never start a character: dropped.
}

void escape(KeyDecoder& d, std::uint8_t byte) {
    d.sequence.clear();
    d.overlong = false;
    switch (byte) {
    case '[':
        d.state = CSI;
        return;
    case 'O':
        d.state = SS3;
        return;
    case 'P': // DCS
    case 'X': // SOS
    case ']': // OSC
    case '^': // PM
    case '_': // APC
        d.state = STRING;
        d.string_kind = byte;
        return;
    case ESC:
        d.keys.push_back(KEY_ESC); // Esc twice: the first one is a key of its own
        return;
    default:
        // Alt with a key: the key, as the window gives it.
        d.state = GROUND;
        ground(d, byte);
        return;
    }
}

void append_param(KeyDecoder& d, std::uint8_t byte, std::size_t limit) {
    if (d.sequence.size() < limit) {
        d.sequence.push_back(static_cast<char>(byte));
    } else {
        d.overlong = true;
    }
}

bool all_digits(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

void csi(KeyDecoder& d, std::uint8_t byte) {
    if (byte == ESC) {
        d.state = ESCAPE; // a broken sequence: dropped, and the Esc starts anew
        return;
    }
    if (d.sequence.empty() && byte == '[') {
        d.sequence.push_back('[');
        return;
    }
    if (d.sequence.empty() && byte == 'M') {
        d.state = MOUSE;
        d.bytes_left = 3;
        return;
    }
    if (byte == '$' && all_digits(d.sequence)) { // rxvt's Shift forms end in '$'
        finish_csi(d, byte);
        to_ground(d);
        return;
    }
    if (byte >= 0x20 && byte <= 0x3F) {
        append_param(d, byte, MAX_PARAMS);
        return;
    }
    if (byte >= 0x40 && byte <= 0x7E) {
        finish_csi(d, byte);
        to_ground(d);
        return;
    }
    // A control or a non-ASCII byte inside: the sequence is broken; the byte counts anew.
    to_ground(d);
    ground(d, byte);
}

void ss3(KeyDecoder& d, std::uint8_t byte) {
    if (byte == ESC) {
        d.state = ESCAPE;
        return;
    }
    if ((byte >= '0' && byte <= '9') || byte == ';') {
        append_param(d, byte, 8); // old xterms put the modifier here: Esc O 5 A
        return;
    }
    if (byte >= 0x40 && byte <= 0x7E) {
        if (!d.overlong) {
            finish_ss3(d, byte);
        }
        to_ground(d);
        return;
    }
    to_ground(d);
    ground(d, byte);
}

void string_byte(KeyDecoder& d, std::uint8_t byte) {
    if (byte == ESC) {
        d.state = STRING_ESC;
        return;
    }
    if (byte == 0x07) { // BEL ends an OSC string, as xterm allows
        keep_reply(d, static_cast<char>(d.string_kind) + d.sequence);
        to_ground(d);
        return;
    }
    append_param(d, byte, KEY_DECODER_MAX_REPLY);
}

void string_escape(KeyDecoder& d, std::uint8_t byte) {
    if (byte == '\\') {
        keep_reply(d, static_cast<char>(d.string_kind) + d.sequence);
        to_ground(d);
        return;
    }
    // Esc and anything but '\' ends the string: the Esc starts something new.
    to_ground(d);
    d.state = ESCAPE;
    escape(d, byte);
}

} // namespace

void key_decoder_feed(KeyDecoder& decoder, const std::uint8_t* bytes, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t byte = bytes[i];
        switch (decoder.state) {
        case ESCAPE:
            escape(decoder, byte);
            break;
        case CSI:
            csi(decoder, byte);
            break;
        case SS3:
            ss3(decoder, byte);
            break;
        case STRING:
            string_byte(decoder, byte);
            break;
        case STRING_ESC:
            string_escape(decoder, byte);
            break;
        case UTF8:
            utf8_byte(decoder, byte);
            break;
        case MOUSE:
            if (--decoder.bytes_left == 0) {
                to_ground(decoder);
            }
            break;
        default:
            ground(decoder, byte);
            break;
        }
    }
}

bool key_decoder_waiting(const KeyDecoder& decoder) {
    return decoder.state != GROUND;
}

void key_decoder_timeout(KeyDecoder& decoder) {
    if (decoder.state == ESCAPE) {
        decoder.keys.push_back(KEY_ESC);
    }
    to_ground(decoder);
}
