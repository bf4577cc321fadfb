// Files are mapped into memory when they can be, so that a read is a copy from the page cache
// and not a system call: a draw makes a dozen small reads and one large one, and a system
// call costs about a microsecond here. The mapping is the file itself, not a copy of it: what
// is written to the file shows at once. A read that reaches past the mapped size first looks
// at the file's size again (a file that grew is mapped anew); a file that shrank faults on
// the pages it lost (SIGBUS), which is caught around every access, and the read is then made
// through the stream, as for a file that can't be mapped.
#include "data/archive_file.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct MappedFile : ArchiveFile {
    const std::uint8_t* map = nullptr;
    std::int64_t map_size = 0; // the file's size when it was mapped, 0 when not mapped
};

MappedFile* mapped(ArchiveFile* file) {
    return static_cast<MappedFile*>(file);
}

void unmap(MappedFile* file) {
    if (file->map != nullptr) {
        ::munmap(const_cast<std::uint8_t*>(file->map), static_cast<std::size_t>(file->map_size));
    }
    file->map = nullptr;
    file->map_size = 0;
}

// Maps the whole file as it is now; leaves it unmapped when that can't be done.
void remap(MappedFile* file) {
    struct stat info {};
    if (::fstat(::fileno(file->stream), &info) != 0) {
        unmap(file);
        return;
    }
    if (file->map != nullptr && info.st_size == file->map_size) {
        return;
    }
    unmap(file);
    if (info.st_size <= 0) {
        return;
    }
    void* map = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_SHARED,
                       ::fileno(file->stream), 0);
    if (map == MAP_FAILED) {
        return;
    }
    file->map = static_cast<const std::uint8_t*>(map);
    file->map_size = info.st_size;
}

// --- catching the fault of a page that the file no longer has -----------------------------

thread_local sigjmp_buf* fault_jump = nullptr;
struct sigaction previous_bus {};
bool bus_handler_installed = false;

void on_bus(int signal, siginfo_t* info, void* context) {
    if (fault_jump != nullptr) {
        sigjmp_buf* jump = fault_jump;
        fault_jump = nullptr;
        siglongjmp(*jump, 1);
    }
    // Not a guarded access: hand the fault to whoever had it before.
    if ((previous_bus.sa_flags & SA_SIGINFO) != 0 && previous_bus.sa_sigaction != nullptr) {
        previous_bus.sa_sigaction(signal, info, context);
        return;
    }
    if (previous_bus.sa_handler != SIG_DFL && previous_bus.sa_handler != SIG_IGN) {
        previous_bus.sa_handler(signal);
        return;
    }
    // Returning re-runs the faulting access, which then meets the old disposition.
    ::sigaction(SIGBUS, &previous_bus, nullptr);
}

void install_bus_handler() {
    if (bus_handler_installed) {
        return;
    }
    struct sigaction action {};
    action.sa_sigaction = on_bus;
    // NODEFER: a jump out of the handler must not leave SIGBUS blocked, and sigsetjmp does
    // not save the signal mask (that would cost a system call per guarded access).
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    if (::sigaction(SIGBUS, &action, &previous_bus) == 0) {
        bus_handler_installed = true;
    }
}

// Calls use(bytes, count, context) over mapped bytes; false when a page of them faulted.
bool guarded(ArchiveLendFn use, const std::uint8_t* bytes, std::size_t count, void* context) {
    sigjmp_buf jump;
    if (sigsetjmp(jump, 0) != 0) {
        return false;
    }
    fault_jump = &jump;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    use(bytes, count, context);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    fault_jump = nullptr;
    return true;
}

struct CopyTarget {
    std::uint8_t* out;
};

void copy_out(const std::uint8_t* bytes, std::size_t count, void* context) {
    std::memcpy(static_cast<CopyTarget*>(context)->out, bytes, count);
}

// Makes sure the mapping covers [position, position + count) if the file now does; true
// when it does.
bool mapping_covers(MappedFile* file, std::int64_t position, std::int64_t count) {
    if (position < 0) {
        return false;
    }
    if (file->map == nullptr || position + count > file->map_size) {
        remap(file);
    }
    return file->map != nullptr && position + count <= file->map_size;
}

