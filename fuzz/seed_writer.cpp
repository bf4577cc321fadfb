// The writer of one harness's seed files.
#include <cstdio>
#include <cstdlib>

#include "fuzz/seeds.h"
#include "writer/flx_writer.h"

namespace fuzz_seeds {

// Writes the next seed file, numbered in the order the seeds are put.
void Writer::put(const Bytes& bytes) {
    char name[32];
    std::snprintf(name, sizeof name, "seed-%03d", count++);
    if (!write_file((dir / name).string(), bytes)) {
        std::fprintf(stderr, "can't write %s\n", (dir / name).c_str());
        std::exit(1);
    }
}

} // namespace fuzz_seeds
