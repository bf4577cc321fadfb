// Export speed, measured side by side on one 2,000-shape archive: morvel-tool's in-process
// export (all cores, also with --fast, and one core), libpng's bare encode time for the same
// frames, one ImageMagick `convert` process per frame (on a sample of the frames, since each
// costs a process start), and pack of the archive's export back into an archive. The ratios
// are printed at the end.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "bench/export_bench_archive.h"
#include "tools/morvel_tool/commands.h"
#include "tools/morvel_tool/entry_inspect.h"
#include "tools/morvel_tool/png_encode.h"
#include "writer/flx_writer.h"
#include "writer/palette_writer.h"
#include "writer/shape_encoder.h"

namespace {

namespace fs = std::filesystem;

constexpr int SHAPES = EXPORT_BENCH_SHAPES;
// Each iteration of BM_ConvertProcessPerFrame starts this many processes, and its frames counter
// is this number rather than the archive's total, so its time per frame compares directly with the
// others.
constexpr std::size_t CONVERT_SAMPLE = 50;

// The inputs all the benchmarks share. images and transparent run in parallel: entry i of one
// belongs to entry i of the other, and frames is the length of both.
struct BenchData {
    fs::path dir;
    std::string archive;
    std::string palette;
    std::int64_t frames = 0;
    std::vector<FrameImage> images; // every frame as export draws it
    std::vector<int> transparent;   // and its transparent index
    ToolPalette rgb;
    std::vector<std::string> ppm; // the convert sample, as RGB files
    std::string convert;          // ImageMagick's convert, or empty

