// Builds FLX archives in memory and writes byte vectors to files. The archive layout: a 128-byte
// header (a text title, the entry count at byte 84 as 32-bit little-endian, zeros from byte 88),
// the entry table at byte 128 with one (offset, length) pair of 32-bit little-endian values per
// entry, then the entries' bytes in order. An entry with offset 0 is an empty entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/flx.h"

// One entry table record as it is stored: both values signed 32-bit, written little-endian.
using FlxRecord = EntryRecord;

// Appends v to out as one byte. Never fails.
void put_u8(std::vector<std::uint8_t>& out, std::uint8_t v);
// Appends v to out as two bytes, little-endian; signed values pass through their 16-bit
// pattern. Never fails.
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v);
// Appends v to out as four bytes, little-endian; signed values pass through their 32-bit
// pattern. Never fails.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v);
// Overwrites the four bytes at pos with v, little-endian, to patch a field after building.
// Returns false and leaves out unchanged when the four bytes don't all lie inside out.
bool set_u32(std::vector<std::uint8_t>& out, std::size_t pos, std::uint32_t v);
// Reads four bytes at pos, little-endian; returns 0 when they don't all lie inside bytes.
std::uint32_t get_u32(const std::vector<std::uint8_t>& bytes, std::size_t pos);

// The offset at which the entries' bytes begin in an archive of count records: 128 + 8 * count.
// Never fails (the caller keeps count small enough not to wrap).
std::size_t flx_data_start(std::size_t count);

// Builds an archive of the given entries, in order, each entry's bytes directly after the
// previous one's. An empty vector is an empty entry, recorded as (0, 0) and taking no bytes.
// The header carries the title (cut to its first 84 bytes, padded with 0x1A up to byte 84).
// Returns an empty vector when the archive would not fit 32-bit signed offsets.
std::vector<std::uint8_t> flx_build(const std::vector<std::vector<std::uint8_t>>& entries,
                                    const std::string& title = "morvel archive");

// Builds an archive exactly as described, nothing made consistent: the header with count_field at
// byte 84 exactly as given (it need not match records.size()), the records from byte 128 as given
// (offsets may point anywhere, also outside the file), then tail appended directly after the
// table, that is from flx_data_start(records.size()). Nothing is checked; never fails.
std::vector<std::uint8_t> flx_build_raw(std::uint32_t count_field,
                                        const std::vector<FlxRecord>& records,
                                        const std::vector<std::uint8_t>& tail,
                                        const std::string& title = "morvel archive");

// Writes bytes to path, replacing any file there. Returns false when the file can't be opened or
// not every byte could be written (a partly written file may then remain).
bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);
