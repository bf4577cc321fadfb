/*
 * Draws text by moving the console cursor and printing over what is there. Rows are wiped by
 * overprinting spaces, so show_status and show_help both blank their rows before writing, or the
 * tail of a longer old text would stay. Numbers come from the shared viewer state at the time of
 * the call.
 */
#include "viewer/text_overlay.h"

#include "screen/platform.h"
#include "viewer/state.h"

namespace {

constexpr int STATUS_ROW = 23;

constexpr const char* HELP_LINES[] = {
    "F1, ?       This help screen\n",       "Esc         Quit\n",
    "Left, Right Incr/decr shape\n",        "Up, Down    Incr/decr shape by 10\n",
    "PgUp, PgDn  Incr/decr shape by 100\n", "Home, End   Goto to first/last shape\n",
    "-, +        Incr/decr frame\n",        "/, *        Incr/decr palette\n",
    "G           Goto new shape\n",         "L           Load new .vga or .flx file\n",
    "P           Toggle palette file\n",    "C           Toggle color 255 on/off\n",
    "R           Rotate image\n",           "Space       Toggle shape status on/off\n",
};

// A 16-bit field shown as "%X" shows its 16 bits: -1 is FFFF.
unsigned hex16(std::int32_t value) {
    // The unsigned 16-bit step stops sign extension: widened directly, -1 would print as FFFFFFFF.
    return static_cast<std::uint16_t>(to_i16(value));
}

} // namespace

void blank_field() {
    console_write("                                       ");
}

void blank_line() {
    blank_field();
    console_write("\n");
}

void clear_status() {
    move_cursor(0, STATUS_ROW);
    blank_line();
    // Row 24 is wiped without a newline, so the cursor doesn't move on below it.
    blank_field();
}

void show_status() {
    if (!viewer.status_on) {
        return;
    }
    clear_status();
    move_cursor(0, STATUS_ROW);
    // Shape 15 with last shape 122 prints as "0xF/0x7A 15/122 ".
    console_printf("0x%X/0x%X %d/%d ", hex16(viewer.shape), hex16(viewer.last_shape), viewer.shape,
                   to_i16(viewer.last_shape));
    // Both strings are seven characters wide.
    console_write(viewer.rotated ? "Rotated" : "       ");
    console_write("\n");
    console_printf("f:%d/%d w:%d h:%d p:%d/%d", viewer.frame, viewer.last_frame, viewer.box_width,
                   viewer.box_height, viewer.palette_index, to_i16(viewer.palette_count));
}

void show_help() {
    move_cursor(0, 0);
    // One row more than the 14 help lines, which leaves a blank row under them.
    for (int i = 0; i < 15; ++i) {
        blank_line();
    }
    move_cursor(0, 0);
    for (const char* line : HELP_LINES) {
        console_write(line);
    }
    console_wait_key();
    move_cursor(0, 0);
    // The fifteenth row is still blank from the first wipe, so 14 are enough here.
    for (int i = 0; i < 14; ++i) {
        blank_line();
    }
}
