/*
 * Builds three archives of generated sprites and tiles from fixed seeds, and supplies the timings
 * and counts that the drawing speed is judged against. Pictures go through the project's encoders
 * into finish, which keeps the archive bytes in memory, writes the same bytes to the scratch
 * directory and lists every frame. frame_bytes then parses those bytes back into a position, a
 * length and span data for each frame, and the counting, plotting and timing functions work on
 * that list. The positions are offsets into one particular archive, so a frame list must be used
 * with the archive it came from. The viewer functions open such an archive through the viewer's
 * shared state, and open_viewer has to run before a repaint.
 */
#include "bench/bench_data.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

#include "formats/flx.h"
#include "screen/platform.h"
#include "screen/video_mode.h"
#include "viewer/shape_draw.h"
#include "viewer/state.h"
#include "viewer/text_overlay.h"
#include "writer/flx_writer.h"
#include "writer/shape_encoder.h"

namespace {

// xorshift64*: the same numbers on every machine and library, unlike <random>'s distributions.
struct Rng {
    // Must start non-zero: shifts and exclusive ors turn zero into zero again, and the generator
    // would then return nothing else.
    std::uint64_t state;
    std::uint64_t next() {
        state ^= state >> 12U;
        state ^= state << 25U;
        state ^= state >> 27U;
        // Only the returned number is multiplied; the stored state stays the plain shifted one.
        return state * 2685821657736338717ULL;
    }
    // Gives 0 to n - 1. n must be positive, as a remainder by zero is undefined.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // The top 53 bits over 2 to the 53rd, which a double holds exactly: the result can be 0 but
    // never reaches 1.
    double unit() { return static_cast<double>(next() >> 11U) / 9007199254740992.0; }
};

// The scratch directory, removed when the program ends.
struct Scratch {
    std::string path;
    Scratch() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "morvel-bench-XXXXXX").string();
        // mkdtemp creates the directory and replaces the X's inside pattern itself, so the string
        // must be writable and holds the real name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path = pattern;
    }
    ~Scratch() {
        // With an error code, a failed removal is reported rather than thrown; an exception
        // leaving a destructor would end the program abruptly.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // A copy's destructor would delete the directory while the other object still uses it.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

Scratch& scratch() {
    // Made at the first call rather than at program start, so a failure throws to that caller, and
    // a later call tries again.
    static Scratch dir;
    return dir;
}

constexpr int TRANSPARENT = 0;

// A frame's picture: an outline (ellipse, full box or a ring with gaps) filled with bands of
// shades, stretches of one colour between 1 and 40 pixels long, with some noise, as drawn
// sprites are. Colour 0 is left transparent.
std::vector<std::uint8_t> sprite_image(Rng& rng, int w, int h) {
    std::vector<std::uint8_t> image(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // Of the ten values, 0 to 5 give an ellipse, 6 and 7 the ring with gaps, 8 and 9 the full box.
    const int outline = rng.below(10);
    // A multiple of 16 from 16 to 224. Adding a shade of 0 to 15 stays within a byte and can't
    // give the transparent colour.
    const auto ramp = static_cast<std::uint8_t>(16 * (1 + rng.below(14)));
    // The centre lies between pixels when the size is even. For an 8 x 8 ellipse it is 3.5 and the
    // radius 4, so the corner pixel has r2 = 2 * 0.875 * 0.875 = 1.53 and falls outside.
    const double cx = (w - 1) / 2.0;
    const double cy = (h - 1) / 2.0;
    const double rx = std::max(w / 2.0, 1.0);
    const double ry = std::max(h / 2.0, 1.0);
    for (int y = 0; y < h; ++y) {
        int x = 0;
        while (x < w) {
            const int stretch = 1 + rng.below(40);
            // One stretch in four is noisy: each of its pixels draws its own shade. Those draws
            // happen outside the outline too, so the outline's shape doesn't change how many
            // random numbers a stretch takes.
            const int noisy = rng.below(4) == 0;
            const auto shade = static_cast<std::uint8_t>(ramp + rng.below(16));
            for (int i = 0; i < stretch && x < w; ++i, ++x) {
                const double ex = (x - cx) / rx;
                const double ey = (y - cy) / ry;
                const double r2 = ex * ex + ey * ey;
                bool inside = true;
                if (outline < 6) {
                    inside = r2 <= 1.0;
                } else if (outline < 8) {
                    // The gaps are 16 x 16 cells whose column and row numbers add up to a multiple
                    // of 5. In the top cell row these are x = 0 to 15, 80 to 95 and so on, which
                    // splits a row into several spans.
                    inside = r2 <= 1.0 && r2 >= 0.2 && ((x / 16 + y / 16) % 5) != 0;
                }
                std::uint8_t colour =
                    noisy ? static_cast<std::uint8_t>(ramp + rng.below(16)) : shade;
                colour = std::max<std::uint8_t>(colour, 1);
                image[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                      static_cast<std::size_t>(x)] = inside ? colour : TRANSPARENT;
            }
        }
    }
    return image;
}

int log_uniform(Rng& rng, int lo, int hi) {
    const double v = lo * std::pow(static_cast<double>(hi) / lo, rng.unit());
    return std::clamp(static_cast<int>(std::lround(v)), lo, hi);
}

Tile random_tile(Rng& rng) {
    Tile tile{};
    // Tiles may use the lowest ramp, 0 to 15, since a tile has no transparent colour here to keep
    // clear of.
    const auto ramp = static_cast<std::uint8_t>(16 * rng.below(16));
    for (std::size_t i = 0; i < tile.size(); ++i) {
        tile[i] = static_cast<std::uint8_t>(ramp + rng.below(16));
    }
    // A tile entry must not read as span coded: its first four bytes never equal the length.
    tile[3] = 0xFF;
    return tile;
}

// The three lists run in parallel: position s in each describes entry s, so they must have the
// same length. Entry numbers are stored in 16 signed bits, which limits an archive to 32,768
// entries.
BenchArchive finish(const std::string& name, const std::vector<Bytes>& entries,
                    const std::vector<int>& frame_counts, const std::vector<FrameKind>& kinds) {
    BenchArchive archive;
    archive.bytes = flx_build(entries, "morvel benchmark");
    // An empty result is how the builder's failure is noticed; going on would write an empty file
    // and benchmark nothing.
    if (archive.bytes.empty()) {
        throw std::runtime_error("archive too large");
    }
    archive.path = scratch().path + "/" + name;
    if (!write_file(archive.path, archive.bytes)) {
        throw std::runtime_error("can't write " + archive.path);
    }
    for (std::size_t s = 0; s < entries.size(); ++s) {
        for (int f = 0; f < frame_counts[s]; ++f) {
            archive.frames.push_back(
                {static_cast<std::int16_t>(s), static_cast<std::int16_t>(f), kinds[s]});
        }
    }
    return archive;
}

BenchArchive make_realistic() {
    // The seed and the order of the draws together fix the archive. One more draw anywhere changes
    // all that follows, and timings from before and after can't be compared.
    Rng rng{0x6D6F7276656C2131ULL};
    constexpr int SHAPES = 2000;
    std::vector<Bytes> entries;
    std::vector<int> counts;
    std::vector<FrameKind> kinds;
    for (int s = 0; s < SHAPES; ++s) {
        // Twenty equal cases: 0 to 2 are tile entries (15 %), 3 to 10 raw spans (40 %) and 11 to
        // 19 run-coded spans (45 %).
        const int kind = rng.below(20);
        if (kind < 3) {
            std::vector<Tile> tiles(static_cast<std::size_t>(1 + rng.below(16)));
            for (Tile& tile : tiles) {
                tile = random_tile(rng);
            }
            entries.push_back(encode_tile_shape(tiles));
            counts.push_back(static_cast<int>(tiles.size()));
            kinds.push_back(KIND_TILES);
            continue;
        }
        const bool run_coded = kind >= 11;
        // The two ends of the size range are always there.
        int w = log_uniform(rng, 8, 300);
        int h = log_uniform(rng, 8, 200);
        if (s == 3) {
            w = 300;
            h = 200;
        } else if (s == 4) {
            w = 8;
            h = 8;
        }
        // All frames of an entry share one size and coding, so a single kind per entry is enough
        // for finish.
        const int frame_count = 1 + rng.below(6);
        std::vector<Frame> frames;
        for (int f = 0; f < frame_count; ++f) {
            const std::vector<std::uint8_t> image = sprite_image(rng, w, h);
            frames.push_back(
                frame_from_image(w, h, image.data(), w / 2, h - 1, TRANSPARENT, run_coded));
        }
        entries.push_back(encode_span_shape(frames));
        counts.push_back(frame_count);
        kinds.push_back(run_coded ? KIND_RUNS : KIND_RAW);
    }
    return finish("realistic.vga", entries, counts, kinds);
}

BenchArchive make_long_runs() {
    Rng rng{0x4C4F4E4752554E53ULL};
    std::vector<Bytes> entries;
    std::vector<int> counts;
    constexpr int W = 300;
    constexpr int H = 200;
    for (int s = 0; s < 16; ++s) {
        std::vector<std::uint8_t> image(static_cast<std::size_t>(W * H));
        for (int y = 0; y < H; ++y) {
            // Each row: a few stretches of one colour, each far longer than a run can be.
            int x = 0;
            while (x < W) {
                // 200 to 399 pixels, cut at the row's end, so a row holds one or two stretches. A
                // first stretch of 250 leaves 50 for the second.
                const int stretch = 200 + rng.below(200);
                const auto colour = static_cast<std::uint8_t>(1 + rng.below(254));
                for (int i = 0; i < stretch && x < W; ++i, ++x) {
                    image[static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)] = colour;
                }
            }
        }
        // The -1 stands where the other archives pass TRANSPARENT. It is no 8-bit colour, and the
        // rows are filled with 1 to 254, so there are no gaps to leave out.
        entries.push_back(
            encode_span_shape({frame_from_image(W, H, image.data(), 0, 0, -1, true)}));
        counts.push_back(1);
    }
    return finish("long_runs.vga", entries, counts,
                  std::vector<FrameKind>(entries.size(), KIND_RUNS));
}

BenchArchive make_repaint() {
    Rng rng{0x52455041494E5421ULL};
    // The same kind of picture as in the realistic archive, at its largest size and with the same
    // bottom middle point: 300 / 2 = 150 and 200 - 1 = 199.
    const std::vector<std::uint8_t> image = sprite_image(rng, 300, 200);
    return finish("repaint.vga",
                  {encode_span_shape(
                      {frame_from_image(300, 200, image.data(), 150, 199, TRANSPARENT, false)})},
                  {1}, {KIND_RAW});
}

// Reads little-endian byte by byte, so neither the machine's byte order nor the alignment matters.
// A position too close to the end gives 0.
std::uint32_t u32_at(const Bytes& b, std::size_t at) {
    if (at + 4 > b.size()) {
        return 0;
    }
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8U) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16U) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24U);
}

