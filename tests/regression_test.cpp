// Every input the fuzzers found a fault with (tests/regressions/NAME) and every seed of their
// corpora (fuzz/corpus/NAME), replayed through the same harnesses in the normal test run:
// each harness compares the viewer with its model and checks what a run leaves behind, and
// in the sanitizer build the sanitizers watch every read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/harnesses.h"

// A harness prints as its name in the test's description.
void PrintTo(const FuzzHarness& harness, std::ostream* out) {
    *out << harness.name;
}

namespace {

namespace fs = std::filesystem;

const fs::path SOURCE_DIR = fs::path(__FILE__).parent_path().parent_path();

std::vector<fs::path> files_in(const fs::path& dir) {
    std::vector<fs::path> files;
    if (fs::is_directory(dir)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> contents(const fs::path& file) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(fs::file_size(file)));
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(in.good() || bytes.empty()) << file;
    return bytes;
}

// Runs each file through the harness; returns how many ran.
std::size_t replay(const FuzzHarness& harness, const fs::path& dir) {
    fuzz_set_abort_on_failure(false);
    const std::vector<fs::path> files = files_in(dir);
    for (const fs::path& file : files) {
        const std::vector<std::uint8_t> input = contents(file);
        fuzz_clear_failure();
        harness.run(input.data(), input.size());
        EXPECT_EQ(fuzz_failure(), "") << harness.name << ": " << file.filename().string();
    }
    fuzz_clear_failure();
    fuzz_set_abort_on_failure(true);
    return files.size();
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
