// Every input the fuzzers found a fault with (tests/regressions/NAME) and every seed of their
// corpora (fuzz/corpus/NAME), replayed through the same harnesses in the normal test run:
// each harness compares the viewer with its model and checks what a run leaves behind, and
// in the sanitizer build the sanitizers watch every read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/harnesses.h"
#include "tests/support/fuzz_replay.h"

// A harness prints as its name in the test's description.
void PrintTo(const FuzzHarness& harness, std::ostream* out) {
    *out << harness.name;
}

namespace {

namespace fs = std::filesystem;

const fs::path SOURCE_DIR = fs::path(__FILE__).parent_path().parent_path().parent_path();

// Runs each file through the harness; returns how many ran.
std::size_t replay(const FuzzHarness& harness, const fs::path& dir) {
    return fuzz_replay::replay(harness.name, harness.run, dir);
}

class Replay : public ::testing::TestWithParam<FuzzHarness> {};

TEST_P(Replay, SeedsPassEveryCheck) {
    const FuzzHarness& harness = GetParam();
    EXPECT_GE(replay(harness, SOURCE_DIR / "fuzz" / "corpus" / harness.name), 5U)
        << "the committed seed corpus is missing";
}

INSTANTIATE_TEST_SUITE_P(Fuzzers, Replay, ::testing::ValuesIn(FUZZ_HARNESSES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Regressions, FindingsStayMended) {
    std::size_t replayed = 0;
    for (const FuzzHarness& harness : FUZZ_HARNESSES) {
        replayed += replay(harness, SOURCE_DIR / "tests" / "regressions" / harness.name);
    }
    EXPECT_GE(replayed, 1U) << "tests/regressions holds the fuzzers' findings";
}

// The replays above can only fail if a failed check is reported when aborting is off.
TEST(Regressions, AFailedCheckIsReported) {
    fuzz_set_abort_on_failure(false);
    fuzz_clear_failure();
    const int two = 2;
    FUZZ_CHECK(two == 3);
    EXPECT_NE(fuzz_failure().find("two == 3"), std::string::npos);
    fuzz_clear_failure();
    fuzz_set_abort_on_failure(true);
}

} // namespace
