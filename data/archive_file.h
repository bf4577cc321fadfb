// A data file open for binary reading, with bounded little-endian readers. Every byte asked
// for outside the file (past its end, or before its start) reads as 0, so callers that trust
// the file's fields never see anything but zeros beyond it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct ArchiveFile {
    std::FILE* stream = nullptr;
    std::int64_t position = 0;         // where the next read starts; may lie outside the file
    std::int64_t stream_position = -1; // where the stream stands, -1 when unknown
};

// Opens a regular file for reading. Returns nullptr when the path can't be opened or is not a
// regular file (a directory, a device, a FIFO), so that nothing blocks or reads without end.
ArchiveFile* archive_open(const char* path);
// Closes the file; nullptr is accepted.
void archive_close(ArchiveFile* file);

// Moves the read position; any value, also negative, is accepted.
void archive_seek(ArchiveFile* file, std::int64_t position);
std::int64_t archive_tell(const ArchiveFile* file);
// The file's present size in bytes (0 when it can't be told).
std::int64_t archive_size(const ArchiveFile* file);
// Bytes the file holds from the read position on (0 when the position lies outside).
std::int64_t archive_remaining(const ArchiveFile* file);

// Reads count bytes into out; bytes outside the file read as 0. The position advances by count.
void archive_read(ArchiveFile* file, std::uint8_t* out, std::size_t count);

// Lends the bytes from the read position on, at most count of them and no more than the
// file holds, to use(bytes, n, context) in place, without copying them, and advances the
// position by n. Returns false without calling use when the bytes can't be lent (a file that
// isn't mapped, a position outside the file), and also when the file turned out to be shorter
// while use ran, which ends use early: the caller then reads them with archive_read. use must
// own nothing that needs destroying, since it may be left by a jump.
using ArchiveLendFn = void (*)(const std::uint8_t* bytes, std::size_t n, void* context);
bool archive_lend(ArchiveFile* file, std::int64_t count, ArchiveLendFn use, void* context);

// The next byte, or 0 outside the file.
std::uint8_t read_u8(ArchiveFile* file);
// The next two bytes, little-endian (0 bytes outside the file).
std::uint16_t read_u16(ArchiveFile* file);
// The next four bytes, little-endian (0 bytes outside the file).
std::uint32_t read_u32(ArchiveFile* file);
