// The SDL2 window that shows a graphics mode: the framebuffer, converted through the palette,
// scaled by a whole number with nearest-neighbour sampling and centred with black borders.
// MORVEL_SCALE, MORVEL_FULLSCREEN and MORVEL_ASPECT choose the window's scale, desktop full
// screen and 4:3 display of 320 x 200.
//
// Two ways to the window. With square pixels the framebuffer is converted and enlarged
// straight into the window's surface (X11 shared memory, without GL): the fastest present and
// the quickest start. The 4:3 display needs a smooth last step and goes through a renderer
// and a streaming texture, as does a window whose surface is not 32-bit RGB, and any run where
// the user chose a renderer with SDL_RENDER_DRIVER.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "displays/window/window_display.h"
#include "displays/window/window_internal.h"
#include "framebuffer/framebuffer.h"
#include "text/printable.h"

namespace {

SDL_Window* sdl_win = nullptr;
bool use_surface = false;                 // the window shows its surface; no renderer
bool surface_stale = true;                // the surface was remade or moved: fill it all again
SDL_Rect surface_dst{0, 0, 0, 0};         // where the surface holds the picture now
std::vector<std::uint32_t> shrink_buffer; // the picture at scale 1, for a window too small
SDL_Renderer* renderer = nullptr;
SDL_Texture* picture = nullptr; // the mode's pixels, mode_width x mode_height
SDL_Texture* stretch = nullptr; // whole-number enlargement on the way to 4:3
int stretch_width = 0;
int stretch_height = 0;
int mode_width = 0;
int mode_height = 0;
bool has_picture = false;
SDL_Rect windowed{0, 0, 0, 0}; // the window's place and size before full screen
DisplaySettings given;         // as the display was started with
DisplayFrame frame;            // the frame last presented, for redraws

// The window's settings; at the first call, the warnings of a bad MORVEL_SCALE and a bad
// MORVEL_ASPECT are written to stderr, in that order. A scale of 0: the largest that fits.
const DisplaySettings& window_setup() {
    static bool told = false;
    if (!told) {
        told = true;
        for (const std::string* warning : {&given.scale_warning, &given.aspect_warning}) {
            if (!warning->empty()) {
                std::fprintf(stderr, "%s\n", warning->c_str());
            }
        }
    }
    return given;
}

// The picture's shape on the display: the mode's own, or 4:3 when asked for (320 x 200 is
// then shown as 320 x 240; 640 x 480 is 4:3 already).
void shown_size(int& width, int& height) {
    width = mode_width;
    height = window_setup().aspect_4_3 ? mode_width * 3 / 4 : mode_height;
}

// The largest whole scale at which width x height leaves a tenth of the usable desktop free;
// at least 1.
int default_scale(int width, int height) {
    SDL_Rect desk{0, 0, 0, 0};
    const int display = sdl_win != nullptr ? std::max(SDL_GetWindowDisplayIndex(sdl_win), 0) : 0;
    if (SDL_GetDisplayUsableBounds(display, &desk) != 0 || desk.w <= 0 || desk.h <= 0) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(display, &mode) != 0) {
            return 2;
        }
        desk.w = mode.w;
        desk.h = mode.h;
    }
    const int fit = std::min(desk.w * 9 / 10 / width, desk.h * 9 / 10 / height);
    return std::clamp(fit, 1, MAX_SCALE);
}

// The window's size for the current mode: the shown size times MORVEL_SCALE, or times the
// largest scale that fits the desktop.
void default_window_size(int& width, int& height) {
    shown_size(width, height);
    const int scale =
        window_setup().scale > 0 ? window_setup().scale : default_scale(width, height);
    width *= scale;
    height *= scale;
}

// Where the picture goes in an output of out_w x out_h: the largest whole-number scale of
// width x height that fits, centred; when not even scale 1 fits, the largest rectangle of the
// picture's shape that does.
SDL_Rect place_picture(int out_w, int out_h, int width, int height) {
    SDL_Rect dst{0, 0, width, height};
    const int k = std::min(out_w / width, out_h / height);
    if (k >= 1) {
        dst.w = width * k;
        dst.h = height * k;
    } else if (out_w * height <= out_h * width) {
        dst.w = out_w;
        dst.h = std::max(out_w * height / width, 1);
    } else {
        dst.h = out_h;
        dst.w = std::max(out_h * width / height, 1);
    }
    dst.x = (out_w - dst.w) / 2;
    dst.y = (out_h - dst.h) / 2;
    return dst;
}

// Frees the 4:3 target; the next render makes it again at the size it needs.
void destroy_stretch() {
    if (stretch != nullptr) {
        SDL_DestroyTexture(stretch);
        stretch = nullptr;
    }
    stretch_width = stretch_height = 0;
}