// Little-endian and signed: bytes FF FF give -1. There is no length to check against, so the
// caller must know that two bytes are there.
int i16_at(const std::uint8_t* p) {
    return static_cast<std::int16_t>(p[0] | (p[1] << 8U));
}

// Calls put(j, colour) for every pixel of the span list, in order, and returns how far the
// list went. Trusts well-formed data: the benchmark archives are.
template <typename Put> std::size_t walk_spans(const std::vector<std::uint8_t>& data, Put put) {
    std::size_t at = 0;
    while (at + 2 <= data.size()) {
        // The lowest bit tells run-coded spans from raw ones and the rest is the pixel count: a
        // header of 21 means 10 pixels in runs, 20 means 10 raw pixels.
        const int header = i16_at(&data[at]);
        at += 2;
        // A zero header closes the list. Its two bytes are already counted in the result, as a
        // draw has to read them too.
        if (header == 0) {
            return at;
        }
        const int dx = i16_at(&data[at]);
        const int dy = i16_at(&data[at + 2]);
        at += 4;
        const int count = header >> 1;
        if ((header & 1) == 0) {
            for (int j = 0; j < count; ++j) {
                put(dx, dy, j, data[at + static_cast<std::size_t>(j)]);
            }
            // A negative header gives a negative count. It puts no pixel, and the clamp keeps the
            // position from moving backwards.
            at += static_cast<std::size_t>(std::max(count, 0));
            continue;
        }
        int produced = 0;
        while (produced < count) {
            // The run byte is built like the header: 11 repeats the next byte 5 times, 10 is
            // followed by 5 pixels of their own. With 7 bits for the length, a run covers at most
            // 127 pixels.
            const std::uint8_t run = data[at++];
            const int length = run >> 1U;
            if ((run & 1U) != 0) {
                const std::uint8_t colour = data[at++];
                for (int j = 0; j < length; ++j) {
                    // The index handed to put counts from the start of the span, not of the run,
                    // so callers needn't know about runs.
                    put(dx, dy, produced + j, colour);
                }
            } else {
                for (int j = 0; j < length; ++j) {
                    put(dx, dy, produced + j, data[at + static_cast<std::size_t>(j)]);
                }
                at += static_cast<std::size_t>(length);
            }
            produced += length;
        }
    }
    return at;
}

