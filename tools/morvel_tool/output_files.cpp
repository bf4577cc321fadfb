/*
 * Creates output files relative to an open directory descriptor and turns each failure into a
 * message. open_output_dir fills an OutputDir, which the caller hands to write_output_file for
 * each name and ends with close_output_dir. write_output_path does all of that for a single path,
 * with a temporary OutputDir. An existing entry is never opened for writing: its name is unlinked
 * and created anew.
 */
#include "tools/morvel_tool/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "tools/morvel_tool/safe_output.h"

namespace {

bool plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

bool write_all_bytes(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        // write may take less than asked: if 4096 of 10000 bytes go out, the next round starts at
        // offset 4096 with 5904 left. After EINTR nothing was written, so the same call is
        // repeated.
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
    // Lets a dir already in use be opened again without leaking its descriptor; after a failure
    // below, fd is -1.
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
    // Makes a second close do nothing, rather than close a number the system may have given to
    // another file since.
    dir.fd = -1;
}

bool output_exists(const OutputDir& dir, const std::string& name) {
    struct stat st {};
    // Not following links means a dangling link counts as existing too.
    return ::fstatat(dir.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool write_output_file(const OutputDir& dir, const std::string& name, const void* data,
                       std::size_t size, bool replace, std::string& error) {
    const std::string shown = fmt::format("{}/{}", dir.path, name);
    if (!plain_name(name)) {
        error = fmt::format("{}: not a plain file name", shown);
        return false;
    }
    // O_EXCL makes the creation fail with EEXIST for whatever holds the name, links included, so
    // the check and the creation are one step.
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(dir.fd, name.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST) {
        // Comes before the replace test, so an entry refused here stays refused with --force.
        if (!replaceable_path(shown, error)) {
            return false;
        }
        if (!replace) {
            error = fmt::format("{} exists (--force replaces it)", shown);
            return false;
        }
        // ENOENT means the entry vanished in the meantime, which leaves the name free as wanted.
        if (::unlinkat(dir.fd, name.c_str(), 0) != 0 && errno != ENOENT) {
            error = fmt::format("can't replace {}: {}", shown, std::strerror(errno));
            return false;
        }
        fd = ::openat(dir.fd, name.c_str(), flags, 0644);
    }
    if (fd < 0) {
        error = fmt::format("can't create {}: {}", shown, std::strerror(errno));
        return false;
    }
    const bool written = write_all_bytes(fd, data, size);
    // close may overwrite errno, so the reason for a failed write is kept first. If the write
    // succeeded and close failed, the message takes errno from close instead.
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
    const std::filesystem::path p(path);
    const std::string name = p.filename().string();
    // A bare "out.bin" has no parent and goes to the current directory; "dir/" has an empty file
    // name and is refused below.
    const std::string parent = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    if (!plain_name(name)) {
        error = fmt::format("{}: names no file", path);
        return false;
    }
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = fmt::format("can't open directory {}: {}", parent, std::strerror(errno));
        return false;
    }
    OutputDir dir{fd, parent};
    const bool ok = write_output_file(dir, name, data, size, replace, error);
    close_output_dir(dir);
    return ok;
}
