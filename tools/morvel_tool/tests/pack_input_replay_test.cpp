// pack_input's seeds and findings, replayed through its harness as a plain function: every
// check of the harness holds for every committed input (the fuzzer lives in its own build,
// with the tool's readers, so the viewer's regression test does not replay it).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/harnesses.h"

namespace {

namespace fs = std::filesystem;

const fs::path SOURCE_DIR =
    fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();

// Runs every file of dir through the harness; returns how many ran.
std::size_t replay_dir(const fs::path& dir) {
    if (!fs::is_directory(dir)) {
        return 0;
    }
    fuzz_set_abort_on_failure(false);
    std::size_t count = 0;
    for (const fs::directory_entry& file : fs::directory_iterator(dir)) {
        std::ifstream in(file.path(), std::ios::binary);
        const std::vector<std::uint8_t> input((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        fuzz_clear_failure();
        fuzz_pack_input(input.data(), input.size());
        EXPECT_EQ(fuzz_failure(), "") << file.path().filename().string();
        ++count;
    }
    fuzz_clear_failure();
    fuzz_set_abort_on_failure(true);
    return count;
}

TEST(PackInputReplay, SeedsAndFindingsPassEveryCheck) {
    EXPECT_GE(replay_dir(SOURCE_DIR / "fuzz" / "corpus" / "pack_input"), 90U)
        << "the committed seed corpus is missing";
    replay_dir(SOURCE_DIR / "tests" / "regressions" / "pack_input");
}

} // namespace
