// draw: draw_shape over every frame of the benchmark archives on the memory display, and
// the references it is judged against, measured in the same run: glibc's memcpy of the same
// number of bytes, and one gfx_plot call per pixel over the same frames.
//
// Counters: px/s (pixels drawn per second), ns/px, x_memcpy (draw pixels/s divided by memcpy
// bytes/s: 1 is memory speed), x_plot (how many times faster than a plot per pixel),
// read_x_memcpy (a bare read of the bytes the draws read, as x_memcpy: what no decoder can
// pass), x_read (the draw's speed as a share of that read's), walk_x_memcpy (only finding
// the spans and runs, as x_memcpy), x_walk (the draw's speed as a share of that walk's) and
// x_decode (the draw's speed as a share of the decoders' alone over the same frames' bytes in
// memory: what reading the entries from the file leaves of it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "bench/bench_data.h"
#include "displays/memory/memory_display.h"
#include "formats/shape_decoder.h"
#include "framebuffer/framebuffer.h"
#include "screen/platform.h"
#include "viewer/shape_draw.h"
#include "viewer/state.h"

namespace {

using Clock = std::chrono::steady_clock;

// Repeated runs (--benchmark_repetitions) report these beside mean, median and stddev.
double min_of(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}
double max_of(const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void draw_all(const BenchArchive& archive) {
    for (const FrameRef& ref : archive.frames) {
        viewer.shape = ref.shape;
        viewer.frame = ref.frame;
        benchmark::DoNotOptimize(draw_shape(0, 0));
    }
    benchmark::ClobberMemory();
}

// Median seconds of one plot-per-pixel pass over the frames.
double plot_pass_seconds(const std::vector<FrameBytes>& frames, bool transposed) {
    std::vector<double> passes;
    for (int pass = 0; pass < 3; ++pass) {
        const auto start = Clock::now();
        plot_per_pixel(frames, transposed);
        benchmark::ClobberMemory();
        passes.push_back(seconds_since(start));
    }
    return median_of(passes);
}

// One pass of the decoders alone over the frames' bytes in memory onto the screen: no entry
// lookup, no file read, no backdrop.
void decode_pass(const std::vector<FrameBytes>& frames, bool rotated) {
    Canvas& screen = screen_canvas();
    for (const FrameBytes& frame : frames) {
        if (frame.tile) {
            decode_tile(frame.data.data(), 0, 0, rotated, screen);
        } else {
            benchmark::DoNotOptimize(decode_spans(frame.data.data(), frame.data.size(), 0, 0,
                                                  frame.hot_x, frame.hot_y, rotated, screen));
        }
    }
    benchmark::ClobberMemory();
}

// Median seconds of one decode pass, as plot_pass_seconds.
double decode_pass_seconds(const std::vector<FrameBytes>& frames, bool rotated) {
    std::vector<double> passes;
    for (int pass = 0; pass < 5; ++pass) {
        const auto start = Clock::now();
        decode_pass(frames, rotated);
        passes.push_back(seconds_since(start));
    }
    return median_of(passes);
}

// The draw's figures beside the references of the same run (0: not measured).
struct References {
    double plot = 0;
    double read = 0;
    double walk = 0;
    double decode = 0;
    double least_reads = 0;
};

void report(benchmark::State& state, std::int64_t pixels, double seconds_per_pass,
            const References& ref) {
    const double ns_per_px = 1e9 * seconds_per_pass / static_cast<double>(pixels);
    const double memcpy_ns = memcpy_ns_per_byte(pixels);
    state.counters["px/s"] = benchmark::Counter(static_cast<double>(pixels) / seconds_per_pass);
    state.counters["ns/px"] = ns_per_px;
    state.counters["memcpy_ns/B"] = memcpy_ns;
    state.counters["x_memcpy"] = memcpy_ns / ns_per_px;
    if (ref.plot > 0) {
        state.counters["x_plot"] = ref.plot / seconds_per_pass;
    }
    if (ref.read > 0) {
        // Reading the input alone, as a ratio to memcpy: the most x_memcpy could be.
        state.counters["read_x_memcpy"] =
            memcpy_ns / (1e9 * ref.read / static_cast<double>(pixels));
        // The draw against that read: 1 would be drawing as fast as reading the input.
        state.counters["x_read"] = ref.read / seconds_per_pass;
    }
    if (ref.walk > 0) {
        // Finding the spans and runs alone, as a ratio to memcpy: the most x_memcpy a decoder
        // of the format could reach, pixels aside.
        state.counters["walk_x_memcpy"] =
            memcpy_ns / (1e9 * ref.walk / static_cast<double>(pixels));
        // The draw against that walk, both from this run: what the draw targets are set in.
        state.counters["x_walk"] = ref.walk / seconds_per_pass;
    }
    if (ref.decode > 0) {
        // The draw against the decoders alone over the same frames from memory: 1 would be
        // reading the entries from the file costing nothing.
        state.counters["x_decode"] = ref.decode / seconds_per_pass;
        if (ref.least_reads > 0) {
            // The most x_decode could be for a draw that reads each entry from the file with
            // pread: the decoders' time with the two reads per frame it can't do without.
            state.counters["decode_floor_x_decode"] = ref.decode / (ref.decode + ref.least_reads);
        }
    }
    state.counters["pixels"] = static_cast<double>(pixels);
}

// Times passes of pass (one warming pass first), then the plot per pixel, the bare read and
// the walk of the same frames, closes the viewer and reports the pass against them.
template <typename Pass>
void measure_passes(benchmark::State& state, const BenchArchive& archive,
                    const std::vector<FrameBytes>& frames, bool rotated, std::int64_t pixels,
                    Pass pass) {
    pass(); // warm the page cache and the screen
    const auto start = Clock::now();
    std::int64_t passes = 0;
    for (auto _ : state) {
        pass();
        ++passes;
    }
    const double per_pass = seconds_since(start) / static_cast<double>(passes);
    References ref;
    ref.plot = plot_pass_seconds(frames, rotated);
    ref.read = read_pass_seconds(archive, frames);
    ref.walk = walk_pass_seconds(archive, frames);
    ref.decode = decode_pass_seconds(frames, rotated);
    ref.least_reads = least_reads_pass_seconds(archive, frames);
    close_viewer();
    state.SetItemsProcessed(passes * pixels);
    state.SetBytesProcessed(passes * pixels);
    report(state, pixels, per_pass, ref);
}

// Args: svga (0: 320 x 200, 1: 640 x 480), rotated (0 or 1), backdrop (0 or 1), and the
// kind of frames drawn (all, raw, run-coded or tiles) when there is a fourth.
void run_draw(benchmark::State& state, const BenchArchive& whole) {
    static const char* const KIND_NAMES[] = {"", " raw only", " run-coded only", " tiles only"};
    const auto kind = static_cast<FrameKind>(state.range(3));
    const BenchArchive archive = whole.only(kind);
    const bool svga = state.range(0) == 1;
    const bool rotated = state.range(1) == 1;
    memory_reset();
    open_viewer(archive, svga);
    viewer.rotated = rotated;
    viewer.backdrop_on = (state.range(2)) != 0;
    const Canvas& screen = screen_canvas();
    const std::vector<FrameBytes> frames = frame_bytes(archive);
    const std::int64_t pixels = pixels_drawn(frames, screen.width, screen.height, rotated);
    measure_passes(state, archive, frames, rotated, pixels, [&] { draw_all(archive); });
    state.SetLabel(std::string(svga ? "640x480 " : "320x200 ") +
                   (rotated ? "transposed" : "upright") + (state.range(2) != 0 ? " backdrop" : "") +
                   KIND_NAMES[kind]);
}

void BM_Draw(benchmark::State& state) {
    run_draw(state, realistic_archive());
}
BENCHMARK(BM_Draw)
    ->ArgNames({"svga", "rotated", "backdrop", "kind"})
    ->Args({1, 0, 0, KIND_ALL})
    ->Args({1, 1, 0, KIND_ALL})
    ->Args({0, 0, 0, KIND_ALL})
    ->Args({0, 1, 0, KIND_ALL})
    ->Args({1, 0, 1, KIND_ALL})
    ->Args({1, 0, 0, KIND_RAW})
    ->Args({1, 0, 0, KIND_RUNS})
    ->Args({1, 0, 0, KIND_TILES})
    ->Args({1, 1, 0, KIND_RAW})
    ->Args({1, 1, 0, KIND_RUNS})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->ComputeStatistics("min", min_of)
    ->ComputeStatistics("max", max_of);

void BM_DrawLongRuns(benchmark::State& state) {
    run_draw(state, long_run_archive());
}
BENCHMARK(BM_DrawLongRuns)
    ->ArgNames({"svga", "rotated", "backdrop", "kind"})
    ->Args({1, 0, 0, KIND_ALL})
    ->Args({1, 1, 0, KIND_ALL})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5)
    ->ComputeStatistics("min", min_of)
    ->ComputeStatistics("max", max_of);

// The decoders alone: every frame's bytes decoded from memory onto the screen (no entry
// lookup, no file read, no backdrop), the same frames and the same references as BM_Draw. The
// walk and the plot per pixel also read from memory, so x_walk here compares the decoder with
// the floor of the format on equal terms, whatever reading the file costs.
void BM_Decode(benchmark::State& state) {
    const bool svga = state.range(0) == 1;
    const bool rotated = state.range(1) == 1;
    const BenchArchive& archive = realistic_archive();
    memory_reset();
    open_viewer(archive, svga);
    const Canvas& screen = screen_canvas();
    const std::vector<FrameBytes> frames = frame_bytes(archive);
    const std::int64_t pixels = pixels_drawn(frames, screen.width, screen.height, rotated);
    measure_passes(state, archive, frames, rotated, pixels, [&] { decode_pass(frames, rotated); });
    state.SetLabel(std::string(svga ? "640x480 " : "320x200 ") +
                   (rotated ? "transposed" : "upright") + ", from memory");
}
BENCHMARK(BM_Decode)
    ->ArgNames({"svga", "rotated"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->ComputeStatistics("min", min_of)
    ->ComputeStatistics("max", max_of);

// The reference by itself: one gfx_plot per pixel over the realistic archive's frames.
void BM_PlotPerPixel(benchmark::State& state) {
    const bool rotated = state.range(0) == 1;
    memory_reset();
    open_viewer(realistic_archive(), true);
    const std::vector<FrameBytes> frames = frame_bytes(realistic_archive());
    const std::int64_t pixels = pixels_drawn(frames, 640, 480, rotated);
    const auto start = Clock::now();
    std::int64_t passes = 0;
    for (auto _ : state) {
        plot_per_pixel(frames, rotated);
        benchmark::ClobberMemory();
        ++passes;
    }
    const double per_pass = seconds_since(start) / static_cast<double>(passes);
    close_viewer();
    state.SetItemsProcessed(passes * pixels);
    report(state, pixels, per_pass, References{});
    state.SetLabel(rotated ? "640x480 transposed" : "640x480 upright");
}
BENCHMARK(BM_PlotPerPixel)
    ->ArgName("rotated")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", min_of)
    ->ComputeStatistics("max", max_of);

// Clipped span writes of one length, as the decoder issues them: rows (upright) or columns
// (transposed) at every position of a 640 x 480 screen, a quarter of them cut at an edge.
void BM_SpanWrite(benchmark::State& state) {
    const int length = static_cast<int>(state.range(0));
    const bool column = state.range(1) == 1;
    memory_reset();
    open_viewer(repaint_archive(), true);
    Canvas& screen = screen_canvas();
    std::vector<std::uint8_t> colours(static_cast<std::size_t>(length) + 64);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    // Start positions: mostly inside, every fourth one hanging over the left or right edge.
    const int reach = column ? screen.height : screen.width;
    const int across = column ? screen.width : screen.height;
    std::vector<int> starts;
    for (int i = 0; i < 64; ++i) {
        int s = (i * 37) % std::max(reach - length, 1);
        if (i % 8 == 3) {
            s = -length / 2;
        } else if (i % 8 == 7) {
            s = reach - length / 2;
        }
        starts.push_back(s);
    }
    std::int64_t pixels_per_pass = 0;
    for (int line = 0; line < across; ++line) {
        const int s = starts[static_cast<std::size_t>(line) & 63U];
        pixels_per_pass += std::max(0, std::min(s + length, reach) - std::max(s, 0));
    }
    std::int64_t passes = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        for (int line = 0; line < across; ++line) {
            const int s = starts[static_cast<std::size_t>(line) & 63U];
            const std::uint8_t* in = colours.data() + (line & 63);
            if (column) {
                canvas_column(screen, in, length, line, s);
            } else {
                canvas_row(screen, in, length, s, line);
            }
        }
        benchmark::ClobberMemory();
        ++passes;
    }
    const double per_pass = seconds_since(start) / static_cast<double>(passes);
    // The same pixels one plot call each.
    std::vector<double> plot_passes;
    for (int pass = 0; pass < 5; ++pass) {
        const auto t = Clock::now();
        for (int line = 0; line < across; ++line) {
            const int s = starts[static_cast<std::size_t>(line) & 63U];
            const std::uint8_t* in = colours.data() + (line & 63);
            for (int j = 0; j < length; ++j) {
                if (column) {
                    gfx_plot(PIXEL_SET, in[j], line, s + j);
                } else {
                    gfx_plot(PIXEL_SET, in[j], s + j, line);
                }
            }
        }
        benchmark::ClobberMemory();
        plot_passes.push_back(seconds_since(t));
    }
    close_viewer();
    state.SetItemsProcessed(passes * pixels_per_pass);
    References ref;
    ref.plot = median_of(plot_passes);
    report(state, pixels_per_pass, per_pass, ref);
    state.SetLabel(column ? "column" : "row");
}
BENCHMARK(BM_SpanWrite)
    ->ArgNames({"len", "column"})
    ->ArgsProduct({{8, 16, 64, 256, 640}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Bulk memcpy of one screen, the memory speed all the ratios refer to.
void BM_Memcpy(benchmark::State& state) {
    const std::int64_t bytes = 640 * 480;
    double last = 0;
    for (auto _ : state) {
        last = memcpy_ns_per_byte(bytes);
    }
    state.counters["ns/B"] = last;
    state.counters["GB/s"] = 1.0 / last;
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

} // namespace
