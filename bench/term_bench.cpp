// The terminal display's picture encoders (kitty, sixel, iTerm2) on full demo pictures, and
// libchafa's own output of the same pictures in the same run.
//
// BM_TermPresent: one present: the encoder's bytes for the screen (screen_to_argb output)
// written whole to a pipe that a thread drains, as a terminal reads them. Counters: the
// median, minimum and maximum of the single presents in ms, and the bytes of one present.
// BM_TermBytes: the bytes of one present at scale 2 beside chafa's default output of the
// same picture on a canvas of the same pixel size (cells of 10 x 20 pixels), and their
// ratio; chafa's time for it.
// BM_SymbolsPresent: one whole present in symbols (every row sent, as after a resize) of the
// same 320 x 200 picture on terminals of several sizes, shrunk to fit, in 24-bit colour,
// written to the drained pipe. Counters: the median, minimum and maximum ms, the bytes.
// BM_TermZlib: the compressed stream alone, written by the project's own runs or by zlib at
// level 1 (the two the encoders choose between by scale): kitty's RGB pixels and the iTerm2
// PNG's indexed rows. Counters: the median ms of one stream, and its bytes.
#include <benchmark/benchmark.h>

#include <chafa.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_data.h"
#include "displays/memory/memory_display.h"
#include "displays/terminal/symbols.h"
#include "encoders/colour_index.h"
#include "encoders/pixel_encoders.h"
#include "encoders/scaled_deflate.h"
#include "viewer/viewer.h"
#include "writer/demo/demo_data.h"

namespace {

enum Protocol : int { KITTY = 0, SIXEL = 1, ITERM = 2 };
const char* const PROTOCOL_NAMES[] = {"kitty", "sixel", "iterm"};

struct Screen {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    [[nodiscard]] TermImage image() const { return {argb.data(), width, height, width}; }
};

// The demo data set, written once into the benchmarks' scratch directory.
const std::string& demo_dir() {
    static const std::string dir = [] {
        std::string path = bench_scratch_dir() + "/demo";
        if (!write_demo_data(path)) {
            throw std::runtime_error("can't write the demo data set");
        }
        return path;
    }();
    return dir;
}

// The screen the viewer shows on the demo data set with the status lines: shape 13 (a
// 300 x 190 city at night) at 320 x 200, shape 17 (a 620 x 440 panorama) with -svga.
const Screen& demo_screen(bool svga) {
    static std::map<bool, Screen> screens;
    const auto found = screens.find(svga);
    if (found != screens.end()) {
        return found->second;
    }
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(demo_dir());
    memory_reset();
    memory_snapshot_pixels(true);
    memory_push_keys(keys::line(svga ? "17" : "13"));
    std::vector<std::string> words = {"morvel"};
    if (svga) {
        words.emplace_back("-svga");
    }
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    run_viewer(static_cast<int>(words.size()), argv.data());
    std::filesystem::current_path(before);
    const KeySnapshot& shot = memory_snapshots().back();
    Screen& screen = screens[svga];
    screen.width = shot.width;
    screen.height = shot.height;
    screen.argb = snapshot_argb(shot);
    if (screen.argb.empty()) {
        throw std::runtime_error("the viewer showed no picture");
    }
    return screen;
}

void encode(Protocol protocol, const Screen& screen, int scale, KittyState& kitty,
            std::string& out) {
    switch (protocol) {
    case KITTY:
        encode_kitty(screen.image(), scale, kitty, out);
        break;
    case SIXEL:
        encode_sixel(screen.image(), scale, out);
        break;
    case ITERM:
        encode_iterm(screen.image(), scale, out);
        break;
    }
}

// A pipe whose reading end a thread drains until the writing end is closed.
class DrainedPipe {
  public:
    DrainedPipe() {
        if (::pipe(fds_) != 0) {
            throw std::runtime_error("pipe failed");
        }
        reader_ = std::thread([fd = fds_[0]] {
            std::vector<char> buffer(1 << 16);
            while (::read(fd, buffer.data(), buffer.size()) > 0) {
            }
        });
    }
    ~DrainedPipe() {
        ::close(fds_[1]);
        reader_.join();
        ::close(fds_[0]);
    }
    DrainedPipe(const DrainedPipe&) = delete;
    DrainedPipe& operator=(const DrainedPipe&) = delete;
    // Writes every byte, resuming partial writes.
    void write_all(const std::string& bytes) const {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fds_[1], bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                throw std::runtime_error("write to the pipe failed");
            }
            done += static_cast<std::size_t>(n);
        }
    }

  private:
    int fds_[2] = {-1, -1};
    std::thread reader_;
};

