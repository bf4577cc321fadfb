// The palette harness's seeds: both palette files read with every kind of index, a file
// shorter than one palette, records that point past the file, and an empty file.
#include <cstddef>

#include "fuzz/fuzz_inputs.h"
#include "fuzz/seeds.h"
#include "writer/flx_writer.h"
#include "writer/palette_writer.h"

namespace fuzz_seeds {

namespace {

using namespace fuzz_input;

// A palette of 6-bit components that each step through their range, shifted by shift.
Palette gradient(int shift) {
    Palette p{};
    for (int i = 0; i < 256; ++i) {
        p[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>((i + shift) & 63),
                                          static_cast<std::uint8_t>((i * 3 + shift) & 63),
                                          static_cast<std::uint8_t>((255 - i) & 63)};
    }
    return p;
}

} // namespace

// Every palette seed, in the order the corpus numbers them.
void palette_seeds(Writer& out) {
    const Bytes main = palettes_flx({gradient(0), gradient(7)});
    const Bytes intro = intro_flx({gradient(3), gradient(11)}, {0xA5, 0x01});
    for (const Bytes* file : {&main, &intro}) {
        out.put(palette_input(INDEX_IS_COUNT, 0, *file));
        out.put(palette_input(INDEX_IS_LAST, 0, *file));
        out.put(palette_input(INDEX_16_BIT, 1, *file));
        out.put(palette_input(INDEX_16_BIT, -1, *file));
        out.put(palette_input(INDEX_32_BIT, 70000, *file));
    }
    Bytes short_file = main;
    short_file.resize(128 + 16 + 100); // shorter than one palette
    out.put(palette_input(INDEX_16_BIT, 0, short_file));
    out.put(palette_input(INDEX_16_BIT, 0, flx_build_raw(1, {{5000, 768}}, {})));
    out.put(palette_input(INDEX_IS_COUNT, 0, flx_build_raw(0xFFFFFFFFU, {{0, 768}}, {})));
    out.put(palette_input(INDEX_16_BIT, 0, {}));
}

} // namespace fuzz_seeds
