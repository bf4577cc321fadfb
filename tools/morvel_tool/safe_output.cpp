#include "tools/morvel_tool/safe_output.h"

#include <dirent.h>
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
#include <ctime>
#include <filesystem>
#include <random>
#include <vector>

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

// Gives the unnamed file fd (O_TMPFILE) the name name in dir_fd: through /proc/self/fd, or by
// AT_EMPTY_PATH where /proc is missing (which takes CAP_DAC_READ_SEARCH). Returns false with
// errno; EEXIST when name exists.
bool link_unnamed(int fd, int dir_fd, const std::string& name) {
    const std::string self = fmt::format("/proc/self/fd/{}", fd);
    if (::linkat(AT_FDCWD, self.c_str(), dir_fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    if (errno != ENOENT) {
        return false;
    }
    return ::linkat(fd, "", dir_fd, name.c_str(), AT_EMPTY_PATH) == 0;
}

// Puts the finished unnamed file fd at name in dir_fd: linked there directly when nothing
// may be replaced, else linked under a temporary name (armed for the signal handlers) and
// renamed over it. Returns false with the reason.
bool place_unnamed(int fd, int dir_fd, const std::string& name, bool replace,
                   const std::string& path, std::string& error) {
    if (!replace) {
        if (!link_unnamed(fd, dir_fd, name)) {
            error = fmt::format("can't create {}: {}", path, std::strerror(errno));
            return false;
        }
        return true;
    }
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = temp_name_for(dir_fd, name, random());
        TempFileGuard::arm(dir_fd, temp);
        if (!link_unnamed(fd, dir_fd, temp)) {
            if (errno == EEXIST) {
                continue;
            }
            error = fmt::format("can't replace {}: {}", path, std::strerror(errno));
            return false;
        }
        if (::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) != 0) {
            error = fmt::format("can't replace {}: {}", path, std::strerror(errno));
            ::unlinkat(dir_fd, temp.c_str(), 0);
            return false;
        }
        return true;
    }
    error = fmt::format("can't replace {}: {}", path, std::strerror(EEXIST));
    return false;
}

// A temporary file of this tool's pattern for target (temp_name_for) that no run has touched
// for an hour: left by a run that was killed between naming it and renaming it.
bool stale_temp(int dir_fd, const std::string& entry, const std::string& target) {
    const std::string probe = temp_name_for(dir_fd, target, 0);
    const std::size_t prefix = probe.size() - 16; // ".NAME." before the 12 digits and ".tmp"
    if (entry.size() != probe.size() || entry.compare(0, prefix, probe, 0, prefix) != 0 ||
        entry.compare(entry.size() - 4, 4, ".tmp") != 0 ||
        entry.find_first_not_of("0123456789abcdef", prefix) != entry.size() - 4) {
        return false;
    }
    constexpr long STALE_SECONDS = 3600;
    struct stat st {};
    return ::fstatat(dir_fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == ::geteuid() && std::time(nullptr) - st.st_mtime > STALE_SECONDS;
}

// Removes the stale temporary files of target in dir_fd. A folder that can't be listed is
// left as it is.
void clear_stale_temps(int dir_fd, const std::string& target) {
    const int list_fd = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = list_fd >= 0 ? ::fdopendir(list_fd) : nullptr;
    if (dir == nullptr) {
        if (list_fd >= 0) {
            ::close(list_fd);
        }
        return;
    }
    std::vector<std::string> stale;
    while (const struct dirent* entry = ::readdir(dir)) {
        if (stale_temp(dir_fd, entry->d_name, target)) {
            stale.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    for (const std::string& name : stale) {
        ::unlinkat(dir_fd, name.c_str(), 0);
    }
}

// Renames temp to name in dir_fd unless name exists (false with errno EEXIST then). By the
// kernel's exclusive rename where the C library has one; else (a C library without renameat2,
// as the page's module has, with no other writer) the name is looked up first.
bool rename_no_replace(int dir_fd, const std::string& temp, const std::string& name) {
#ifdef RENAME_NOREPLACE
    return ::renameat2(dir_fd, temp.c_str(), dir_fd, name.c_str(), RENAME_NOREPLACE) == 0;
#else
    struct stat st {};
    if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) == 0;
#endif
}

// Writes the bytes into fd with mode, flushed to the disk. Returns false with errno set.
bool write_flushed(int fd, mode_t mode, const void* data, std::size_t size) {
    return ::fchmod(fd, mode) == 0 && write_all_bytes(fd, data, size) && ::fsync(fd) == 0;
}

// The bytes written to an unnamed file (O_TMPFILE) in dir_fd and then given its name. Returns
// false with errno EOPNOTSUPP (or another of O_TMPFILE's refusals) and nothing done when the
// file system can't make one, else false with the reason when the write fails.
bool write_unnamed(int dir_fd, const std::string& name, mode_t mode, const void* data,
                   std::size_t size, bool replace, const std::string& path, bool& made,
                   std::string& error) {
    const int fd = ::openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    made = fd >= 0;
    if (!made) {
        return false;
    }
    bool ok = write_flushed(fd, mode, data, size);
    if (!ok) {
        error = fmt::format("can't write {}: {}", path, std::strerror(errno));
    } else {
        ok = place_unnamed(fd, dir_fd, name, replace, path, error);
    }
    ::close(fd);
    return ok;
}

// The bytes written to a named temporary file in dir_fd and renamed to name. Returns false
// with the reason, the temporary file removed.
bool write_named(int dir_fd, const std::string& name, mode_t mode, const void* data,
                 std::size_t size, bool replace, const std::string& path, std::string& error) {
    std::string temp;
    const int fd = create_temp(dir_fd, name, temp);
    if (fd < 0) {
        const std::filesystem::path parent = std::filesystem::path(path).parent_path();
        error = fmt::format("can't create a temporary file in {}: {}",
                            parent.empty() ? "." : parent.string(), std::strerror(errno));
        return false;
    }
    const bool written = write_flushed(fd, mode, data, size);
    const int saved = errno;
    const bool closed = ::close(fd) == 0;
    bool ok = false;
    if (!written || !closed) {
        error = fmt::format("can't write {}: {}", path, std::strerror(written ? errno : saved));
    } else if (!replace && !rename_no_replace(dir_fd, temp, name)) {
        error = fmt::format("can't create {}: {}", path, std::strerror(errno));
    } else if (replace && ::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) != 0) {
        error = fmt::format("can't replace {}: {}", path, std::strerror(errno));
    } else {
        ok = true;
    }
    if (!ok) {
        ::unlinkat(dir_fd, temp.c_str(), 0);
    }
    return ok;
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
    clear_stale_temps(dir_fd, name);
    bool ok = false;
    {
        // Signals are caught from before a named file exists until it is renamed or removed.
        const TempFileGuard guard;
        // Unnamed where the file system allows (O_TMPFILE), so that even SIGKILL leaves
        // nothing behind: a name is given only once the bytes are on the disk.
        bool unnamed = false;
        ok = write_unnamed(dir_fd, name, mode, data, size, replace, path, unnamed, error);
        if (!unnamed) {
            ok = write_named(dir_fd, name, mode, data, size, replace, path, error);
        }
        if (ok) {
            ::fsync(dir_fd); // the new name itself reaches the disk
        }
    }
    ::close(dir_fd);
    return ok;
}
