// The frames the manifest lists, read from their PNG files (and masks), matched to the palette
// and turned upright; and the note on pixels no span covered that a picture now covers.
#pragma once

#include <string>

#include "tools/morvel_tool/pack_context.h"

namespace packing {

// A frame the manifest lists, read from its PNG (and mask), matched to the palette and turned
// upright; colours the palette lacks are noted in ctx.notes. Returns false with a message
// naming the file when it can't be read or decoded, its box differs from the manifest's, a
// colour is missing under --strict, or the memory for its pixels runs out.
bool listed_frame_in_memory(PackContext& ctx, const ManifestFrame& listed, UprightFrame& out,
                            std::string& error);

// Tells of the pixels of a frame that no span covered, but that its picture now covers: a
// picture flattened onto a background in an editor. Counted against the base's frame of the
// same box (old; null without one), else against the number export wrote into the manifest.
void note_filled_holes(PackContext& ctx, const ManifestFrame& listed, const UprightFrame& frame,
                       const UprightFrame* old);

} // namespace packing
