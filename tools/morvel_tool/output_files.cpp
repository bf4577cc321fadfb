/*
 * Creates, locks and fills an output directory through one open descriptor, and writes single
 * files by path. open_output_dir must succeed before the functions that take an OutputDir are
 * used, since they work on its fd. New files in the directory are created directly, while existing
 * ones and those given by path go through write_file_safely, one at a time for the whole process.
 */
#include "tools/morvel_tool/output_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <fmt/format.h>

#include "tools/morvel_tool/safe_output.h"

namespace {

bool plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The safe writer keeps the one temporary file a signal must remove in one place, so callers on
// several threads (export's workers) take their turns at it.
bool write_one_at_a_time(const std::string& path, const void* data, std::size_t size, bool replace,
                         std::string& error) {
    static std::mutex one_at_a_time;
    const std::lock_guard<std::mutex> lock(one_at_a_time);
    return write_file_safely(path, data, size, replace, error);
}

} // namespace

bool write_all_bytes(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    // A write may take only part of the data, so the loop goes on from where it stopped; one
    // interrupted by a signal is tried again. Size 0 succeeds without a write. On false, errno
    // still tells the cause.
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool open_output_dir(const std::string& path, OutputDir& dir, std::string& error) {
    // Closes what dir held before, so its fd must be -1 or an open descriptor on entry. After a
    // failure it stays -1.
    close_output_dir(dir);
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) {
        error = fmt::format("can't create directory {}: {}", path, ec.message());
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = fmt::format("can't open directory {}: {}", path, std::strerror(errno));
        return false;
    }
    dir.fd = fd;
    dir.path = path;
    return true;
}

void close_output_dir(OutputDir& dir) {
    if (dir.fd >= 0) {
        ::close(dir.fd);
    }
    dir.fd = -1;
}

bool lock_output_dir(const OutputDir& dir, const std::function<void()>& waiting,
                     std::string& error) {
    // The first try doesn't block, so waiting is called only when another holder has the lock. The
    // lock lasts until the descriptor is closed.
    if (::flock(dir.fd, LOCK_EX | LOCK_NB) == 0) {
        return true;
    }
    if (errno == EWOULDBLOCK) {
        waiting();
        int result = 0;
        while ((result = ::flock(dir.fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (result == 0) {
            return true;
        }
    }
    // This judges the errno of whichever flock failed last. True therefore doesn't prove that a
    // lock is held.
    if (errno == ENOLCK || errno == EOPNOTSUPP) {
        return true; // no locks on this file system
    }
    error = fmt::format("can't lock directory {}: {}", dir.path, std::strerror(errno));
    return false;
}

bool output_exists(const OutputDir& dir, const std::string& name) {
    struct stat st {};
    // A symbolic link counts as existing even when its target is gone. Any failure of the call
    // reads as absent.
    return ::fstatat(dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool write_output_file(const OutputDir& dir, const std::string& name, const void* data,
                       std::size_t size, bool replace, std::string& error) {
    const std::string shown = fmt::format("{}/{}", dir.path, name);
    if (!plain_name(name)) {
        error = fmt::format("{}: not a plain file name", shown);
        return false;
    }
    // A new file is written in place: a failure loses nothing, and the file is removed. Only a
    // file that exists is replaced through the safe writer, since that costs a flush to the
    // disk each (thousands of frames in one export).
    const int fd =
        ::openat(dir.fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // O_EXCL makes the test for existence and the creation one step, so two writers can't both
    // create the name. A symbolic link of that name also ends here.
    if (fd < 0 && errno == EEXIST) {
        return write_one_at_a_time(shown, data, size, replace, error);
    }
    if (fd < 0) {
        error = fmt::format("can't create {}: {}", shown, std::strerror(errno));
        return false;
    }
    const bool written = write_all_bytes(fd, data, size);
    // close may change errno, so the write's own is kept. A failed close counts as a failed write,
    // since some file systems report errors only then.
    const int saved = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        error = fmt::format("can't write {}: {}", shown, std::strerror(written ? errno : saved));
        ::unlinkat(dir.fd, name.c_str(), 0);
        return false;
    }
    return true;
}

bool write_output_path(const std::string& path, const void* data, std::size_t size, bool replace,
                       std::string& error) {
    // "out/" has an empty last component and "out/.." ends in "..", so both are refused.
    const std::string name = std::filesystem::path(path).filename().string();
    if (!plain_name(name)) {
        error = fmt::format("{}: names no file", path);
        return false;
    }
    return write_one_at_a_time(path, data, size, replace, error);
}
