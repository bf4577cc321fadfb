// Text at the cursor, over the picture in a graphics mode or on the terminal in text mode, and
// key and line input.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "framebuffer/framebuffer.h"
#include "framebuffer/text_cells.h"
#include "screen/console_grid.h"
#include "screen/display_choice.h"
#include "screen/key_wait.h"
#include "screen/platform.h"
#include "screen/scan_codes.h"
#include "text/cp437.h"
#include "text/font.h"

namespace {

constexpr int MAX_COLUMNS = 80;
constexpr int MAX_ROWS = 60;

int columns = 0;
int rows = 0;
int cell_height = 8;
int cursor_column = 0;
int cursor_row = 0;
bool input_ended = false;
unsigned char grid[MAX_ROWS][MAX_COLUMNS];

bool graphics_active() {
    return columns > 0 && rows > 0;
}

// Goes to the start of the next row; on the last row the cursor stays there, since the
// picture never scrolls.
void new_row() {
    cursor_column = 0;
    if (cursor_row < rows - 1) {
        ++cursor_row;
    }
}

// Paints count characters at the cursor as glyphs and advances it, wrapping past the last
// column. Past the last cell of the last row text is dropped: the picture never scrolls. The
// screen paints the cells when it is next written, read or shown (framebuffer/text_cells.h).
void put_glyphs(const unsigned char* codes, std::size_t count) {
    while (count > 0) {
        if (cursor_column >= columns) {
            if (cursor_row >= rows - 1) {
                return;
            }
            new_row();
        }
        const auto n = static_cast<int>(
            std::min<std::size_t>(count, static_cast<std::size_t>(columns - cursor_column)));
        text_cells_put(codes, n, cursor_column, cursor_row);
        std::memcpy(&grid[cursor_row][cursor_column], codes, static_cast<std::size_t>(n));
        cursor_column += n;
        codes += n;
        count -= static_cast<std::size_t>(n);
    }
}

void put_glyph(unsigned char code) {
    put_glyphs(&code, 1);
}

// The characters that move the cursor instead of painting a glyph.
constexpr const char* CONTROLS = "\n\r\b\a";

void put_control(unsigned char code) {
    switch (code) {
    case '\n':
        new_row();
        break;
    case '\r':
        cursor_column = 0;
        break;
    case '\b':
        cursor_column = std::max(cursor_column - 1, 0);
        break;
    default: // '\a'
        break;
    }
}

// Moves the cursor one cell back, to the end of the row above from column 0.
void step_back() {
    if (cursor_column > 0) {
        --cursor_column;
    } else if (cursor_row > 0) {
        --cursor_row;
        cursor_column = columns - 1;
    }
}

} // namespace

void console_grid_reset(int width, int height) {
    cell_height = height > 200 ? 16 : 8;
    columns = std::min(width / 8, MAX_COLUMNS);
    rows = std::min(height / cell_height, MAX_ROWS);
    cursor_column = 0;
    cursor_row = 0;
    std::memset(grid, 0, sizeof grid);
    text_cells_reset(cell_height == 16 ? &FONT_8X16[0][0] : &FONT_8X8[0][0], cell_height, columns,
                     rows);
}

void console_reset() {
    console_grid_reset(0, 0);
    input_ended = false;
    key_wait_reset();
}

int console_columns() {
    return columns;
}
int console_rows() {
    return rows;
}
int console_cell_height() {
    return cell_height;
}

unsigned char console_char_at(int column, int row) {
    if (column < 0 || row < 0 || column >= columns || row >= rows) {
        return 0;
    }
    return grid[row][column];
}

std::string console_row_text(int row) {
    std::string text;
    for (int c = 0; c < columns; ++c) {
        const unsigned char code = console_char_at(c, row);
        text.push_back(code == 0 ? ' ' : static_cast<char>(code));
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

void move_cursor(int column, int row) {
    if (!graphics_active()) {
        return;
    }
    cursor_column = std::clamp(column, 0, columns - 1);
    cursor_row = std::clamp(row, 0, rows - 1);
}

void console_write(const char* text) {
    const std::size_t length = std::strlen(text);
    if (!graphics_active()) {
        const std::string utf8 = cp437_to_utf8(text, length);
        display_terminal_write(utf8.data(), utf8.size());
        return;
    }
    const auto* codes = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < length) {
        // The glyphs up to the next control character, then that character. The text holds
        // no NUL before length, so the search ends there at the latest.
        std::size_t end = i + std::strcspn(text + i, CONTROLS);
        put_glyphs(codes + i, end - i);
        if (end < length) {
            put_control(codes[end]);
            ++end;
        }
        i = end;
    }
}

void console_printf(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): started just above
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    console_write(text);
}

int console_read_key() {
    if (input_ended) {
        return KEY_ESC;
    }
    const int key = key_wait(nullptr);
    if (key < 0) {
        input_ended = true;
        return KEY_ESC;
    }
    return key;
}

int console_read_key_or_change(int& changes) {
    changes = 0;
    if (input_ended) {
        return KEY_ESC;
    }
    const int key = key_wait(&changes);
    if (key == KEY_FILES_CHANGED) {
        return KEY_FILES_CHANGED;
    }
    if (key < 0) {
        input_ended = true;
        return KEY_ESC;
    }
    return key;
}

void console_wait_key() {
    if (console_read_key() == 0 && !input_ended) {
        console_read_key();
    }
}

int console_read_line(char* buffer, int size) {
    std::string typed;
    bool any = false;
    const auto keep = static_cast<std::size_t>(std::max(size - 1, 0));
    for (;;) {
        const int key = input_ended ? -1 : key_wait(nullptr);
        if (key < 0) {
            input_ended = true;
            if (!any) {
                return -1;
            }
            break;
        }
        any = true;
        if (key == 0) {
            // An extended key has no place in a line: drop its scan code too.
            if (key_wait(nullptr) < 0) {
                input_ended = true;
                break;
            }
            continue;
        }
        if (key == KEY_ENTER || key == KEY_LINE_FEED) {
            console_write("\n");
            break;
        }
        if (key == KEY_BACKSPACE || key == KEY_DELETE) {
            if (!typed.empty()) {
                typed.pop_back();
                if (graphics_active()) {
                    step_back();
                    const int column = cursor_column;
                    const int row = cursor_row;
                    put_glyph(' ');
                    grid[row][column] = 0;
                    cursor_column = column;
                    cursor_row = row;
                } else {
                    console_write("\b \b");
                }
            }
            continue;
        }
        if (key < 32) {
            continue;
        }
        if (typed.size() < keep) {
            typed.push_back(static_cast<char>(key));
            const char echo[2] = {static_cast<char>(key), '\0'};
            console_write(echo);
        }
    }
    if (size > 0) {
        std::memcpy(buffer, typed.data(), typed.size());
        buffer[typed.size()] = '\0';
    }
    return static_cast<int>(typed.size());
}
