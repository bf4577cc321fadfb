// What a file given in the wrong place is: a palette file given as a shape archive, an intro
// palette given as a main one, a file that is no archive at all. Told in one line, with what
// to give instead, where the file would otherwise read as a strange archive without a word
// (12 tiles of a shape for each 768-byte palette, a garbage swatch).
#pragma once

#include <cstdint>
#include <string>

#include "formats/archive_file.h"
#include "formats/flx.h"

// Why the file, whose header reads as table, is not a shape archive: a palette file (every
// entry a palette of 768 bytes, or of 1536 with 16-bit components, all of them 6-bit
// intensities), or no FLX archive at all (an entry count beyond what any archive holds, a
// table running past the file's end, and most of the records in it pointing outside the file).
// Empty when it may be one: damaged archives are left to the per-entry checks. Reads at most
// the records inside the file and the first bytes of a few entries.
std::string not_a_shape_archive(ArchiveFile* file, const FlxTable& table, std::int64_t size);

// What to say when entry k of a palette file, read as a main (intro false) or intro palette,
// is length bytes long: a hint to give it the other way when the length is that of the other
// kind, a note that it is no palette file when it is neither; empty when it fits.
std::string palette_length_mismatch(const std::string& file, std::int64_t k, std::int32_t length,
                                    bool intro);
