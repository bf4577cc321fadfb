// The window's title: what the viewer shows, in words, kept across windows.
#include <SDL.h>

#include <string>

#include "displays/window/sdl_display.h"
#include "displays/window/sdl_internal.h"

namespace {
std::string title = "morvel";
} // namespace

const char* sdl_title() {
    return title.c_str();
}

void sdl_set_title(const char* text) {
    if (text == nullptr || title == text) {
        return; // the same title again: nothing for the window manager to redraw
    }
    title = text;
    if (SDL_Window* window = sdl_window()) {
        SDL_SetWindowTitle(window, title.c_str());
    }
}
