// Where the tool writes: files created inside one directory, never over an existing file
// unless asked, never through a symbolic link, never outside that directory, and every file
// replaced whole or not at all.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

struct OutputDir {
    int fd = -1;
    std::string path;
};

// Writes all size bytes to fd, going on after interrupted and partial writes. Returns false
// (errno set) when a write fails.
bool write_all_bytes(int fd, const void* data, std::size_t size);

// Opens path as the output directory, creating it and its parents when missing. Returns false
// with a reason when it can't be made or is not a directory.
bool open_output_dir(const std::string& path, OutputDir& dir, std::string& error);
// Closes the directory, releasing its lock.
void close_output_dir(OutputDir& dir);

// Takes the directory's lock (flock, exclusive) for as long as it is open, so that two runs
// writing into one folder never interleave reading and rewriting its manifest; waits for a run
// that holds it, telling so through waiting first. A file system without locks goes on
// unlocked. Returns false with a reason when the lock can't be taken otherwise.
bool lock_output_dir(const OutputDir& dir, const std::function<void()>& waiting,
                     std::string& error);

// Whether the directory holds an entry of this name (a file, a link, anything).
bool output_exists(const OutputDir& dir, const std::string& name);

// Creates name (a plain name, no '/') inside dir with these bytes. An existing entry of that
// name is an error unless replace is set, and then it is replaced through write_file_safely,
// whole or not at all (a symbolic link is replaced, not followed; a directory, a device, a
// FIFO or a socket never is). A
// failed write leaves the old file as it was, and neither a new half-written file nor a
// temporary file. Safe to call from several threads. Returns false with a reason.
bool write_output_file(const OutputDir& dir, const std::string& name, const void* data,
                       std::size_t size, bool replace, std::string& error);

// One file named by a path, in its existing parent directory, always through
// write_file_safely.
bool write_output_path(const std::string& path, const void* data, std::size_t size, bool replace,
                       std::string& error);
