// Reads are pread(2) calls at the reader's own position: no stream buffer to fall out of
// step with a file that changes, and no mapping whose pages a shrinking file takes away. A
// held file keeps the bytes of its last small read until it is released.
#include "formats/archive_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/bytes.h"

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

// The file's bytes [position, position + count) (position not negative) into out: from the
// window of a held file, fetched anew when they aren't in it, or straight from the file when
// the file isn't held or the read is too large for the window. Returns how many of them the
// file had: count, unless it ends before.
std::size_t read_bytes(ArchiveFile* file, std::uint8_t* out, std::size_t count,
                       std::int64_t position) {
    if (!file->held || position < 0 || count > ARCHIVE_WINDOW_BYTES / 2) {
        return read_at(file->descriptor, out, count, position);
    }
    const std::int64_t end = position + static_cast<std::int64_t>(count);
    const std::int64_t window_end =
        file->window_start + static_cast<std::int64_t>(file->window_size);
    const bool inside = position >= file->window_start &&
                        (end <= window_end || (file->window_at_end && position <= window_end));
    if (!inside) {
        file->window_start = position;
        file->window_size = read_at(file->descriptor, file->window, ARCHIVE_WINDOW_BYTES, position);
        file->window_at_end = file->window_size < ARCHIVE_WINDOW_BYTES;
    }
    const auto skip = static_cast<std::size_t>(position - file->window_start);
    const std::size_t have = std::min(count, file->window_size - skip);
    std::memcpy(out, file->window + skip, have);
    return have;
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
    const char* slash = std::strrchr(path, '/');
    if (slash != nullptr) {
        file->folder.assign(path, static_cast<std::size_t>(slash - path) + 1);
    }
    file->name = slash != nullptr ? slash + 1 : path;
    return file;
}

const char* archive_name(const ArchiveFile* file) {
    return file != nullptr ? file->name.c_str() : "";
}

const char* archive_folder(const ArchiveFile* file) {
    return file != nullptr ? file->folder.c_str() : "";
}

void archive_close(ArchiveFile* file) {
    if (file == nullptr) {
        return;
    }
    ::close(file->descriptor);
    delete file;
}

bool archive_openable(const char* path) {
    ArchiveFile* file = archive_open(path);
    archive_close(file);
    return file != nullptr;
}

void archive_hold(ArchiveFile* file) {
    file->held = true;
    file->window_size = 0;
    file->window_at_end = false;
}

void archive_release(ArchiveFile* file) {
    file->held = false;
    file->window_size = 0;
    file->window_at_end = false;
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
        const std::size_t got = read_bytes(file, out + done, count - done, start);
        std::memset(out + done + got, 0, count - done - got);
    }
    file->position += static_cast<std::int64_t>(count);
}

std::size_t archive_read_some(ArchiveFile* file, std::uint8_t* out, std::size_t count) {
    std::size_t got = 0;
    if (file->position >= 0) {
        got = read_bytes(file, out, count, file->position);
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
