#include "tools/morvel_tool/safe_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include <fmt/format.h>

#include "tools/morvel_tool/output_files.h"

namespace {

// The temporary file a signal handler must remove: its folder and name, set only while it
// exists. Plain storage, since the handler may read it at any moment.
volatile std::sig_atomic_t temp_dir_fd = -1;
char temp_name[512] = {};

constexpr std::array<int, 4> CLEANUP_SIGNALS = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void remove_temp_and_die(int sig) {
    if (temp_dir_fd >= 0) {
        ::unlinkat(temp_dir_fd, temp_name, 0);
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// The handlers of CLEANUP_SIGNALS while a temporary file exists; SIGXFSZ ignored so that a
// write past the file size limit fails with EFBIG instead of ending the program.
class TempFileGuard {
  public:
    TempFileGuard() {
        struct sigaction action {};
        action.sa_handler = remove_temp_and_die;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < CLEANUP_SIGNALS.size(); ++i) {
            sigaction(CLEANUP_SIGNALS[i], &action, &saved_[i]);
        }
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &saved_xfsz_);
    }
    ~TempFileGuard() {
        for (std::size_t i = 0; i < CLEANUP_SIGNALS.size(); ++i) {
            sigaction(CLEANUP_SIGNALS[i], &saved_[i], nullptr);
        }
        sigaction(SIGXFSZ, &saved_xfsz_, nullptr);
        temp_dir_fd = -1;
    }
    // From now on a signal removes name in dir_fd.
    static void arm(int dir_fd, const std::string& name) {
        std::snprintf(temp_name, sizeof temp_name, "%s", name.c_str());
        temp_dir_fd = dir_fd;
    }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;

  private:
    std::array<struct sigaction, CLEANUP_SIGNALS.size()> saved_{};
    struct sigaction saved_xfsz_ {};
};

// What a file of this mode is, for a message; a regular file and a symbolic link, which are
// replaced, are not asked about.
const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a file";
}

// False with the reason for a file that is neither a regular file nor a symbolic link:
// replacing a device node or a FIFO would take it from whatever uses it (as root, --out
// /dev/null would remove /dev/null).
bool replaceable_mode(const std::string& path, mode_t mode, std::string& error) {
    if (S_ISREG(mode) || S_ISLNK(mode)) {
        return true;
    }
    error = fmt::format("{} is {}, not a regular file (left as it is)", path, kind_of(mode));
    return false;
}

// The temporary file's name: ".NAME.XXXXXXXXXXXX.tmp", with NAME cut short when the whole
// would pass the folder's longest name, so that a target of 238 to 255 bytes can be written.
std::string temp_name_for(int dir_fd, const std::string& target, std::uint64_t random) {
    constexpr std::size_t ADDED = 18; // ".", ".", 12 hex digits, ".tmp"
    const long longest = ::fpathconf(dir_fd, _PC_NAME_MAX);
    const std::size_t name_max = longest > 0 ? static_cast<std::size_t>(longest) : 255;
    const std::size_t keep = name_max > ADDED ? std::min(target.size(), name_max - ADDED) : 0;
    return fmt::format(".{}.{:012x}.tmp", target.substr(0, keep), random & 0xFFFFFFFFFFFFULL);
}

// Creates the temporary file in dir_fd, mode 0644, armed for the signal handlers; returns the
// descriptor (-1 with errno) and sets name.
int create_temp(int dir_fd, const std::string& target, std::string& name) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temp_name_for(dir_fd, target, random());
        TempFileGuard::arm(dir_fd, name); // before it exists, so no signal can miss it
        const int fd = ::openat(dir_fd, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

} // namespace

bool replaceable_path(const std::string& path, std::string& error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        return replaceable_mode(path, st.st_mode, error);
    }
    if (errno == ENOENT) {
        return true;
    }
    error = fmt::format("can't look at {}: {}", path, std::strerror(errno));
    return false;
}

bool write_file_safely(const std::string& path, const void* data, std::size_t size, bool replace,
                       std::string& error) {
    const std::filesystem::path p(path);
    const std::string name = p.filename().string();
    const std::string parent = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    if (name.empty() || name == "." || name == "..") {
        error = fmt::format("{}: names no file", path);
        return false;
    }
    const int dir_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) {
        error = fmt::format("can't open directory {}: {}", parent, std::strerror(errno));
        return false;
    }
    struct stat st {};
    mode_t mode = 0644; // a replaced file keeps its permissions
    if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISREG(st.st_mode)) {
            mode = st.st_mode & 07777;
        }
        if (!replaceable_mode(path, st.st_mode, error)) {
            ::close(dir_fd);
            return false;
        }
        if (!replace) {
            error = fmt::format("{} exists (--force replaces it)", path);
            ::close(dir_fd);
            return false;
        }
    }
    std::string temp;
    bool ok = false;
    {
        // Signals are caught from before the file exists until it is renamed or removed.
        const TempFileGuard guard;
        const int fd = create_temp(dir_fd, name, temp);
        if (fd < 0) {
            error = fmt::format("can't create a temporary file in {}: {}", parent,
                                std::strerror(errno));
        } else {
            const bool written =
                ::fchmod(fd, mode) == 0 && write_all_bytes(fd, data, size) && ::fsync(fd) == 0;
            const int saved = errno;
            const bool closed = ::close(fd) == 0;
            if (!written || !closed) {
                error =
                    fmt::format("can't write {}: {}", path, std::strerror(written ? errno : saved));
            } else if (!replace && ::renameat2(dir_fd, temp.c_str(), dir_fd, name.c_str(),
                                               RENAME_NOREPLACE) != 0) {
                error = fmt::format("can't create {}: {}", path, std::strerror(errno));
            } else if (replace && ::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) != 0) {
                error = fmt::format("can't replace {}: {}", path, std::strerror(errno));
            } else {
                ok = true;
                ::fsync(dir_fd); // the rename itself reaches the disk
            }
            if (!ok) {
                ::unlinkat(dir_fd, temp.c_str(), 0);
            }
        }
    }
    ::close(dir_fd);
    return ok;
}
