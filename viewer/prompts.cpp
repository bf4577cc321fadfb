/*
 * Asks for shape numbers and archive paths over the picture and switches the viewer to another
 * archive. A typed path goes from prompt_load_file through load_archive to choose_shape, while a
 * dropped file enters at load_archive. Both prompts read into viewer.line_buffer, so the shape
 * prompt overwrites the path typed before it; load_archive uses its shown text before that point
 * only.
 */
#include "viewer/prompts.h"

#include <cctype>
#include <string>

#include "formats/flx.h"
#include "screen/platform.h"
#include "text/cp437.h"
#include "viewer/live_reload.h"
#include "viewer/state.h"
#include "viewer/text_overlay.h"

namespace {

constexpr int LAST_ROW = 24;

} // namespace

std::int16_t prompt_shape_number() {
    move_cursor(0, 0);
    console_write("Enter shape number to display\n");
    console_read_line(viewer.line_buffer, LINE_BUFFER_SIZE);
    const std::int32_t number = parse_decimal(viewer.line_buffer);
    move_cursor(0, 0);
    // One wipe for the question and one for the line typed under it; the load prompt, with two
    // rows of text, needs three.
    blank_line();
    blank_line();
    // Keeps the low 16 bits: 65537 becomes 1, and 40000 becomes -25536.
    return to_i16(number);
}

void choose_shape() {
    viewer.shape = prompt_shape_number();
    viewer.last_shape = flx_last_entry(viewer.shape_file.get());
    // Just the upper end is fitted; a negative number stays as it is and is drawn as an empty
    // entry.
    if (viewer.shape > viewer.last_shape) {
        viewer.shape = to_i16(viewer.last_shape);
    }
}

std::int32_t parse_decimal(const char* text) {
    const char* p = text;
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p)) != 0) {
        ++p;
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    std::int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        // Checked after each digit, so the 64-bit value can't overflow. "-2147483648" also ends
        // here, and INT32_MIN is its exact value.
        if (value > INT32_MAX) {
            return negative ? INT32_MIN : INT32_MAX;
        }
        ++p;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

void prompt_load_file() {
    move_cursor(0, 0);
    console_write("Enter path and filename to load\n");
    console_write("i.e. \\varkand7\\static\\shapes.vga\n");
    console_read_line(viewer.line_buffer, LINE_BUFFER_SIZE);
    move_cursor(0, 0);
    blank_line();
    blank_line();
    blank_line();
    // The line holds code page 437 characters as typed; the file system names files in UTF-8.
    load_archive(
        cp437_to_utf8(viewer.line_buffer, std::char_traits<char>::length(viewer.line_buffer)),
        viewer.line_buffer);
}

void load_archive(const std::string& path, const char* shown) {
    // Opened beside the archive in use, so a failure leaves shape_file and its picture as they
    // were.
    viewer.candidate_file.reset(archive_open(path.c_str()));
    if (viewer.candidate_file == nullptr) {
        move_cursor(0, LAST_ROW);
        blank_line();
        move_cursor(0, LAST_ROW);
        console_printf("Couldn't load %-25s", shown);
        console_wait_key();
        return;
    }
    viewer.shape_file = std::move(viewer.candidate_file);
    watch_viewer_files(path.c_str()); // the palettes beside the new archive too
    choose_shape();
}
