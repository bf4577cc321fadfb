// The files of the folder pack reads: each one the manifest names read only when it stays
// inside the folder, its PNG pictures decoded once their headers give the manifest's boxes,
// and the PNG files the manifest names nowhere told.
#pragma once

#include <cstddef>
#include <string>

#include "tools/morvel_tool/pack_context.h"
#include "tools/morvel_tool/png_read.h"

namespace packing {

// Reads a file the manifest names; it must resolve (symbolic links followed) to a regular file
// inside the folder, of at most max bytes. Returns false with a message naming the file when
// it doesn't, or can't be opened.
bool read_inside(const PackContext& ctx, const std::string& name, std::size_t max, Bytes& out,
                 std::string& error);

// Reads and decodes the PNG file of a listed frame, or its mask. Its header must give the box
// the manifest gives, checked before it is decoded: the memory a job may take is reckoned from
// the manifest's boxes (entry_cost). Returns false with a message naming the file otherwise,
// or when it is no PNG or a damaged one.
bool read_picture(const PackContext& ctx, const ManifestFrame& listed, bool mask,
                  PngPicture& picture, std::string& error);

// The size of a file the manifest names, 0 when it can't be looked at (reading it then fails).
std::size_t file_size_inside(const PackContext& ctx, const std::string& name);

// Warns about PNG files in the folder that the manifest names nowhere: an edit there would be
// left out without a word otherwise (a shape exported before, then dropped by a later export).
// A folder that can't be listed gives no warning.
void warn_unlisted_pictures(const PackContext& ctx);

} // namespace packing
