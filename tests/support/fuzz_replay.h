// Replays committed fuzz inputs through a harness as a plain function, for the normal tests:
// every file of a folder, in name order, each expected to pass every check of the harness.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace fuzz_replay {

// The regular files of dir in name order; none when dir is missing.
inline std::vector<std::filesystem::path> files_in(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(dir)) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline std::vector<std::uint8_t> contents(const std::filesystem::path& file) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::filesystem::file_size(file)));
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(in.good() || bytes.empty()) << file;
    return bytes;
}

// Runs each file of dir through run (a harness named name) with failed checks reported
// instead of aborting; returns how many ran.
inline std::size_t replay(const char* name, int (*run)(const std::uint8_t*, std::size_t),
                          const std::filesystem::path& dir) {
    fuzz_set_abort_on_failure(false);
    const std::vector<std::filesystem::path> files = files_in(dir);
    for (const auto& file : files) {
        const std::vector<std::uint8_t> input = contents(file);
        fuzz_clear_failure();
        run(input.data(), input.size());
        EXPECT_EQ(fuzz_failure(), "") << name << ": " << file.filename().string();
    }
    fuzz_clear_failure();
    fuzz_set_abort_on_failure(true);
    return files.size();
}

} // namespace fuzz_replay
