// The palette pack matches the folder's pictures to, and the notes that tell which colours of
// a picture it lacks and what they became.
#pragma once

#include <string>

#include "tools/morvel_tool/colour_match.h"
#include "tools/morvel_tool/pack_context.h"

namespace packing {

// Sets ctx.palette: the one --palette or --intro gives, else the one the manifest names, else
// the grey ramp when the export used it, else the default palette with a note. Returns false
// with a message when the palette named can't be found or loaded.
bool choose_palette(PackContext& ctx, std::string& error);

// Each colour the palette lacks, what it became and how far off, most pixels first: all of
// them, or the first few and a count of the others. Never fails.
std::string substitution_lines(const MatchedPicture& matched, bool all);

} // namespace packing