double median(std::vector<double> values) {
    return median_of(values);
}

// Milliseconds from start to now.
double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The counters of a present benchmark: the median, minimum and maximum of the single presents
// in ms (ms is not empty), and the bytes of one present.
void report_presents(benchmark::State& state, const std::vector<double>& ms, std::size_t bytes) {
    state.counters["median_ms"] = median(ms);
    state.counters["min_ms"] = *std::min_element(ms.begin(), ms.end());
    state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
    state.counters["bytes"] = static_cast<double>(bytes);
}

// Args: protocol, svga, scale.
void BM_TermPresent(benchmark::State& state) {
    const auto protocol = static_cast<Protocol>(state.range(0));
    const Screen& screen = demo_screen(state.range(1) != 0);
    const auto scale = static_cast<int>(state.range(2));
    state.SetLabel(std::string(PROTOCOL_NAMES[protocol]) + " " + std::to_string(screen.width) +
                   "x" + std::to_string(screen.height) + " scale " + std::to_string(scale));
    DrainedPipe pipe;
    KittyState kitty;
    std::string out;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        out.clear();
        encode(protocol, screen, scale, kitty, out);
        pipe.write_all(out);
        ms.push_back(ms_since(start));
    }
    report_presents(state, ms, out.size());
}
BENCHMARK(BM_TermPresent)
    ->ArgsProduct({{KITTY, SIXEL, ITERM}, {0, 1}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// chafa's default output of screen at scale times its size, in one of its pixel modes.
std::string chafa_output(ChafaPixelMode mode, const Screen& screen, int scale) {
    constexpr int CELL_WIDTH = 10;
    constexpr int CELL_HEIGHT = 20;
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, screen.width * scale / CELL_WIDTH,
                                     screen.height * scale / CELL_HEIGHT);
    chafa_canvas_config_set_cell_geometry(config, CELL_WIDTH, CELL_HEIGHT);
    chafa_canvas_config_set_pixel_mode(config, mode);
    ChafaCanvas* canvas = chafa_canvas_new(config);
    std::vector<std::uint8_t> rgba(screen.argb.size() * 4);
    for (std::size_t i = 0; i < screen.argb.size(); ++i) {
        rgba[4 * i] = static_cast<std::uint8_t>(screen.argb[i] >> 16U);
        rgba[4 * i + 1] = static_cast<std::uint8_t>(screen.argb[i] >> 8U);
        rgba[4 * i + 2] = static_cast<std::uint8_t>(screen.argb[i]);
        rgba[4 * i + 3] = 255;
    }
    chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), screen.width,
                                 screen.height, screen.width * 4);
    ChafaTermDb* db = chafa_term_db_get_default();
    ChafaTermInfo* info = chafa_term_db_get_fallback_info(db);
    GString* printed = chafa_canvas_print(canvas, info);
    std::string bytes(printed->str, printed->len);
    g_string_free(printed, TRUE);
    chafa_term_info_unref(info);
    chafa_canvas_unref(canvas);
    chafa_canvas_config_unref(config);
    return bytes;
}

