/*
 * Gives fuzz harnesses a check that can abort or merely record, files held in memory, a private
 * scratch directory and a reader for input bytes. A memory file is reached by a path through its
 * open descriptor, and private_link gives that path a name inside the scratch directory. The
 * directory is made on the first call that needs it, after leftovers of dead processes are
 * cleared, and goes away at normal exit. The check state and the directory path are shared by the
 * whole process, with no locking.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool abort_on_failure = true;
std::string failure;

// The directory name carries the process id, so that a directory left behind by a process
// that crashed can be told from one still in use.
constexpr const char* DIR_PREFIX = "morvel-fuzz-";

// Prefers /dev/shm, which Linux keeps in memory, when it is a writable directory.
std::string temp_root() {
    struct stat info {};
    if (::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) &&
        ::access("/dev/shm", W_OK) == 0) {
        return "/dev/shm";
    }
    return std::filesystem::temp_directory_path().string();
}

// Removes the directories of processes that are gone (a crash skips the removal at exit).
void remove_stale_dirs(const std::string& root) {
    DIR* dir = ::opendir(root.c_str());
    if (dir == nullptr) {
        return;
    }
    const std::size_t prefix = std::strlen(DIR_PREFIX);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix, DIR_PREFIX) != 0) {
            continue;
        }
        // strtol stops at the dot after the process id, so "morvel-fuzz-1234.AbCdEf" gives 1234. A
        // name without a number gives 0 and is left alone.
        const long pid = std::strtol(name.c_str() + prefix, nullptr, 10);
        if (pid <= 0 || pid == ::getpid()) {
            continue;
        }
        const std::string proc = "/proc/" + std::to_string(pid);
        // A process id in use again by another process keeps the old directory for now.
        if (::access(proc.c_str(), F_OK) != 0) {
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::path(root) / name, ignored);
        }
    }
    ::closedir(dir);
}

// private_dir calls this before it registers the exit handler, so the string is constructed first
// and is still alive when the handler runs.
std::string& dir_path() {
    static std::string path;
    return path;
}

void remove_private_dir() {
    if (!dir_path().empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_path(), ignored);
    }
}

} // namespace

void fuzz_check(bool ok, const char* what, const char* file, int line) {
    if (ok) {
        return;
    }
    // The first failure is kept until fuzz_clear_failure, since later ones may only follow from
    // it.
    if (failure.empty()) {
        failure = std::string(file) + ":" + std::to_string(line) + ": check failed: " + what;
    }
    if (abort_on_failure) {
        std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
        std::abort();
    }
}

void fuzz_set_abort_on_failure(bool on) {
    abort_on_failure = on;
}
const std::string& fuzz_failure() {
    return failure;
}
void fuzz_clear_failure() {
    failure.clear();
}

MemoryFile memory_file_create(const char* name) {
    MemoryFile file;
    file.fd = ::memfd_create(name, MFD_CLOEXEC);
    if (file.fd < 0) {
        throw std::runtime_error("memfd_create failed");
    }
    // This path goes through the process's own descriptor table, so it works only while fd stays
    // open.
    file.path = "/proc/self/fd/" + std::to_string(file.fd);
    return file;
}

void memory_file_set(const MemoryFile& file, const std::uint8_t* data, std::size_t size) {
    // Written over the old contents, then cut to the new size: the pages the file already
    // has are kept, where cutting it to nothing first would free them and take new ones.
    std::size_t done = 0;
    while (done < size) {
        // pwrite may write less than asked, so the loop goes on from done; it also leaves the
        // descriptor's file position alone.
        const ssize_t n = ::pwrite(file.fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) {
            throw std::runtime_error("write to a memory file failed");
        }
        done += static_cast<std::size_t>(n);
    }
    if (::ftruncate(file.fd, static_cast<off_t>(size)) != 0) {
        throw std::runtime_error("ftruncate of a memory file failed");
    }
}

const std::string& private_dir() {
    std::string& path = dir_path();
    if (path.empty()) {
        const std::string root = temp_root();
        remove_stale_dirs(root);
        std::string pattern = root + "/" + DIR_PREFIX + std::to_string(::getpid()) + ".XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        // Stored only once mkdtemp has filled in the X's, so after a failure the next call tries
        // again.
        path = pattern;
        std::atexit(remove_private_dir);
    }
    return path;
}

void private_link(const std::string& name, const MemoryFile& file) {
    const std::filesystem::path link = std::filesystem::path(private_dir()) / name;
    // The name may contain subdirectories. An old link of that name has to go first, because
    // symlink fails on an existing one.
    std::filesystem::create_directories(link.parent_path());
    ::unlink(link.c_str());
    if (::symlink(file.path.c_str(), link.c_str()) != 0) {
        throw std::runtime_error("symlink failed: " + link.string());
    }
}

void private_unlink(const std::string& name) {
    const std::string link = private_dir() + "/" + name;
    ::unlink(link.c_str());
}

void private_mkdir(const std::string& name) {
    std::filesystem::create_directories(std::filesystem::path(private_dir()) / name);
}

InPrivateDir::InPrivateDir() {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) != nullptr) {
        previous_ = buffer;
    }
    if (::chdir(private_dir().c_str()) != 0) {
        throw std::runtime_error("chdir to the private directory failed");
    }
}

InPrivateDir::~InPrivateDir() {
    if (!previous_.empty() && ::chdir(previous_.c_str()) != 0) {
        std::fprintf(stderr, "can't go back to %s\n", previous_.c_str());
    }
}

// dup picks the lowest unused descriptor, so a higher result later means that descriptors were
// left open. With descriptor 0 closed it returns -1.
int lowest_free_fd() {
    const int fd = ::dup(0);
    if (fd >= 0) {
        ::close(fd);
    }
    return fd;
}

// Past the end this gives 0 without moving on, so short input still yields every field.
std::uint8_t InputReader::u8() {
    return at < size ? data[at++] : 0;
}

// Low byte first, read in separate statements to fix the order: FE FF gives 0xFFFE, which is -2.
std::int16_t InputReader::i16() {
    const std::uint8_t low = u8();
    const std::uint8_t high = u8();
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8U)));
}

std::int32_t InputReader::i32() {
    std::uint32_t value = 0;
    for (unsigned i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(u8()) << (8U * i);
    }
    return static_cast<std::int32_t>(value);
}
