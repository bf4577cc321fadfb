// repaint: one full pass of the browsing loop's repaint (erase the old box, draw the frame,
// write the status lines) for a 300 x 200 frame at 640 x 480, on the memory display; and
// screen_to_argb, the palette conversion every present does, beside it.
//
// Counters: budget_% is the time as a share of the 1.5 ms that repaint and present together
// may take.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/bench_data.h"
#include "displays/memory/memory_display.h"
#include "framebuffer/framebuffer.h"
#include "screen/platform.h"
#include "viewer/shape_draw.h"
#include "viewer/state.h"
#include "viewer/text_overlay.h"

namespace {

// The first page-aligned pixel of storage, which has 1024 pixels (a page) to spare.
std::uint32_t* page_aligned(std::vector<std::uint32_t>& storage) {
    const auto misalignment = reinterpret_cast<std::uintptr_t>(storage.data()) & 4095U;
    return storage.data() + (misalignment == 0 ? 0 : (4096 - misalignment) / 4);
}

constexpr double BUDGET_NS = 1.5e6;

// Args: rotated, backdrop.
void BM_Repaint(benchmark::State& state) {
    memory_reset();
    open_viewer(repaint_archive(), true);
    viewer.rotated = (state.range(0)) != 0;
    viewer.backdrop_on = (state.range(1)) != 0;
    draw_shape(0, 0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        repaint_frame();
        benchmark::ClobberMemory();
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    close_viewer();
    state.counters["budget_%"] = 100 * ns / BUDGET_NS;
    state.SetLabel("300x200 at 640x480");
}
BENCHMARK(BM_Repaint)
    ->ArgNames({"rotated", "backdrop"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) {
                            return *std::min_element(v.begin(), v.end());
                        })
    ->ComputeStatistics("max", [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end());
    });

// The palette conversion of the whole 640 x 480 screen into 32-bit pixels, with the status
// lines on it (text: 1) or after a help screen left its marks over the top rows (text: 2).
void BM_ScreenToArgb(benchmark::State& state) {
    memory_reset();
    open_viewer(repaint_archive(), true);
    draw_shape(0, 0);
    if (state.range(0) >= 1) {
        show_status();
    }
    if (state.range(0) >= 2) {
        move_cursor(0, 0);
        for (int i = 0; i < 15; ++i) {
            blank_line();
        }
    }
    // Page-aligned output, as a locked texture would be.
    std::vector<std::uint32_t> storage(640 * 480 + 1024);
    std::uint32_t* out = page_aligned(storage);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        screen_to_argb(out, 640);
        benchmark::ClobberMemory();
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    close_viewer();
    state.SetItemsProcessed(state.iterations() * 640 * 480);
    // memcpy of the 1.2 MB written, over the time taken: 1 would be memory speed.
    state.counters["x_memcpy"] = 640 * 480 * 4 * memcpy_ns_per_byte(640 * 480 * 4) / ns;
}
BENCHMARK(BM_ScreenToArgb)->ArgName("text")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same conversion enlarged twice into a 1280 x 960 output, as a window's surface at scale 2
// would take it directly (screen_to_argb_scaled), with the status lines on the screen.
void BM_ScreenToArgbScaled(benchmark::State& state) {
    memory_reset();
    open_viewer(repaint_archive(), true);
    draw_shape(0, 0);
    show_status();
    const int scale = static_cast<int>(state.range(0));
    const int pitch = 640 * scale;
    std::vector<std::uint32_t> storage(static_cast<std::size_t>(pitch * 480 * scale) + 1024);
    std::uint32_t* out = page_aligned(storage);
    for (auto _ : state) {
        screen_to_argb_scaled(out, pitch, scale);
        benchmark::ClobberMemory();
    }
    close_viewer();
    state.SetItemsProcessed(state.iterations() * 640 * 480);
}
BENCHMARK(BM_ScreenToArgbScaled)->ArgName("scale")->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
