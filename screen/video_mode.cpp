// Video modes: text mode is the terminal, a graphics mode is the framebuffer shown by the
// display chosen.
#include "screen/video_mode.h"

#include "framebuffer/framebuffer.h"
#include "screen/console_grid.h"
#include "screen/display_choice.h"
#include "screen/platform.h"

namespace {
std::uint8_t current_mode = MODE_TEXT;
bool detected = false;
int video_memory_kb = 0;
int mode_width = 0;
int mode_height = 0;

// Enters a graphics mode of the given size with a cleared screen and text grid.
void enter_graphics(std::uint8_t mode, int width, int height) {
    current_mode = mode;
    mode_width = width;
    mode_height = height;
    screen_reset(width, height);
    console_grid_reset(width, height);
    display_open(width, height);
}
} // namespace

void video_mode_reset() {
    current_mode = MODE_TEXT;
    detected = false;
    video_memory_kb = 0;
    mode_width = mode_height = 0;
    screen_reset(0, 0);
    console_reset();
}

int video_mode_width() {
    return mode_width;
}

int video_mode_height() {
    return mode_height;
}

std::uint8_t bios_get_mode() {
    return current_mode;
}

void bios_set_mode(std::uint8_t mode) {
    switch (mode) {
    case MODE_320X200:
        enter_graphics(mode, 320, 200);
        break;
    case MODE_640X480:
        enter_graphics(mode, 640, 480);
        break;
    default:
        // Any other mode is text: the window closes and the terminal is the screen again.
        if (current_mode != MODE_TEXT) {
            display_close();
        }
        current_mode = MODE_TEXT;
        mode_width = mode_height = 0;
        screen_reset(0, 0);
        console_grid_reset(0, 0);
        break;
    }
}

void screen_set_title(const char* text) {
    display_set_title(text);
}

void screen_set_note(const char* text) {
    display_set_note(text);
}

int gfx_detect() {
    detected = display_start();
    video_memory_kb = detected ? display_video_memory_kb() : 0;
    // Detection ends by setting the current mode again, which leaves the screen as it was found.
    bios_set_mode(current_mode);
    return detected ? 1 : 0;
}

int gfx_video_memory() {
    return video_memory_kb;
}

int gfx_set_320x200() {
    bios_set_mode(MODE_320X200);
    return 1;
}

int gfx_set_640x480() {
    if (!detected) {
        return 0;
    }
    bios_set_mode(MODE_640X480);
    return 1;
}
