// pack_input's seeds and findings, replayed through its harness as a plain function: every
// check of the harness holds for every committed input (the fuzzer lives in its own build,
// with the tool's readers, so the viewer's regression test does not replay it).
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/harnesses.h"
#include "tests/support/fuzz_replay.h"

namespace {

namespace fs = std::filesystem;

const fs::path SOURCE_DIR =
    fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();

std::size_t replay_dir(const fs::path& dir) {
    return fuzz_replay::replay("pack_input", fuzz_pack_input, dir);
}

TEST(PackInputReplay, SeedsAndFindingsPassEveryCheck) {
    EXPECT_GE(replay_dir(SOURCE_DIR / "fuzz" / "corpus" / "pack_input"), 90U)
        << "the committed seed corpus is missing";
    replay_dir(SOURCE_DIR / "tests" / "regressions" / "pack_input");
}

} // namespace