// Two page-aligned buffers of one screen each, in one block and a page apart so that their
// offsets modulo 4096 agree.
struct CopyBuffers {
    static constexpr std::size_t SIZE = 640 * 480;
    // One screen rounded up to whole pages, plus one page: 307,200 bytes are exactly 75 pages, so
    // this is 311,296. Being a multiple of 4096, it also suits aligned_alloc, which wants a size
    // divisible by the alignment.
    static constexpr std::size_t SPAN = (SIZE + 4095) / 4096 * 4096 + 4096;
    // Must stay declared before src and dst, since members are initialised in this order and both
    // are computed from it.
    std::uint8_t* block = static_cast<std::uint8_t*>(std::aligned_alloc(4096, 2 * SPAN));
    std::uint8_t* src = block;
    std::uint8_t* dst = block + SPAN;
    // Writing every page now makes the system supply the memory before any timing, so page faults
    // don't count as copying.
    CopyBuffers() { std::memset(block, 0x5A, 2 * SPAN); }
    // src and dst point into block, so this one call releases both.
    ~CopyBuffers() { std::free(block); }
    CopyBuffers(const CopyBuffers&) = delete;
    CopyBuffers& operator=(const CopyBuffers&) = delete;
};

} // namespace

const std::string& bench_scratch_dir() {
    return scratch().path;
}