    BenchData() {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/morvel-export-bench-XXXXXX";
        dir = ::mkdtemp(pattern);
        archive = (dir / "shapes.vga").string();
        write_file(archive, export_bench_archive());
        palette = (dir / "palettes.flx").string();
        write_file(palette, palettes_flx({export_bench_palette()}));
        std::string error;
        load_tool_palette(PaletteChoice{palette, 0, false}, rgb, error);

        ShapeArchive shapes;
        open_shape_archive(archive, shapes, error);
        std::vector<std::uint8_t> bytes;
        for (std::int64_t k = 0; k < shapes.listed; ++k) {
            const EntryInfo entry = inspect_entry(shapes, k, bytes);
            for (const FrameInfo& frame : entry.frames) {
                FrameImage image;
                render_frame(bytes, entry, frame, false, image);
                // A free index is looked for only when the frame leaves pixels uncovered. A fully
                // covered frame gets -1, meaning no transparent colour, and is not filled.
                const int t = image.uncovered > 0 ? free_colour_index(image) : -1;
                if (t >= 0) {
                    fill_uncovered(image, static_cast<std::uint8_t>(t));
                }
                images.push_back(std::move(image));
                // Pushed for every frame, -1 included, or the indices of the two vectors would
                // drift apart.
                transparent.push_back(t);
            }
        }
        frames = static_cast<std::int64_t>(images.size());

        // The first executable found wins. With neither present convert stays empty and
        // BM_ConvertProcessPerFrame skips itself, while the other benchmarks still run.
        for (const char* candidate : {"/usr/bin/convert-im6.q16", "/usr/bin/convert"}) {
            if (::access(candidate, X_OK) == 0) {
                convert = candidate;
                break;
            }
        }
        // Evenly spread over the archive, so the sample has the archive's mix of sizes.
        for (std::size_t s = 0; s < CONVERT_SAMPLE; ++s) {
            // Multiplying before dividing spreads the picks evenly whatever the count: 2,000
            // images give 0, 40, 80 and so on up to 1960.
            const FrameImage& image = images[s * images.size() / CONVERT_SAMPLE];
            const std::string path = (dir / fmt::format("sample{:02}.ppm", s)).string();
            std::ofstream out(path, std::ios::binary);
            out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
            for (const std::uint8_t index : image.pixels) {
                // PPM holds no transparency, so uncovered pixels are written in whatever colour
                // the palette has at the transparent index.
                out.write(reinterpret_cast<const char*>(rgb.rgb + 3 * index), 3);
            }
            ppm.push_back(path);
        }
    }
    ~BenchData() {
        // The error_code overload keeps a failed removal from throwing, which in a destructor
        // would end the process.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The first call builds the data and later ones reuse it. Every benchmark calls this before its
// timing loop, so the set-up is never part of a measured time.
BenchData& data() {
    static BenchData instance;
    return instance;
}

// Times run_export alone: choosing the options and deleting the output happen with the clock
// paused. Each round writes to its own directory, removed before the next, so neither the disk use
// nor leftover files grow with the iteration count.
void export_once(benchmark::State& state, int jobs, bool fast = false) {
    BenchData& d = data();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string out = (d.dir / fmt::format("out{}", round++)).string();
        std::ostringstream sink;
        std::ostringstream err;
        ToolIo io{sink, err, false};
        ExportOptions options;
        options.archive = d.archive;
        options.out = out;
        options.palette = PaletteChoice{d.palette, 0, false};
        options.jobs = jobs;
        options.fast = fast;
        state.ResumeTiming();
        // SkipWithError only marks the run as failed; a range-for loop has to be left explicitly.
        if (run_export(options, io) != EXIT_OK) {
            state.SkipWithError(err.str().c_str());
            break;
        }
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(out, ec);
        state.ResumeTiming();
    }
    // The frames of one iteration, not of the whole run: RatioReporter divides the time per
    // iteration by it. SetItemsProcessed below wants the total over all iterations instead.
    state.counters["frames"] = static_cast<double>(d.frames);
    state.SetItemsProcessed(state.iterations() * d.frames);
}

void BM_ExportAllCores(benchmark::State& state) {
    export_once(state, 0);
}
// --fast: zlib level 1 instead of the default level.
void BM_ExportAllCoresFast(benchmark::State& state) {
    export_once(state, 0, true);
}
void BM_ExportOneCore(benchmark::State& state) {
    export_once(state, 1);
}

// pack of an export of the whole archive (made once, untimed), into a new archive each time.
void BM_PackOfExport(benchmark::State& state) {
    BenchData& d = data();
    const std::string frames = (d.dir / "pack-input").string();
    const std::string out = (d.dir / "packed.vga").string();
    std::ostringstream sink;
    std::ostringstream err;
    ToolIo io{sink, err, false};
    // The library may call this function several times while it settles the iteration count, and
    // again for repetitions. The directory from the first call stays in place, so later calls go
    // straight to packing.
    if (!fs::exists(frames)) {
        ExportOptions options;
        options.archive = d.archive;
        options.out = frames;
        options.palette = PaletteChoice{d.palette, 0, false};
        if (run_export(options, io) != EXIT_OK) {
            state.SkipWithError(err.str().c_str());
            return;
        }
    }
    for (auto _ : state) {
        PackOptions options;
        options.dir = frames;
        options.out = out;
        // Every round packs to the same path, so from the second one on there is already an
        // archive there.
        options.force = true;
        if (run_pack(options, io) != EXIT_OK) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    state.counters["frames"] = static_cast<double>(d.frames);
    state.SetItemsProcessed(state.iterations() * d.frames);
}

// Encodes frames that were rendered during set-up, one after another on this thread and into a
// reused buffer. Decoding shapes and writing files are therefore left out, which makes this the
// baseline for the cost of export.
void BM_BareLibpngEncode(benchmark::State& state) {
    BenchData& d = data();
    std::vector<std::uint8_t> png;
    std::string error;
    for (auto _ : state) {
        for (std::size_t i = 0; i < d.images.size(); ++i) {
            const FrameImage& image = d.images[i];
            encode_indexed_png(image.width, image.height, image.pixels.data(), image.width,
                               d.rgb.rgb, d.transparent[i], png, error);
            // Makes the result count as used, so the compiler can't drop the work that produced
            // it.
            benchmark::DoNotOptimize(png.data());
        }
    }
    state.counters["frames"] = static_cast<double>(d.frames);
    state.SetItemsProcessed(state.iterations() * d.frames);
}

// Runs the processes strictly one at a time, waiting for each, so the time per frame takes in the
// process start, reading the PPM and writing the PNG.
void BM_ConvertProcessPerFrame(benchmark::State& state) {
    BenchData& d = data();
    if (d.convert.empty()) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    for (auto _ : state) {
        for (std::size_t s = 0; s < d.ppm.size(); ++s) {
            const std::string out = (d.dir / fmt::format("sample{:02}.png", s)).string();
            // The PNG8: prefix asks ImageMagick for a palette image, the same kind of PNG that the
            // indexed encoder makes. The string needs a name of its own because argv keeps a
            // pointer into it until the spawn.
            const std::string png8 = "PNG8:" + out;
            const char* argv[] = {d.convert.c_str(),         d.ppm[s].c_str(), "-define",
                                  "png:compression-level=1", png8.c_str(),     nullptr};
            pid_t pid = 0;
            if (::posix_spawn(&pid, d.convert.c_str(), nullptr, nullptr,
                              const_cast<char* const*>(argv), environ) != 0) {
                state.SkipWithError("convert could not be started");
                return;
            }
            int status = 0;
            ::waitpid(pid, &status, 0);
            // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first.
            // A process ended by a signal counts as failed too.
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                state.SkipWithError("convert failed");
                return;
            }
        }
    }
    state.counters["frames"] = static_cast<double>(d.ppm.size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.ppm.size()));
}

// Wall-clock time is needed throughout: by default the library counts only the main thread's CPU
// time, which would miss worker threads and the convert processes.
BENCHMARK(BM_ExportAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportAllCoresFast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExportOneCore)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PackOfExport)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareLibpngEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertProcessPerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console report, and the time per frame of each benchmark for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Colour is used only on a terminal, which keeps escape codes out of redirected output.
    RatioReporter()
        : ConsoleReporter(::isatty(STDOUT_FILENO) == 1 ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto frames = run.counters.find("frames");
            // Failed runs have no usable time, and a missing or zero frame count can't be divided
            // by.
            if (run.error_occurred || frames == run.counters.end() || frames->second.value <= 0) {
                continue;
            }
            // With repetitions the median stands for the benchmark; without, its one run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // The function name alone, without suffixes such as the one UseRealTime adds, so that
            // Finalize can look it up by the plain name.
            const std::string name = run.run_name.function_name;
            // Means, deviations and other aggregates would otherwise overwrite the stored time.
            if (run.run_type == Run::RT_Aggregate && !median) {
                continue;
            }
            // Once a median is stored, a single run may no longer replace it.
            if (!median && medians_.count(name) != 0) {
                continue;
            }
            if (median) {
                medians_.insert(name);
            }
            // The adjusted time is per iteration in the run's own unit, and the multiplier is
            // units per second. For example, 4,000 ms / 1,000 is 4 s, and over 2,000 frames that
            // gives 2 ms per frame.
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            per_frame_ms_[name] = 1000.0 * seconds / frames->second.value;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        // A benchmark that was filtered out or failed yields NaN, which carries through the
        // divisions, so its ratios print as nan instead of a misleading number.
        const auto get = [this](const char* name) {
            const auto it = per_frame_ms_.find(name);
            return it == per_frame_ms_.end() ? std::nan("") : it->second;
        };
        const double all = get("BM_ExportAllCores");
        const double one = get("BM_ExportOneCore");
        const double bare = get("BM_BareLibpngEncode");
        const double convert = get("BM_ConvertProcessPerFrame");
        const double pack = get("BM_PackOfExport");
        std::printf("\nper frame (%d shapes; convert on a sample of %zu frames):\n", SHAPES,
                    CONVERT_SAMPLE);
        std::printf("  export, all cores       %8.4f ms\n", all);
        std::printf("  export, one core        %8.4f ms\n", one);
        std::printf("  bare libpng encode      %8.4f ms\n", bare);
        std::printf("  convert process         %8.4f ms\n", convert);
        std::printf("convert process / export (all cores): %6.1fx  (goal: at least 50x)\n",
                    convert / all);
        std::printf("convert process / export (one core):  %6.1fx\n", convert / one);
        // The bare encode uses one thread, so with enough cores this ratio can fall below 1; the
        // one-core ratio below compares like with like.
        std::printf("export (all cores) / bare encode:      %6.2fx  (goal: at most 1.5x)\n",
                    all / bare);
        std::printf("export (one core) / bare encode:       %6.2fx\n", one / bare);
        std::printf("  pack of the export      %8.4f ms\n", pack);
        std::printf("pack / export (all cores):             %6.2fx  (goal: at most 2x)\n",
                    pack / all);
    }

  private:
    // Keyed by benchmark function name, in milliseconds; filled by ReportRuns and read by
    // Finalize.
    std::map<std::string, double> per_frame_ms_;
    std::set<std::string> medians_;
};

} // namespace

int main(int argc, char** argv) {
    // Initialize removes the flags it knows from argv, so it has to run before the check for
    // unrecognized ones.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
