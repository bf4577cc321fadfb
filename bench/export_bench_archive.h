// The 2,000-shape archive of the export and pack benchmarks, also packed by the round-trip
// test: frames between 160 x 100 and 320 x 200, each a shaded disc on a transparent ground
// with a few flat bands, as sprites tend to be; raw and run-coded spans in turn.
#pragma once

#include <cstdint>
#include <vector>

#include "writer/palette_writer.h"

constexpr int EXPORT_BENCH_SHAPES = 2000;

// The archive's bytes, built by the project's writer; the same every time.
std::vector<std::uint8_t> export_bench_archive();
// The palette it is exported with.
Palette export_bench_palette();
