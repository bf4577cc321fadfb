/*
 * Opens a shape archive and inspects its entries one at a time. open_shape_archive has to succeed
 * first: it sets the file handle, the size and the number of listed records that the other
 * functions rely on. inspect_entry then goes from record to range check to bytes, and leaves the
 * judgement of the content to inspect_shape_bytes.
 */
#include "formats/shape_archive.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "formats/archive_recognise.h"
#include "formats/flx.h"

ShapeArchive::~ShapeArchive() {
    archive_close(file);
}

bool open_shape_archive(const std::string& path, ShapeArchive& archive, std::string& error) {
    archive_close(archive.file);
    // Cleared at once, so that a failed open below doesn't leave a closed handle for the
    // destructor to close again.
    archive.file = nullptr;
    archive.problems.clear();
    errno = 0;
    ArchiveFile* file = archive_open(path.c_str());
    if (file == nullptr) {
        // Asked only after the open has failed, to find a message: stat's own error, such as a
        // missing path, or else what kind of file it is.
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            error = std::strerror(errno);
        } else if (!S_ISREG(st.st_mode)) {
            error = "not a regular file";
        } else {
            error = "can't be opened for reading";
        }
        return false;
    }
    const std::int64_t size = archive_size(file);
    if (size > MAX_ARCHIVE_BYTES) {
        archive_close(file);
        error = fmt::format("{} bytes: too large for an archive of 32-bit offsets", size);
        return false;
    }
    archive.path = path;
    // From here the archive owns the handle, so the later failure path closes archive.file and
    // clears it, while the size check above closes the local one.
    archive.file = file;
    archive.size = size;
    const FlxTable table = flx_table_of(flx_entry_count(file), size);
    archive.count_field = table.count_field;
    archive.listed = table.listed;
    // Table problems alone don't fail the open; only the reason from not_a_shape_archive does.
    archive.problems = table.problems;
    if (std::string why = not_a_shape_archive(file, table, size); !why.empty()) {
        error = std::move(why);
        archive_close(archive.file);
        archive.file = nullptr;
        return false;
    }
    return true;
}

EntryRecord entry_record_at(ShapeArchive& archive, std::int64_t k) {
    // The record at 128 + 8k, read as the viewer reads it, with an index not limited to 16 bits.
    std::uint8_t record_bytes[FLX_RECORD_SIZE] = {};
    if (k >= 0 && k < archive.listed) {
        archive_seek(archive.file, flx_record_position(k));
        archive_read(archive.file, record_bytes, sizeof record_bytes);
    }
    return flx_record_of(record_bytes);
}

EntryInfo inspect_entry(ShapeArchive& archive, std::int64_t k, std::vector<std::uint8_t>& bytes,
                        SpanListCheck check) {
    EntryInfo entry;
    entry.index = k;
    bytes.clear();
    // Tested before the record is read, because entry_record_at would return (0, 0) and the entry
    // would pass for empty instead of damaged.
    if (k < 0 || k >= archive.listed) {
        entry.kind = EntryKind::damaged;
        entry.problems.emplace_back("entry record lies outside the file");
        return entry;
    }
    const EntryRecord record = entry_record_at(archive, k);
    entry.offset = record.offset;
    entry.length = record.length;
    // Offset 0 decides before the length is looked at, so a record (0, 500) is empty, not damaged.
    if (entry.offset == 0) {
        entry.kind = EntryKind::empty;
        return entry;
    }
    // The sum is taken in 64 bits: offset 2147483000 plus length 1000 would overflow a signed
    // 32-bit value.
    if (entry.offset < 0 || entry.length < 0 ||
        static_cast<std::int64_t>(entry.offset) + entry.length > archive.size) {
        entry.kind = EntryKind::damaged;
        entry.problems.push_back(
            fmt::format("entry (offset {}, length {}) lies outside the file ({} bytes)",
                        entry.offset, entry.length, archive.size));
        return entry;
    }
    // The bytes stay in the caller's buffer, which the data_offset of each frame refers to.
    read_entry_bytes(archive.file, entry, bytes);
    inspect_shape_bytes(bytes.data(), static_cast<std::size_t>(entry.length), check, entry);
    return entry;
}

void read_entry_bytes(ArchiveFile* file, const EntryInfo& entry, std::vector<std::uint8_t>& bytes) {
    // Stops a negative length from turning into a huge size in the resize below.
    if (entry.offset <= 0 || entry.length <= 0) {
        bytes.clear();
        return;
    }
    bytes.resize(static_cast<std::size_t>(entry.length));
    archive_seek(file, entry.offset);
    archive_read(file, bytes.data(), bytes.size());
}