const BenchArchive& realistic_archive() {
    // Built once, at the first call, and shared afterwards. The first caller pays for the
    // encoding, so ask for the archive before starting a clock.
    static const BenchArchive archive = make_realistic();
    return archive;
}

const BenchArchive& long_run_archive() {
    static const BenchArchive archive = make_long_runs();
    return archive;
}

const BenchArchive& repaint_archive() {
    static const BenchArchive archive = make_repaint();
    return archive;
}

// Only the frame list is filtered. The path and bytes stay those of the whole archive, because the
// shape numbers index its full entry table.
BenchArchive BenchArchive::only(FrameKind kind) const {
    BenchArchive subset;
    subset.path = path;
    subset.bytes = bytes;
    for (const FrameRef& ref : frames) {
        if (kind == KIND_ALL || ref.kind == kind) {
            subset.frames.push_back(ref);
        }
    }
    return subset;
}

std::vector<FrameBytes> frame_bytes(const BenchArchive& archive) {
    std::vector<FrameBytes> out;
    const Bytes& b = archive.bytes;
    for (const FrameRef& ref : archive.frames) {
        // Each entry has an 8-byte record in the table: the entry's offset, then its length.
        const std::size_t record = FLX_TABLE_POSITION + 8 * static_cast<std::size_t>(ref.shape);
        const std::uint32_t offset = u32_at(b, record);
        const std::uint32_t length = u32_at(b, record + 4);
        FrameBytes frame;
        frame.record_at = record;
        // A span-coded entry begins with its own length, a tile entry directly with pixels.
        // random_tile sets the fourth byte to FF, which reads as at least 0xFF000000 here, far
        // above the 1,024 bytes of the largest tile entry.
        if (u32_at(b, offset) != length) {
            frame.tile = true;
            // Tile frames follow each other without headers: frame 2 starts 128 bytes into the
            // entry.
            const std::size_t at = offset + 64 * static_cast<std::size_t>(ref.frame);
            frame.data.assign(b.begin() + static_cast<std::ptrdiff_t>(at),
                              b.begin() + static_cast<std::ptrdiff_t>(at + 64));
            frame.archive_at = at;
            frame.used = 64;
        } else {
            // After the length comes one 4-byte start per frame, counted from the entry's
            // beginning. The first is also needed below for the window's size.
            const std::uint32_t offset0 = u32_at(b, offset + 4);
            const std::uint32_t start =
                ref.frame == 0 ? offset0
                               : u32_at(b, offset + 4 + 4 * static_cast<std::size_t>(ref.frame));
            const std::size_t at = offset + start;
            frame.hot_x = i16_at(&b[at + 2]);
            frame.hot_y = i16_at(&b[at + 4]);
            // Every frame gets a window of the same size, wherever it starts. With a length of
            // 1,000 and a first start of 12 it is 988 bytes; for a later frame it can run past the
            // entry, so it is cut at the archive's end.
            const std::size_t end = std::min<std::size_t>(b.size(), at + 8 + (length - offset0));
            frame.data.assign(b.begin() + static_cast<std::ptrdiff_t>(at + 8),
                              b.begin() + static_cast<std::ptrdiff_t>(end));
            frame.archive_at = at + 8;
            // The window usually holds more than this frame, so the list is walked with a put that
            // does nothing, just to learn where it closes.
            frame.used = walk_spans(frame.data, [](int, int, int, std::uint8_t) {});
        }
        out.push_back(std::move(frame));
    }
    return out;
}

