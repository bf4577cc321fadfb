// The fuzz harnesses, as plain functions over one input: each fuzzer calls one of them
// from LLVMFuzzerTestOneInput, and the regression test replays saved inputs through them.
// A harness reports a wrong result through FUZZ_CHECK (fuzz_support.h).
#pragma once

#include <cstddef>
#include <cstdint>

// A shape archive and a chosen shape, frame, rotation and backdrop: draw_shape and
// erase_shape in both screen modes, each result compared with a pixel-by-pixel model.
int fuzz_draw_shape(const std::uint8_t* data, std::size_t size);
// A palette file through both loaders and reload_palette, with a chosen index, compared with
// the bytes the file holds; and both loaders when the file is missing.
int fuzz_palette(const std::uint8_t* data, std::size_t size);
// A short key script driving a whole run of the viewer over an archive.
int fuzz_session(const std::uint8_t* data, std::size_t size);
// Terminal input through the key decoder, cut into reads in many ways.
int fuzz_key_decoder(const std::uint8_t* data, std::size_t size);

// pack's readers: a manifest.json or a PNG file (fuzz/pack_input_harness.cpp). A fuzzer of its
// own, built with the tool's readers, so not in the table the viewer's regression test replays:
// the tool's tests replay its inputs (tests/tools/morvel_tool/pack_input_replay_test.cpp).
int fuzz_pack_input(const std::uint8_t* data, std::size_t size);

struct FuzzHarness {
    const char* name; // also the name of its seed and regression directories
    int (*run)(const std::uint8_t* data, std::size_t size);
};
inline constexpr FuzzHarness FUZZ_HARNESSES[] = {
    {"draw_shape", fuzz_draw_shape},
    {"palette", fuzz_palette},
    {"session", fuzz_session},
    {"key_decoder", fuzz_key_decoder},
};