// The 4:3 path: the picture enlarged by whole numbers into a target at least as large as dst,
// whose last, small step down to dst is smooth. Returns the target, or nullptr when the
// renderer can't draw into textures (the picture is then stretched directly).
SDL_Texture* enlarged_picture(const SDL_Rect& dst) {
    const int kx = (dst.w + mode_width - 1) / mode_width;
    const int ky = (dst.h + mode_height - 1) / mode_height;
    const int width = mode_width * kx;
    const int height = mode_height * ky;
    if (stretch == nullptr || width != stretch_width || height != stretch_height) {
        destroy_stretch();
        stretch = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                    width, height);
        if (stretch == nullptr) {
            return nullptr;
        }
        SDL_SetTextureScaleMode(stretch, SDL_ScaleModeLinear);
        stretch_width = width;
        stretch_height = height;
    }
    if (SDL_SetRenderTarget(renderer, stretch) != 0) {
        return nullptr;
    }
    SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    return stretch;
}

// Draws the current texture into the window with black borders and shows it.
void render() {
    int out_w = 0;
    int out_h = 0;
    if (SDL_GetRendererOutputSize(renderer, &out_w, &out_h) != 0 || out_w <= 0 || out_h <= 0) {
        return;
    }
    SDL_Rect dst{0, 0, 0, 0};
    SDL_Texture* source = nullptr;
    if (has_picture) {
        int width = 0;
        int height = 0;
        shown_size(width, height);
        dst = place_picture(out_w, out_h, width, height);
        source = picture;
        if (height != mode_height) {
            if (SDL_Texture* enlarged = enlarged_picture(dst)) {
                source = enlarged;
            }
        }
    }
    // A picture that covers the whole output leaves no border to clear.
    const bool covers =
        source != nullptr && dst.x == 0 && dst.y == 0 && dst.w == out_w && dst.h == out_h;
    if (!covers) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    if (source != nullptr) {
        SDL_RenderCopy(renderer, source, nullptr, &dst);
    }
    SDL_RenderPresent(renderer);
}

// True when the surface takes the frame's 0xAARRGGBB pixels as they are.
bool surface_fits(const SDL_Surface* surface) {
    return surface != nullptr && surface->format->BytesPerPixel == 4 &&
           surface->format->Rmask == 0x00FF0000U && surface->format->Gmask == 0x0000FF00U &&
           surface->format->Bmask == 0x000000FFU && surface->pitch % 4 == 0;
}

// The picture shrunk into dst of a surface smaller than the mode, nearest neighbour.
void shrink_into(std::uint32_t* pixels, int pitch, const SDL_Rect& dst) {
    shrink_buffer.resize(static_cast<std::size_t>(mode_width) * mode_height);
    frame.to_argb(shrink_buffer.data(), mode_width, 1);
    for (int y = 0; y < dst.h; ++y) {
        const std::uint32_t* from =
            shrink_buffer.data() +
            static_cast<std::ptrdiff_t>(y * mode_height / dst.h) * mode_width;
        std::uint32_t* to = pixels + static_cast<std::ptrdiff_t>(dst.y + y) * pitch + dst.x;
        for (int x = 0; x < dst.w; ++x) {
            to[x] = from[x * mode_width / dst.w];
        }
    }
}

// The surface path of render: converts the framebuffer into the window's surface when asked
// to, or when the surface was remade (a resize, full screen) or the picture moved, since its
// old pixels are then gone; fills the borders black only in that case. Shows the surface.
void render_surface(bool convert) {
    SDL_Surface* surface = SDL_GetWindowSurface(sdl_win);
    if (!surface_fits(surface)) {
        return;
    }
    const bool showable = has_picture && frame.to_argb != nullptr && frame.width == mode_width &&
                          frame.height == mode_height;
    SDL_Rect dst{0, 0, 0, 0};
    if (showable) {
        dst = place_picture(surface->w, surface->h, mode_width, mode_height);
    }
    const bool whole_scale = !showable || (dst.w >= mode_width && dst.h >= mode_height);
    const bool moved = dst.x != surface_dst.x || dst.y != surface_dst.y || dst.w != surface_dst.w ||
                       dst.h != surface_dst.h;
    const bool refill = surface_stale || moved || !whole_scale;
    if (refill || (convert && showable)) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
            return;
        }
        if (refill) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        }
        if (showable) {
            auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
            const int pitch = surface->pitch / 4;
            if (whole_scale) {
                frame.to_argb(pixels + static_cast<std::ptrdiff_t>(dst.y) * pitch + dst.x, pitch,
                              dst.w / mode_width);
            } else {
                shrink_into(pixels, pitch, dst);
            }
        }
        if (SDL_MUSTLOCK(surface)) {
            SDL_UnlockSurface(surface);
        }
    }
    surface_stale = false;
    surface_dst = dst;
    if (convert && !refill && showable) {
        // A present that changed only the picture: the borders on screen are black already.
        // A redraw (an expose) sends everything, since the borders may be gone too.
        SDL_UpdateWindowSurfaceRects(sdl_win, &dst, 1);
    } else {
        SDL_UpdateWindowSurface(sdl_win);
    }
}

