// Reads are pread(2) calls at the reader's own position: no stream buffer to fall out of
// step with a file that changes, and no mapping whose pages a shrinking file takes away.
#include "formats/archive_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/layout.h"

namespace {

// Reads up to count bytes at offset (not negative) into out, through short reads and
// interruptions. Returns the bytes read: fewer than count at the end of the file or on an
// error.
std::size_t read_at(int descriptor, std::uint8_t* out, std::size_t count, std::int64_t offset) {
    std::size_t done = 0;
    while (done < count) {
        const ::ssize_t got = ::pread(descriptor, out + done, count - done,
                                      static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace

ArchiveFile* archive_open(const char* path) {
    if (path == nullptr || path[0] == '\0') {
        return nullptr;
    }
    // O_NONBLOCK keeps a FIFO from blocking the open; the regular-file check then refuses it.
    const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return nullptr;
    }
    auto* file = new (std::nothrow) ArchiveFile;
    if (file == nullptr) {
        ::close(descriptor);
        return nullptr;
    }
    file->descriptor = descriptor;
    return file;
}

void archive_close(ArchiveFile* file) {
    if (file == nullptr) {
        return;
    }
    ::close(file->descriptor);
    delete file;
}

void archive_seek(ArchiveFile* file, std::int64_t position) {
    file->position = position;
}

std::int64_t archive_tell(const ArchiveFile* file) {
    return file->position;
}

std::int64_t archive_size(const ArchiveFile* file) {
    struct stat info {};
    if (::fstat(file->descriptor, &info) != 0) {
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
    std::size_t done = 0;
    // Bytes before the start of the file read as 0.
    if (file->position < 0) {
        done = static_cast<std::size_t>(
            std::min<std::int64_t>(-file->position, static_cast<std::int64_t>(count)));
        std::memset(out, 0, done);
    }
    if (done < count) {
        const std::int64_t start = file->position + static_cast<std::int64_t>(done);
        const std::size_t got = read_at(file->descriptor, out + done, count - done, start);
        std::memset(out + done + got, 0, count - done - got);
    }
    file->position += static_cast<std::int64_t>(count);
}

std::size_t archive_read_some(ArchiveFile* file, std::uint8_t* out, std::size_t count) {
    std::size_t got = 0;
    if (file->position >= 0) {
        got = read_at(file->descriptor, out, count, file->position);
    }
    file->position += static_cast<std::int64_t>(count);
    return got;
}

std::uint8_t read_u8(ArchiveFile* file) {
    std::uint8_t byte = 0;
    archive_read(file, &byte, 1);
    return byte;
}

std::uint16_t read_u16(ArchiveFile* file) {
    std::uint8_t b[2];
    archive_read(file, b, 2);
    return le_u16(b);
}

std::uint32_t read_u32(ArchiveFile* file) {
    std::uint8_t b[4];
    archive_read(file, b, 4);
    return le_u32(b);
}
