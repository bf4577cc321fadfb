// The present benchmark's view into SDL: the viewer's window as SDL sees it, and a window
// surface of the probe's own.
#include "bench/window_probe.h"

#include <SDL.h>

#include <cstdint>

#include "framebuffer/framebuffer.h"

namespace {

// SDL owns the surface and frees it with its window, so the two pointers are set and cleared
// together; surface_scale counts only while surface is non-null.
SDL_Window* surface_window = nullptr;
SDL_Surface* surface = nullptr;
int surface_scale = 1;

// The first window SDL has (the viewer's), or null.
SDL_Window* viewer_window() {
    // Window ids start at 1, since SDL keeps 0 for no window; the lowest live id below 16 wins.
    for (Uint32 id = 1; id < 16; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id)) {
            return window;
        }
    }
    return nullptr;
}

} // namespace

std::string window_probe_label() {
    SDL_Window* window = viewer_window();
    if (window == nullptr) {
        return "none 0x0";
    }
    std::string name = "window surface";
    // A window without a renderer gives null here, and the default name stands.
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    SDL_RendererInfo info;
    if (renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0) {
        name = info.name;
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    return name + " " + std::to_string(width) + "x" + std::to_string(height);
}

bool probe_surface_open(int scale) {
    probe_surface_close();
    surface_window = SDL_CreateWindow("morvel surface", 0, 0, 640 * scale, 480 * scale, 0);
    surface = surface_window != nullptr ? SDL_GetWindowSurface(surface_window) : nullptr;
    // The present step writes whole 32-bit pixels, so any other depth is refused; closing also
    // destroys a window that got no surface.
    if (surface == nullptr || surface->format->BytesPerPixel != 4) {
        probe_surface_close();
        return false;
    }
    surface_scale = scale;
    return true;
}

void probe_surface_present() {
    if (surface == nullptr) {
        return;
    }
    SDL_LockSurface(surface);
    // The pitch is in bytes, the converter's stride in pixels: at scale 2 an unpadded row is 5120
    // bytes, giving 1280.
    screen_to_argb_scaled(static_cast<std::uint32_t*>(surface->pixels), surface->pitch / 4,
                          surface_scale);
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(surface_window);
}

std::string probe_surface_format() {
    return surface != nullptr ? SDL_GetPixelFormatName(surface->format->format) : "";
}

void probe_surface_close() {
    if (surface_window != nullptr) {
        SDL_DestroyWindow(surface_window);
    }
    // Cleared so that a repeated close, or a present after it, finds nothing to touch.
    surface_window = nullptr;
    surface = nullptr;
}