std::int64_t pixels_drawn(const std::vector<FrameBytes>& frames, int width, int height,
                          bool transposed) {
    std::int64_t total = 0;
    for (const FrameBytes& frame : frames) {
        // Counts a pixel only if it lands in the window. Swapping before the test matters, as
        // width and height differ.
        auto count = [&](int x, int y) {
            if (transposed) {
                std::swap(x, y);
            }
            if (x >= 0 && y >= 0 && x < width && y < height) {
                ++total;
            }
        };
        if (frame.tile) {
            for (int r = 0; r < 8; ++r) {
                // The arguments are swapped here and once more in count, so (i, r) is tested
                // either way.
                for (int i = 0; i < 8; ++i) {
                    // Tiles are transposed in place: their pixels stay within the 8 x 8 box.
                    count(transposed ? r : i, transposed ? i : r);
                }
            }
            continue;
        }
        // The start is brought to 16 bits before j is added, just as in plot_per_pixel; the two
        // must agree or the pixel count wouldn't match the pixels plotted.
        walk_spans(frame.data, [&](int dx, int dy, int j, std::uint8_t) {
            count(to_i16(dx + frame.hot_x) + j, to_i16(dy + frame.hot_y));
        });
    }
    return total;
}

void plot_per_pixel(const std::vector<FrameBytes>& frames, bool transposed) {
    for (const FrameBytes& frame : frames) {
        if (frame.tile) {
            for (int r = 0; r < 8; ++r) {
                for (int i = 0; i < 8; ++i) {
                    // A tile is transposed by reading its bytes column by column while the target
                    // stays (i, r): for i = 3, r = 1 that is byte 11 upright and byte 25
                    // transposed.
                    gfx_plot(PIXEL_SET, frame.data[transposed ? 8 * i + r : 8 * r + i], i, r);
                }
            }
            continue;
        }
        walk_spans(frame.data, [&](int dx, int dy, int j, std::uint8_t colour) {
            const int u = to_i16(dx + frame.hot_x);
            const int v = to_i16(dy + frame.hot_y);
            // Spans are transposed by swapping the target instead, so a row becomes a column.
            // Nothing is clipped here: pixels off the screen are passed on as well, though
            // pixels_drawn doesn't count them.
            if (transposed) {
                gfx_plot(PIXEL_SET, colour, v, u + j);
            } else {
                gfx_plot(PIXEL_SET, colour, u + j, v);
            }
        });
    }
}

