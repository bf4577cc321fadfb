// What the fuzz harnesses share: files held in memory and reachable by a path, a private
// directory to run the viewer in, a reader of the harness input, a bounded reader of the
// archive bytes for the reference models, and the check that turns a wrong result into a
// finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/bytes.h"

// --- checks -------------------------------------------------------------------------------------
// A failed check records its message; in a fuzzer (the default) it also prints it and aborts,
// so that libFuzzer keeps the input. The regression test turns aborting off and reads the
// message instead.
void fuzz_check(bool ok, const char* what, const char* file, int line);
#define FUZZ_CHECK(condition) fuzz_check((condition), #condition, __FILE__, __LINE__)
void fuzz_set_abort_on_failure(bool abort_on_failure);
// The first failed check since the last clear, empty when every check held.
const std::string& fuzz_failure();
void fuzz_clear_failure();

// --- files in memory
// ------------------------------------------------------------------------------ A file in memory
// (memfd) with a path that opens it: rewritten for every input, no disk.
struct MemoryFile {
    int fd = -1;
    std::string path; // "/proc/self/fd/N"
};
// Creates the file once; it lives until the process ends.
MemoryFile memory_file_create(const char* name);
// Replaces the file's contents.
void memory_file_set(const MemoryFile& file, const std::uint8_t* data, std::size_t size);

// A directory of its own for this process, on tmpfs when /dev/shm exists, removed at exit.
// Its entries are symbolic links to memory files, subdirectories and nothing else.
const std::string& private_dir();
// Makes dir/name a link to the memory file (replacing what was there); creates the
// subdirectories named in name.
void private_link(const std::string& name, const MemoryFile& file);
// Removes dir/name if it exists.
void private_unlink(const std::string& name);
// Creates dir/name as an empty directory.
void private_mkdir(const std::string& name);

// Makes the private directory the current one until the object goes, as the viewer looks for
// its files there; the previous current directory comes back afterwards.
class InPrivateDir {
  public:
    InPrivateDir();
    ~InPrivateDir();
    InPrivateDir(const InPrivateDir&) = delete;
    InPrivateDir& operator=(const InPrivateDir&) = delete;

  private:
    std::string previous_;
};

// The lowest file descriptor number not in use: a harness compares it before and after a run
// to see that every file the viewer opened was closed again.
int lowest_free_fd();

// --- the harness input ------------------------------------------------------------------------
// Reads the fields at the front of a harness input; past the end every value is 0.
struct InputReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    std::uint8_t u8();
    std::int16_t i16();
    std::int32_t i32();
    // What is left after the fields read so far.
    [[nodiscard]] const std::uint8_t* rest() const { return data + at; }
    [[nodiscard]] std::size_t rest_size() const { return size - at; }
};

// --- the archive bytes as the reference models see them ---------------------------------------
// ByteView (formats/bytes.h): bytes outside [0, size) read as 0, as they do through the
// viewer's file reader.

// 32-bit two's complement wrap of a wider value.
constexpr std::int32_t wrap32(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}
