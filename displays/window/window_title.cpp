// The window's title: what the viewer shows, in words, kept across windows.
#include <SDL.h>

#include <string>

#include "displays/window/window_display.h"
#include "displays/window/window_internal.h"

namespace {
std::string current_title = "morvel";
} // namespace

const char* window::title() {
    return current_title.c_str();
}

void window::set_title(const char* text) {
    if (text == nullptr || current_title == text) {
        return; // the same title again: nothing for the window manager to redraw
    }
    current_title = text;
    if (SDL_Window* shown = sdl_window()) {
        SDL_SetWindowTitle(shown, current_title.c_str());
    }
}
