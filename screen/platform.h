// The display and console operations the viewer relies on: the video modes, the palette,
// pixel plots and box fills, the text cursor, text output over the picture and key input.
// The viewer calls nothing else of the machine; the display chosen from the program's table
// (screen/display.h: a window, the terminal, an in-memory screen, a web page) supplies the few
// operations behind these.
#pragma once

#include <cstdint>

// Video mode numbers as the PC video BIOS numbers them.
constexpr std::uint8_t MODE_TEXT = 0x03;
constexpr std::uint8_t MODE_320X200 = 0x13;
constexpr std::uint8_t MODE_640X480 = 0x65; // low byte of the VESA mode, as the BIOS reports it

// Drawing mode of plots and fills; the viewer only ever passes PIXEL_SET.
enum PixelMode : int { PIXEL_NONE = 0, PIXEL_SET = 1, PIXEL_XOR = 2, PIXEL_OR = 3, PIXEL_AND = 4 };

// --- video mode -------------------------------------------------------------------------------
// Current video mode number (MODE_TEXT before any graphics mode).
std::uint8_t bios_get_mode();
// Sets a mode and clears the screen; MODE_TEXT leaves graphics (closes the window).
void bios_set_mode(std::uint8_t mode);

// --- graphics library --------------------------------------------------------------------------
// Non-zero when a display the viewer can drive exists; sets the mode found again afterwards.
int gfx_detect();
// Video memory in KB as found by gfx_detect (0 before detection ran).
int gfx_video_memory();
// 320 x 200 x 256, clip window 0-319 x 0-199. Returns 1 on success.
int gfx_set_320x200();
// 640 x 480 x 256, clip window 0-639 x 0-479. Returns 1 on success.
int gfx_set_640x480();
// DAC entries first..last take table[3*i..3*i+2] (6-bit red, green, blue) unchanged.
void gfx_load_palette(const std::uint8_t* table, int first, int last);
// One pixel; outside the clip window it is skipped.
void gfx_plot(PixelMode mode, int colour, int x, int y);
// Every pixel between both corners, corners included, either order; clipped like gfx_plot.
void gfx_fill_box(PixelMode mode, int colour, int x1, int y1, int x2, int y2);

// --- console -----------------------------------------------------------------------------------
// Places the text cursor at a character cell; the next text output begins there.
void move_cursor(int column, int row);
// Writes text (code page 437 bytes) at the cursor: over the picture in a graphics mode,
// to the terminal in text mode. "\n" goes to the start of the next row.
void console_write(const char* text);
// printf-style formatting into console_write; output longer than 1023 bytes is cut.
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Reads characters up to Enter, echoed at the cursor, into buffer (at most size - 1 kept,
// NUL-terminated). Returns the number stored, or -1 when input ended before any character
// came, in which case buffer is left as it was.
int console_read_line(char* buffer, int size);
// One keystroke, not echoed: 1-255 for an ordinary key; 0 then the PC scan code for an
// extended key. Once input has ended (window closed, script exhausted) it returns Esc (27).
int console_read_key();
// The browsing loop's wait: one keystroke as console_read_key, or KEY_FILES_CHANGED when a
// watched file (screen/file_watch.h) changed first, with changes set to its WatchTarget bits.
// Never a key: key codes are 0-255.
constexpr int KEY_FILES_CHANGED = -3;
int console_read_key_or_change(int& changes);
// One read key whose value is dropped, with the scan code of an extended key.
void console_wait_key();

// --- outside the screen --------------------------------------------------------------------
// What the screen shows, in words, where the display has a place for them (a window's title),
// UTF-8; nothing where it hasn't.
void screen_set_title(const char* text);
// A message the screen lost to what was written over it (the palette loader's under the shape
// prompt), told where the display has a place outside the screen (a terminal's row below the
// picture) and not already in its title; "" once it no longer stands. UTF-8, one line.
void screen_set_note(const char* text);
