// Writes the seed corpora of the fuzzers, built with the project's own writer:
//   morvel-fuzz-seeds DIR    writes DIR/draw_shape/*, DIR/palette/*, DIR/session/*,
//                            DIR/key_decoder/* and DIR/pack_input/*.
// The seeds are small on purpose: both shape encodings, several frames, raw and run-coded
// spans, hot spots outside the image, an empty entry, a short tile, an entry without frame
// bytes, damaged counts and offsets, palette files of both widths, and key scripts that
// reach every key command. Each harness's seeds are made in its own file (fuzz/*_seeds.cpp).
#include <cstdio>
#include <filesystem>

#include "fuzz/seeds.h"

// Writes each harness's seeds into a folder of its name under DIR.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: morvel-fuzz-seeds DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    struct Set {
        const char* name;
        void (*make)(fuzz_seeds::Writer&);
    };
    const Set sets[] = {{"draw_shape", fuzz_seeds::draw_shape_seeds},
                        {"palette", fuzz_seeds::palette_seeds},
                        {"session", fuzz_seeds::session_seeds},
                        {"key_decoder", fuzz_seeds::key_decoder_seeds},
                        {"pack_input", fuzz_seeds::pack_input_seeds}};
    for (const Set& set : sets) {
        fuzz_seeds::Writer out{root / set.name};
        std::filesystem::create_directories(out.dir);
        set.make(out);
        std::printf("%s: %d seeds\n", set.name, out.count);
    }
    return 0;
}
