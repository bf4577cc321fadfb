// "-" as an archive: standard input copied into an unnamed temporary file (it may be a pipe,
// and archives are read by position), then read like any other archive.
#pragma once

#include <string>

#include "tools/morvel_tool/entry_inspect.h"

// Opens path as open_shape_archive does; "-" reads standard input to its end first (at most
// MAX_ARCHIVE_BYTES, more is refused) and names it "-" in messages. Returns false with a reason.
bool open_archive_argument(const std::string& path, ShapeArchive& archive, std::string& error);