// Args: protocol, svga.
void BM_TermBytes(benchmark::State& state) {
    constexpr int SCALE = 2;
    const auto protocol = static_cast<Protocol>(state.range(0));
    const Screen& screen = demo_screen(state.range(1) != 0);
    const ChafaPixelMode modes[] = {CHAFA_PIXEL_MODE_KITTY, CHAFA_PIXEL_MODE_SIXELS,
                                    CHAFA_PIXEL_MODE_ITERM2};
    state.SetLabel(std::string(PROTOCOL_NAMES[protocol]) + " " + std::to_string(screen.width) +
                   "x" + std::to_string(screen.height) + " scale 2");
    std::string chafa;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        chafa = chafa_output(modes[protocol], screen, SCALE);
        ms.push_back(ms_since(start));
    }
    KittyState kitty;
    std::string ours;
    encode(protocol, screen, SCALE, kitty, ours);
    state.counters["bytes"] = static_cast<double>(ours.size());
    state.counters["chafa_bytes"] = static_cast<double>(chafa.size());
    state.counters["x_chafa"] =
        static_cast<double>(ours.size()) / static_cast<double>(chafa.size());
    state.counters["chafa_median_ms"] = median(ms);
}
BENCHMARK(BM_TermBytes)
    ->ArgsProduct({{KITTY, SIXEL, ITERM}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Args: columns, rows.
void BM_SymbolsPresent(benchmark::State& state) {
    const Screen& screen = demo_screen(false);
    const auto columns = static_cast<int>(state.range(0));
    const auto rows = static_cast<int>(state.range(1));
    const SymbolsFit fit = symbols_fit(screen.width, screen.height, columns, rows);
    state.SetLabel("symbols " + std::to_string(columns) + "x" + std::to_string(rows) + " step " +
                   std::to_string(fit.step));
    DrainedPipe pipe;
    std::vector<std::string> lines;
    std::string out;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        symbols_render(screen.image(), fit, columns, rows, SymbolColours::true_colour, nullptr,
                       lines);
        out.clear();
        for (const std::string& line : lines) {
            out += line;
        }
        pipe.write_all(out);
        ms.push_back(ms_since(start));
    }
    report_presents(state, ms, out.size());
}
BENCHMARK(BM_SymbolsPresent)
    ->Args({320, 100})
    ->Args({200, 60})
    ->Args({100, 30})
    ->Args({80, 24})
    ->Args({65535, 65535})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

enum Stream : int { RUNS = 0, ZLIB_1 = 1 };
enum Rows : int { KITTY_RGB = 0, PNG_INDEXED = 1 };

// Args: stream, rows, svga, scale.
void BM_TermZlib(benchmark::State& state) {
    const auto stream = static_cast<Stream>(state.range(0));
    const auto kind = static_cast<Rows>(state.range(1));
    const Screen& screen = demo_screen(state.range(2) != 0);
    const auto scale = static_cast<int>(state.range(3));
    state.SetLabel(std::string(stream == RUNS ? "runs" : "zlib-1") + " " +
                   (kind == KITTY_RGB ? "kitty-rgb" : "png-indexed") + " " +
                   std::to_string(screen.width) + "x" + std::to_string(screen.height) + " scale " +
                   std::to_string(scale));
    IndexedPicture picture;
    index_colours(screen.image(), false, picture);
    const PixelRows<std::uint32_t> rgb{screen.argb.data(), screen.width, screen.height,
                                       screen.width, 3};
    const PixelRows<std::uint8_t> indexed{picture.index.data(), picture.width, picture.height,
                                          picture.width, 1};
    std::string out;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        out.clear();
        const bool ok = kind == KITTY_RGB
                            ? (stream == RUNS ? append_runs_zlib(rgb, scale, false, out)
                                              : append_searched_zlib(rgb, scale, false, out))
                            : (stream == RUNS ? append_runs_zlib(indexed, scale, true, out)
                                              : append_searched_zlib(indexed, scale, true, out));
        const auto end = std::chrono::steady_clock::now();
        if (!ok) {
            state.SkipWithError("zlib failed");
            return;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    state.counters["median_ms"] = median(ms);
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_TermZlib)
    ->ArgsProduct({{RUNS, ZLIB_1}, {KITTY_RGB, PNG_INDEXED}, {0, 1}, {1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.3);

} // namespace

BENCHMARK_MAIN();