// The stream's read, for what the mapping can't serve.
void stream_read(ArchiveFile* file, std::uint8_t* out, std::size_t count) {
    std::size_t done = 0;
    // Bytes before the start of the file read as 0.
    if (file->position < 0) {
        const auto before = static_cast<std::size_t>(
            std::min<std::int64_t>(-file->position, static_cast<std::int64_t>(count)));
        std::memset(out, 0, before);
        done = before;
    }
    if (done < count) {
        const std::int64_t start = file->position + static_cast<std::int64_t>(done);
        if (file->stream_position != start) {
            std::clearerr(file->stream);
            if (::fseeko(file->stream, static_cast<off_t>(start), SEEK_SET) != 0) {
                file->stream_position = -1;
            } else {
                file->stream_position = start;
            }
        }
        std::size_t got = 0;
        if (file->stream_position == start) {
            got = std::fread(out + done, 1, count - done, file->stream);
            file->stream_position = start + static_cast<std::int64_t>(got);
            if (got < count - done) {
                // Past the end (or a read error): the stream's position is no longer trusted.
                std::clearerr(file->stream);
                file->stream_position = -1;
            }
        }
        std::memset(out + done + got, 0, count - done - got);
    }
    file->position += static_cast<std::int64_t>(count);
}

} // namespace

ArchiveFile* archive_open(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        return nullptr;
    }
    // O_NONBLOCK keeps a FIFO from blocking the open; the regular-file check then refuses it.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    std::FILE* stream = ::fdopen(fd, "rb");
    if (stream == nullptr) {
        ::close(fd);
        return nullptr;
    }
    auto* file = new (std::nothrow) MappedFile;
    if (file == nullptr) {
        std::fclose(stream);
        return nullptr;
    }
    file->stream = stream;
    file->position = 0;
    file->stream_position = 0;
    install_bus_handler();
    if (bus_handler_installed) {
        remap(file);
    }
    return file;
}

void archive_close(ArchiveFile* file) {
    if (file == nullptr) {
        return;
    }
    unmap(mapped(file));
    if (file->stream != nullptr) {
        std::fclose(file->stream);
    }
    delete mapped(file);
}

void archive_seek(ArchiveFile* file, std::int64_t position) {
    file->position = position;
}

std::int64_t archive_tell(const ArchiveFile* file) {
    return file->position;
}

std::int64_t archive_size(const ArchiveFile* file) {
    struct stat info {};
    if (::fstat(::fileno(file->stream), &info) != 0) {
        return 0;
    }
    return info.st_size;
}

std::int64_t archive_remaining(const ArchiveFile* file) {
    const std::int64_t size = archive_size(file);
    if (file->position < 0 || file->position >= size) {
        return 0;
    }
    return size - file->position;
}

void archive_read(ArchiveFile* file, std::uint8_t* out, std::size_t count) {
    MappedFile* m = mapped(file);
    const auto n = static_cast<std::int64_t>(count);
    if (bus_handler_installed && mapping_covers(m, file->position, n)) {
        CopyTarget target{out};
        if (guarded(copy_out, m->map + file->position, count, &target)) {
            file->position += n;
            return;
        }
        // The file lost pages under the mapping: look at its size again, read the stream.
        remap(m);
    }
    stream_read(file, out, count);
}

bool archive_lend(ArchiveFile* file, std::int64_t count, ArchiveLendFn use, void* context) {
    MappedFile* m = mapped(file);
    if (!bus_handler_installed || count <= 0 || file->position < 0) {
        return false;
    }
    // The bytes the file holds of those asked for, looking at its size again when the
    // mapping ends before them.
    if (!mapping_covers(m, file->position, count) &&
        (m->map == nullptr || file->position >= m->map_size)) {
        return false;
    }
    const std::int64_t n = std::min(count, m->map_size - file->position);
    if (!guarded(use, m->map + file->position, static_cast<std::size_t>(n), context)) {
        remap(m);
        return false;
    }
    file->position += n;
    return true;
}

std::uint8_t read_u8(ArchiveFile* file) {
    std::uint8_t byte = 0;
    archive_read(file, &byte, 1);
    return byte;
}

std::uint16_t read_u16(ArchiveFile* file) {
    std::uint8_t b[2];
    archive_read(file, b, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8U));
}

std::uint32_t read_u32(ArchiveFile* file) {
    std::uint8_t b[4];
    archive_read(file, b, 4);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8U) |
           (static_cast<std::uint32_t>(b[2]) << 16U) | (static_cast<std::uint32_t>(b[3]) << 24U);
}
