#include "tools/morvel_tool/standard_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "formats/flx.h"
#include "tools/morvel_tool/output_files.h"

namespace {

// An unnamed file in the temporary directory, gone when the last descriptor is closed.
int unnamed_temporary_file() {
    std::error_code ec;
    const std::string dir = std::filesystem::temp_directory_path(ec).string();
    const std::string folder = ec ? std::string("/tmp") : dir;
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != ENOENT)) {
        return fd;
    }
    // A file system without O_TMPFILE: a named file, removed at once.
    std::string name = folder + "/morvel-tool-stdin-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
        ::unlink(name.c_str());
    }
    return fd;
}

// Copies standard input into fd, at most limit bytes; false with a reason on a read or write
// failure or when there is more.
bool copy_standard_input(int fd, std::int64_t limit, std::string& error) {
    std::vector<char> buffer(1 << 16);
    std::int64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = fmt::format("can't read standard input: {}", std::strerror(errno));
            return false;
        }
        if (n == 0) {
            return true;
        }
        total += n;
        if (total > limit) {
            error = fmt::format("more than {} bytes: too large for an archive of 32-bit offsets",
                                limit);
            return false;
        }
        if (!write_all_bytes(fd, buffer.data(), static_cast<std::size_t>(n))) {
            error = fmt::format("can't keep standard input in a temporary file: {}",
                                std::strerror(errno));
            return false;
        }
    }
}

} // namespace

bool open_archive_argument(const std::string& path, ShapeArchive& archive, std::string& error) {
    if (path != "-") {
        return open_shape_archive(path, archive, error);
    }
    const int fd = unnamed_temporary_file();
    if (fd < 0) {
        error =
            fmt::format("can't make a temporary file for standard input: {}", std::strerror(errno));
        return false;
    }
    bool ok = copy_standard_input(fd, MAX_ARCHIVE_BYTES, error) &&
              open_shape_archive(fmt::format("/proc/self/fd/{}", fd), archive, error);
    ::close(fd); // the archive holds a descriptor of its own
    if (ok) {
        archive.path = path; // "-"
    }
    return ok;
}
