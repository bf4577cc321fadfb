// A data file open for binary reading, with bounded little-endian readers. Reads are
// positioned reads of the file as it is at that moment (no mapping); only while the file is
// held (archive_hold) are the bytes of one read kept to serve the small reads near it. Every
// byte asked for outside the file (past its end, or before its start) reads as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// How many bytes one read of a held file fetches at a time.
constexpr std::size_t ARCHIVE_WINDOW_BYTES = 512;

struct ArchiveFile {
    int descriptor = -1;
    std::int64_t position = 0; // where the next read starts; may lie outside the file
    bool held = false;
    std::int64_t window_start = 0; // the file's bytes window_start.. kept while held
    std::size_t window_size = 0;   // how many the read had (fewer at the file's end)
    bool window_at_end = false;    // the read ended at the end of the file
    std::uint8_t window[ARCHIVE_WINDOW_BYTES];
    std::string folder; // the folder part of the path it was opened by ("" for none)
    std::string name;   // the rest of that path: the file's own name
};

// Opens a regular file for reading. Returns nullptr when the path can't be opened or is not a
// regular file (a directory, a device, a FIFO), so that nothing blocks or reads without end.
ArchiveFile* archive_open(const char* path);
// The folder part of the path file was opened by, with its final '/' ("dir/" for
// "dir/shapes.vga", "/" for "/shapes.vga"); "" for a bare name or nullptr.
const char* archive_folder(const ArchiveFile* file);
// The file's own name, the path it was opened by without its folder; "" for nullptr.
const char* archive_name(const ArchiveFile* file);
// Closes the file; nullptr is accepted.
void archive_close(ArchiveFile* file);
// An open archive that closes itself: archive_open's result held by its owner.
struct ArchiveCloser {
    void operator()(ArchiveFile* file) const { archive_close(file); }
};
using OwnedArchive = std::unique_ptr<ArchiveFile, ArchiveCloser>;
// True when archive_open(path) would succeed now (the file is opened and closed again).
bool archive_openable(const char* path);

// From archive_hold to archive_release, a small read fetches ARCHIVE_WINDOW_BYTES from its
// position at once and the reads that follow within them are served from those bytes: one
// system call for the dozen small reads of a draw. Released, every read goes to the file
// again, so what one draw read is never shown to the next.
void archive_hold(ArchiveFile* file);
void archive_release(ArchiveFile* file);
// Holds a file for as long as it lives: the small reads of one draw or scan share one read.
class ArchiveHold {
  public:
    explicit ArchiveHold(ArchiveFile* file) : file_(file) { archive_hold(file_); }
    ~ArchiveHold() { archive_release(file_); }
    ArchiveHold(const ArchiveHold&) = delete;
    ArchiveHold& operator=(const ArchiveHold&) = delete;

  private:
    ArchiveFile* file_;
};

// Moves the read position; any value, also negative, is accepted.
void archive_seek(ArchiveFile* file, std::int64_t position);
std::int64_t archive_tell(const ArchiveFile* file);
// The file's present size in bytes (0 when it can't be told).
std::int64_t archive_size(const ArchiveFile* file);
// Bytes the file holds from the read position on (0 when the position lies outside).
std::int64_t archive_remaining(const ArchiveFile* file);

// Reads count bytes into out; bytes outside the file read as 0. The position advances by count.
void archive_read(ArchiveFile* file, std::uint8_t* out, std::size_t count);
// Reads at most count bytes from the read position into out and returns how many the file
// really had there (0 when the position lies outside it); out past those is left as it was.
// The position advances by count. For a file that may shrink while it is read: the caller
// uses the bytes it got and nothing more.
std::size_t archive_read_some(ArchiveFile* file, std::uint8_t* out, std::size_t count);

// The next byte, or 0 outside the file.
std::uint8_t read_u8(ArchiveFile* file);
// The next two bytes, little-endian (0 bytes outside the file).
std::uint16_t read_u16(ArchiveFile* file);
// The next four bytes, little-endian (0 bytes outside the file).
std::uint32_t read_u32(ArchiveFile* file);
