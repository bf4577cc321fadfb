// What the seed maker's files share: the writer of one harness's seed files, the archives
// more than one harness's seeds are made of, and the seed makers of the five harnesses (one
// file each, *_seeds.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace fuzz_seeds {

using Bytes = std::vector<std::uint8_t>;

// Writes one harness's seeds into dir as seed-000, seed-001, ... in the order they are put;
// a file that can't be written ends the program with status 1.
struct Writer {
    std::filesystem::path dir;
    int count = 0;

    void put(const Bytes& bytes);
};

// Shapes of every kind, six entries.
Bytes mixed_archive();
// A few entries of the demo archive, each under 2 KB, with several frames where they have.
Bytes demo_sample_archive();
// Damaged archives: counts and offsets that point nowhere useful.
std::vector<Bytes> damaged_archives();

// The seeds of each harness, in fuzz/NAME_seeds.cpp.
void draw_shape_seeds(Writer& out);
void palette_seeds(Writer& out);
void session_seeds(Writer& out);
void key_decoder_seeds(Writer& out);
void pack_input_seeds(Writer& out);

} // namespace fuzz_seeds