// Marks the surface stale when SDL remakes it: after a change of the window's size its old
// pixels are gone, whether or not a redraw came between two changes.
int watch_window(void* /*unused*/, SDL_Event* event) {
    if (event->type == SDL_WINDOWEVENT && sdl_win != nullptr &&
        event->window.windowID == SDL_GetWindowID(sdl_win) &&
        (event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
         event->window.event == SDL_WINDOWEVENT_RESIZED)) {
        surface_stale = true;
    }
    return 0;
}

// Shows the picture by whichever path the window uses; convert: the framebuffer changed.
void show(bool convert) {
    if (use_surface) {
        render_surface(convert);
    } else {
        render();
    }
}

// True when the picture can go straight into the window's surface: square pixels, and no
// renderer chosen by the user. Then framebuffer acceleration is turned off (unless the user
// set SDL_FRAMEBUFFER_ACCELERATION), so that the surface is plain X11 shared memory rather
// than a GL texture.
bool surface_wanted() {
    const char* driver = std::getenv("SDL_RENDER_DRIVER");
    if (window_setup().aspect_4_3 || (driver != nullptr && *driver != '\0')) {
        return false;
    }
    const char* accel = std::getenv("SDL_FRAMEBUFFER_ACCELERATION");
    if (accel == nullptr || *accel == '\0') {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    return true;
}

// Creates the streaming texture of the mode's size. False (with the reason on stderr) when
// SDL can't.
bool create_picture() {
    if (use_surface) {
        has_picture = false;
        surface_stale = true;
        return true;
    }
    if (picture != nullptr) {
        SDL_DestroyTexture(picture);
    }
    destroy_stretch();
    has_picture = false;
    picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                mode_width, mode_height);
    if (picture == nullptr) {
        std::fprintf(stderr, "morvel: cannot create the screen texture: %s\n",
                     printable(SDL_GetError()).c_str());
        return false;
    }
    SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
    return true;
}

// Creates the window and its renderer for the current mode. False (with the reason on
// stderr, and nothing left half made) when SDL can't.
bool create_window() {
    int width = 0;
    int height = 0;
    default_window_size(width, height);
    use_surface = surface_wanted();
    // Hidden until the renderer exists: a renderer may have to make the window anew, and the
    // window that appears should be the one that stays.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    if (window_setup().fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    sdl_win = SDL_CreateWindow(window::title(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width, height, flags);
    if (sdl_win == nullptr) {
        std::fprintf(stderr, "morvel: cannot open a window: %s\n",
                     printable(SDL_GetError()).c_str());
        return false;
    }
    if (use_surface && !surface_fits(SDL_GetWindowSurface(sdl_win))) {
        use_surface = false; // a renderer converts to whatever the window takes
    }
    if (use_surface) {
        surface_stale = true;
        surface_dst = SDL_Rect{0, 0, 0, 0};
        SDL_AddEventWatch(watch_window, nullptr);
    } else {
        renderer = SDL_CreateRenderer(sdl_win, -1, SDL_RENDERER_ACCELERATED);
        if (renderer == nullptr) {
            renderer = SDL_CreateRenderer(sdl_win, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!use_surface && renderer == nullptr) {
        std::fprintf(stderr, "morvel: cannot draw in the window: %s\n",
                     printable(SDL_GetError()).c_str());
        SDL_DestroyWindow(sdl_win);
        sdl_win = nullptr;
        return false;
    }
    SDL_ShowWindow(sdl_win);
    SDL_StartTextInput();
    return true;
}

} // namespace

void window::keep_settings(const DisplaySettings& settings) {
    given = settings;
}

SDL_Window* window::sdl_window() {
    return sdl_win;
}

bool window::is_open() {
    return sdl_win != nullptr && (use_surface || picture != nullptr);
}

// The screen is unchanged since the last present whenever this is called (the key read
// presents first), so a surface that lost its pixels is filled from the frame again.
void window::redraw() {
    if (is_open()) {
        show(false);
    }
}

void window::toggle_fullscreen() {
    if (sdl_win == nullptr) {
        return;
    }
    const bool full = (SDL_GetWindowFlags(sdl_win) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!full) {
        SDL_GetWindowPosition(sdl_win, &windowed.x, &windowed.y);
        SDL_GetWindowSize(sdl_win, &windowed.w, &windowed.h);
        SDL_SetWindowFullscreen(sdl_win, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(sdl_win, 0);
        // Without a window manager the X server never resizes the window, but SDL still
        // believes it took the desktop's size; setting the old size and place again keeps
        // SDL's idea of the window and the real one the same.
        if (windowed.w <= 0 || windowed.h <= 0) {
            // The window started in full screen: it returns at the mode's own size.
            windowed = SDL_Rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 0, 0};
            default_window_size(windowed.w, windowed.h);
        }
        SDL_SetWindowSize(sdl_win, windowed.w, windowed.h);
        SDL_SetWindowPosition(sdl_win, windowed.x, windowed.y);
    }
    redraw();
}

// Opens the window for a width x height mode, or resizes the open one to the new mode's
// default size (not in full screen). The screen shows black until the next present. On
// failure the reason is on stderr and no window is open; sizes outside the framebuffer's
// limits open nothing.
void window::open(int width, int height) {
    if (width <= 0 || height <= 0 || width > FB_MAX_WIDTH || height > FB_MAX_HEIGHT) {
        return;
    }
    std::string why;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && !start(given, &why)) {
        return;
    }
    // What was said before the window, where no terminal shows it (a fall-back to
    // shapes.vga), is shown before the window opens.
    if (sdl_win == nullptr) {
        show_unseen_text(false);
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const bool resize = sdl_win != nullptr && (width != mode_width || height != mode_height);
    mode_width = width;
    mode_height = height;
    if (sdl_win == nullptr) {
        if (!create_window()) {
            return;
        }
    } else if (resize) {
        // In full screen the new size waits for the return to a window.
        windowed = SDL_Rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 0, 0};
        default_window_size(windowed.w, windowed.h);
        if ((SDL_GetWindowFlags(sdl_win) & SDL_WINDOW_FULLSCREEN) == 0) {
            SDL_SetWindowSize(sdl_win, windowed.w, windowed.h);
        }
    }
    if (!create_picture()) {
        close();
        return;
    }
    show(false);
}

