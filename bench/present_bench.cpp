// present: the window display showing the 640 x 480 framebuffer, as the viewer does before it
// waits for a key: palette conversion into the streaming texture, upload, scaled copy into
// the window and present. Run under Xvfb by scripts/bench.sh, once per renderer (chosen with
// SDL's own variables: SDL_RENDER_DRIVER, SDL_FRAMEBUFFER_ACCELERATION) and at the window
// scale MORVEL_SCALE gives (2 there).
//
// Each benchmark runs 1,000 presents and reports the median and the 99th percentile of the
// single presents, and their ratios to the limits: a tenth of a 60 Hz refresh for repaint
// and present together (median 1.5 ms, 99th percentile 2.5 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "bench/window_probe.h"
#include "displays/window/window_entry.h"
#include "framebuffer/framebuffer.h"
#include "screen/display.h"
#include "screen/display_choice.h"
#include "screen/platform.h"
#include "viewer/shape_draw.h"
#include "viewer/state.h"
#include "viewer/text_overlay.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int PRESENTS = 1000;
constexpr double LIMIT_MEDIAN_MS = 1.5;
constexpr double LIMIT_P99_MS = 2.5;

std::string setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "unset";
}

void report(benchmark::State& state, std::vector<double>& ms) {
    const double median = median_of(ms);
    const double p99 = quantile_of(ms, 0.99);
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["max_ms"] = quantile_of(ms, 1.0);
    state.counters["median_x_limit"] = median / LIMIT_MEDIAN_MS;
    state.counters["p99_x_limit"] = p99 / LIMIT_P99_MS;
    state.SetLabel(window_probe_label() + " SDL_RENDER_DRIVER=" + setting("SDL_RENDER_DRIVER") +
                   " SDL_FRAMEBUFFER_ACCELERATION=" + setting("SDL_FRAMEBUFFER_ACCELERATION"));
}

// The present a key read makes before it waits: the screen's frame to the window, counted as
// shown when the window took it.
void present() {
    if (WINDOW_DISPLAY.present(screen_frame())) {
        screen_frame_shown();
    }
}

// The viewer on the window display alone, its first picture shown; false without a display.
bool open_window() {
    static const Display* const displays[] = {&WINDOW_DISPLAY};
    screen_use_displays(displays);
    std::string why;
    if (!WINDOW_DISPLAY.start(DisplaySettings{}, &why)) {
        return false;
    }
    open_viewer(repaint_archive(), true);
    viewer.status_on = true;
    draw_shape(0, 0);
    show_status();
    present();
    return true;
}

// Palette conversion, upload, scaled copy and present of a changed framebuffer.
void BM_Present(benchmark::State& state) {
    if (!open_window()) {
        state.SkipWithError("no display (run under Xvfb: scripts/bench.sh)");
        return;
    }
    Canvas& screen = screen_canvas();
    std::vector<double> ms;
    ms.reserve(PRESENTS);
    std::uint8_t colour = 0;
    for (auto _ : state) {
        // One pixel changed, so that the present converts and uploads the whole screen.
        canvas_plot(screen, ++colour, 639, 0);
        const auto start = Clock::now();
        present();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    report(state, ms);
    close_viewer();
}
BENCHMARK(BM_Present)->Iterations(PRESENTS)->Unit(benchmark::kMillisecond);

// One pass of the loop's repaint for a 300 x 200 frame (erase, draw, status lines) followed
// by the present the key read makes: what a key costs before the next picture shows.
void BM_RepaintPresent(benchmark::State& state) {
    if (!open_window()) {
        state.SkipWithError("no display (run under Xvfb: scripts/bench.sh)");
        return;
    }
    viewer.rotated = (state.range(0)) != 0;
    std::vector<double> ms;
    ms.reserve(PRESENTS);
    for (auto _ : state) {
        const auto start = Clock::now();
        repaint_frame();
        present();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    report(state, ms);
    close_viewer();
}
BENCHMARK(BM_RepaintPresent)
    ->ArgName("rotated")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(PRESENTS)
    ->Unit(benchmark::kMillisecond);

// The present path suggested for the software case, measured beside the display's: no
// renderer, the screen converted and enlarged straight into a window surface of its own
// (screen_to_argb_scaled), then SDL_UpdateWindowSurface. Run with
// SDL_FRAMEBUFFER_ACCELERATION=0 the surface is X11 shared memory; otherwise SDL backs it
// with a renderer texture of its own.
void BM_RepaintSurfacePresent(benchmark::State& state) {
    if (!open_window()) {
        state.SkipWithError("no display (run under Xvfb: scripts/bench.sh)");
        return;
    }
    constexpr int SCALE = 2;
    if (!probe_surface_open(SCALE)) {
        state.SkipWithError("no 32-bit window surface");
        return;
    }
    std::vector<double> ms;
    ms.reserve(PRESENTS);
    for (auto _ : state) {
        const auto start = Clock::now();
        repaint_frame();
        probe_surface_present();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    report(state, ms);
    state.SetLabel("window surface " + probe_surface_format() +
                   " SDL_FRAMEBUFFER_ACCELERATION=" + setting("SDL_FRAMEBUFFER_ACCELERATION"));
    probe_surface_close();
    close_viewer();
}
BENCHMARK(BM_RepaintSurfacePresent)->Iterations(PRESENTS)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
