// What every step of pack reads: the options, the folder, the manifest, the palette and its
// matcher, the base archive; and the notes told once the archive is written.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tools/morvel_tool/colour_match.h"
#include "tools/morvel_tool/commands.h"
#include "tools/morvel_tool/manifest_read.h"
#include "tools/morvel_tool/pack_base.h"

namespace packing {

// A PNG file larger than this is refused before it is decoded.
constexpr std::size_t MAX_PNG_FILE_BYTES = std::size_t{256} << 20U;

struct PackContext {
    const PackOptions& options;
    ToolIo& io;
    std::string dir_real;         // the folder, resolved
    const PackManifest& manifest; // one for every worker, read only
    ToolPalette palette;
    PaletteMatcher* matcher = nullptr;
    Base* base = nullptr; // null without --base
    std::vector<std::string> notes;
};

} // namespace packing