double read_pass_seconds(const BenchArchive& archive, const std::vector<FrameBytes>& frames) {
    std::vector<double> passes;
    std::uint64_t sum = 0;
    for (int pass = 0; pass < 7; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        for (const FrameBytes& frame : frames) {
            const std::uint8_t* p = archive.bytes.data() + frame.archive_at;
            // Four sums, so that the adds don't wait on each other and only memory limits.
            std::uint64_t s[4] = {0, 0, 0, 0};
            std::size_t i = 0;
            // Takes 32 bytes a round as four words. memcpy is used because a frame may start at
            // any address, where a direct 64-bit load could be misaligned.
            for (; i + 32 <= frame.used; i += 32) {
                for (std::size_t k = 0; k < 4; ++k) {
                    std::uint64_t v;
                    std::memcpy(&v, p + i + 8 * k, 8);
                    s[k] += v;
                }
            }
            // The up to 31 bytes left over: of 70, two rounds take 64 and this loop the last 6.
            for (; i < frame.used; ++i) {
                s[0] += p[i];
            }
            sum += s[0] + s[1] + s[2] + s[3];
        }
        // Makes the sum count as used; otherwise the compiler could drop the reads being timed.
        benchmark::DoNotOptimize(sum);
        passes.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return median_of(passes);
}

double least_reads_pass_seconds(const BenchArchive& archive,
                                const std::vector<FrameBytes>& frames) {
    const int descriptor = ::open(archive.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        throw std::runtime_error("can't open " + archive.path);
    }
    // At least 8, so that the record fits even when there are no frames or only shorter ones.
    std::size_t largest = 8;
    for (const FrameBytes& frame : frames) {
        largest = std::max(largest, frame.used);
    }
    std::vector<std::uint8_t> buffer(largest);
    std::vector<double> passes;
    for (int pass = 0; pass < 7; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        for (const FrameBytes& frame : frames) {
            // pread takes its own position, so no seek call is added to the time. The record's
            // answer isn't used: both positions are known from frame_bytes.
            benchmark::DoNotOptimize(
                ::pread(descriptor, buffer.data(), 8, static_cast<off_t>(frame.record_at)));
            benchmark::DoNotOptimize(::pread(descriptor, buffer.data(), frame.used,
                                             static_cast<off_t>(frame.archive_at)));
        }
        benchmark::ClobberMemory();
        passes.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    ::close(descriptor);
    return median_of(passes);
}

namespace {

// Where the span list from d on ends: headers and runs are read, pixels skipped.
std::size_t span_list_length(const std::uint8_t* d, std::size_t size) {
    std::size_t at = 0;
    while (at + 2 <= size) {
        const int header = i16_at(d + at);
        at += 2;
        if (header == 0) {
            break;
        }
        // Steps over the two 16-bit offsets, which matter only for placing pixels.
        at += 4;
        const int count = header >> 1;
        if ((header & 1) == 0) {
            at += static_cast<std::size_t>(std::max(count, 0));
            continue;
        }
        for (int produced = 0; produced < count && at + 1 < size;) {
            const unsigned run = d[at];
            const int length = static_cast<int>(run >> 1U);
            // 2 bytes for a repeat run, 1 + length for a literal one, without a branch.
            const std::size_t literal = 0 - static_cast<std::size_t>((run & 1U) ^ 1U);
            // The mask is all ones for a literal run and zero for a repeat. Run byte 10 has length
            // 5 and moves 2 + 4 = 6 bytes, the run byte and 5 pixels; run byte 11 moves 2. A
            // literal run of length 0 wraps around to a move of 1, which is right as well.
            at += 2 + (static_cast<std::size_t>(length - 1) & literal);
            produced += length;
        }
    }
    return at;
}

} // namespace

double walk_pass_seconds(const BenchArchive& archive, const std::vector<FrameBytes>& frames) {
    std::vector<double> passes;
    std::size_t total = 0;
    for (int pass = 0; pass < 7; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        for (const FrameBytes& frame : frames) {
            // Tiles have a fixed 64 bytes and no list to walk, so they add nothing to this time.
            if (!frame.tile) {
                total += span_list_length(archive.bytes.data() + frame.archive_at, frame.used);
            }
        }
        benchmark::DoNotOptimize(total);
        passes.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return median_of(passes);
}

double memcpy_ns_per_byte(std::int64_t bytes) {
    // Kept between calls, so only the first one allocates and fills the buffers, before its clock
    // starts.
    static CopyBuffers buffers;
    std::vector<double> passes;
    for (int pass = 0; pass < 15; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        // bytes must be above zero, as the time is divided by it. 1,000,000 bytes become three
        // full screens and a last chunk of 78,400.
        std::int64_t left = bytes;
        while (left > 0) {
            const auto n = static_cast<std::size_t>(
                std::min<std::int64_t>(left, static_cast<std::int64_t>(CopyBuffers::SIZE)));
            std::memcpy(buffers.dst, buffers.src, n);
            // Tells the compiler that the copied bytes may be read, so it can't leave out copies
            // that the next one overwrites.
            benchmark::ClobberMemory();
            left -= static_cast<std::int64_t>(n);
        }
        const auto stop = std::chrono::steady_clock::now();
        passes.push_back(std::chrono::duration<double, std::nano>(stop - start).count() /
                         static_cast<double>(bytes));
    }
    return median_of(passes);
}

void open_viewer(const BenchArchive& archive, bool svga) {
    // Both resets come first, so that nothing a previous benchmark left in the mode or the viewer
    // state carries over.
    video_mode_reset();
    reset_viewer_state();
    if (gfx_detect() == 0) {
        throw std::runtime_error("no display");
    }
    if (svga) {
        gfx_set_640x480();
    } else {
        gfx_set_320x200();
    }
    // The viewer's state takes ownership of the opened file, which stays open until close_viewer
    // or the next reset of this pointer.
    viewer.shape_file.reset(archive_open(archive.path.c_str()));
    if (viewer.shape_file == nullptr) {
        throw std::runtime_error("can't open " + archive.path);
    }
    viewer.last_shape = flx_last_entry(viewer.shape_file.get());
}

void repaint_frame() {
    // Erasing has to come before drawing, or it would wipe out the new picture.
    erase_shape(0, 0);
    draw_shape(0, 0);
    show_status();
}

void close_viewer() {
    // Releases only the file. The remaining viewer state stays as it is until open_viewer resets
    // it.
    viewer.shape_file.reset();
}

double median_of(std::vector<double>& values) {
    // With an even number of values this is the lower of the two middle ones, not their average:
    // the second smallest of four.
    return quantile_of(values, 0.5);
}

double quantile_of(std::vector<double>& values, double q) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    // Ranks count from 1. Of 7 values, q = 0.5 gives ceil(3.5) = 4, so index 3; q = 0 gives rank
    // 0, which is taken as the smallest value. The bound below keeps a q above 1 at the largest.
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}
