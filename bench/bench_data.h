// Archives and measuring helpers shared by the benchmarks. Every archive is made here by the
// project's writer, deterministically (a fixed-seed generator), and written to a scratch
// directory that is removed at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// The scratch directory of the benchmarks' files, removed when the program ends.
const std::string& bench_scratch_dir();

// One frame the benchmarks draw: the entry index and the frame index within it.
enum FrameKind : int { KIND_ALL = 0, KIND_RAW = 1, KIND_RUNS = 2, KIND_TILES = 3 };
struct FrameRef {
    std::int16_t shape = 0;
    std::int16_t frame = 0;
    FrameKind kind = KIND_RAW;
};

struct BenchArchive {
    // The same archive with only the frames of one kind (KIND_ALL: all of them).
    [[nodiscard]] BenchArchive only(FrameKind kind) const;

    std::string path;             // the archive file, in the scratch directory
    Bytes bytes;                  // the same bytes, for the references that skip the file
    std::vector<FrameRef> frames; // every frame of every entry, in archive order
};

// The large archive the draw benchmark walks: 2,000 entries, frame sizes from 8 x 8 to
// 300 x 200 (log-uniform, so that small sprites are common and large ones present), with
// outlines that leave transparent gaps (several spans per row), raw and run-coded spans
// (about 40 % each) and tile shapes (about 15 %, 1 to 16 tiles each).
const BenchArchive& realistic_archive();
// Entries of 300 x 200 frames whose rows are long stretches of one colour, so that
// run-coded spans are made of repeat runs of 127 pixels.
const BenchArchive& long_run_archive();
// One span-coded entry with one 300 x 200 frame of textured content, raw spans.
const BenchArchive& repaint_archive();

// The span-list bytes of a frame as the viewer reads them (from the frame's first span
// header to the end of the window the entry allows), or the 64 bytes of a tile frame.
struct FrameBytes {
    bool tile = false;
    std::vector<std::uint8_t> data;
    int hot_x = 0;
    int hot_y = 0;
    std::size_t archive_at = 0; // where data starts in the archive
    std::size_t used = 0;       // the bytes a draw of the frame reads from there
    std::size_t record_at = 0;  // where the entry's record lies in the archive
};
std::vector<FrameBytes> frame_bytes(const BenchArchive& archive);

// Pixels that land inside a width x height clip window when every frame is drawn at the
// origin, upright or transposed: the pixels a benchmark pass writes.
std::int64_t pixels_drawn(const std::vector<FrameBytes>& frames, int width, int height,
                          bool transposed);

// One plot call per pixel (gfx_plot) over the same frames, as the decoder without span
// writes would do: the reference the span writes are measured against. The frames come from
// memory, so no file is read (which only makes the reference faster).
void plot_per_pixel(const std::vector<FrameBytes>& frames, bool transposed);

// Median seconds of one pass that reads, in archive order, every byte the frames' draws read
// (span headers, pixel data, closing header; a tile's 64 bytes) from the archive's bytes in
// memory, and nothing else: the floor no decoder can go under once the archive is larger
// than the caches.
double read_pass_seconds(const BenchArchive& archive, const std::vector<FrameBytes>& frames);

// Median seconds of one pass that makes, for every frame, the least reading of the file any
// draw that reads its entry afresh must make: one pread of the entry's record, then one of
// the bytes the frame's draw reads (the second needs the first's answer, so they can't be
// one). Nothing is decoded.
double least_reads_pass_seconds(const BenchArchive& archive, const std::vector<FrameBytes>& frames);

// Median seconds of one pass that only finds where each frame's span list ends, header
// after header and run after run (where each next position is known only once the one
// before is read), writing no pixel: the least work any decoder of the format must do.
double walk_pass_seconds(const BenchArchive& archive, const std::vector<FrameBytes>& frames);

// Median nanoseconds per byte of glibc's memcpy copying `bytes` bytes in screen-sized
// (640 x 480) chunks between two page-aligned buffers.
double memcpy_ns_per_byte(std::int64_t bytes);

// Opens the screen in 640 x 480 (svga) or 320 x 200 and the archive as the viewer does.
// The caller has reset its display first.
void open_viewer(const BenchArchive& archive, bool svga);
void close_viewer();
// One repaint of the browsing loop for the shape at the origin: erase, draw, status lines.
void repaint_frame();

// Median of the values (they are reordered).
double median_of(std::vector<double>& values);
// The value at fraction q (0 to 1) of the sorted values, nearest rank.
double quantile_of(std::vector<double>& values, double q);