// Hides the window for good (nothing when none is open) and drops the key and window events
// still queued for it. The terminal is left alone.
void window::close() {
    destroy_stretch();
    if (picture != nullptr) {
        SDL_DestroyTexture(picture);
        picture = nullptr;
    }
    if (renderer != nullptr) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (use_surface) {
        SDL_DelEventWatch(watch_window, nullptr);
        use_surface = false;
        shrink_buffer = std::vector<std::uint32_t>();
    }
    surface_stale = true;
    surface_dst = SDL_Rect{0, 0, 0, 0};
    if (sdl_win != nullptr) {
        SDL_StopTextInput();
        // The window is hidden, not destroyed: SDL wakes its event wait by sending the window
        // an event over a second connection, and the server may take that event after a
        // destroy sent at once over the first one, which ends the program with an X error.
        // A hidden window is gone for the user; it ends with the program's display connection
        // (see window::start in window_system.cpp).
        SDL_HideWindow(sdl_win);
        sdl_win = nullptr;
        SDL_FlushEvents(SDL_WINDOWEVENT, SDL_SYSWMEVENT);
        SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTEDITING_EXT);
    }
    has_picture = false;
    windowed = SDL_Rect{0, 0, 0, 0};
    mode_width = mode_height = 0;
    frame = DisplayFrame{};
}

// Converts the frame into the window's surface or the texture and shows it, when it changed
// since the last present; then it counts as unchanged. Does nothing without a window, or when
// the frame's size is not the mode's.
bool window::present(const DisplayFrame& shown) {
    if (!is_open() || shown.width != mode_width || shown.height != mode_height) {
        return false;
    }
    frame = shown;
    if (!frame.changed()) {
        return false;
    }
    if (use_surface) {
        has_picture = true;
        render_surface(true);
        return true;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(picture, nullptr, &pixels, &pitch) != 0) {
        return false;
    }
    if (pitch % 4 == 0) {
        frame.to_argb(static_cast<std::uint32_t*>(pixels), pitch / 4, 1);
    } else {
        std::vector<std::uint32_t> argb(static_cast<std::size_t>(mode_width) * mode_height);
        frame.to_argb(argb.data(), mode_width, 1);
        for (int y = 0; y < mode_height; ++y) {
            std::memcpy(static_cast<char*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch,
                        argb.data() + static_cast<std::ptrdiff_t>(y) * mode_width,
                        static_cast<std::size_t>(mode_width) * 4);
        }
    }
    SDL_UnlockTexture(picture);
    has_picture = true;
    render();
    return true;
}
