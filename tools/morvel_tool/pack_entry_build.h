// One entry the manifest names, built: its encoding and frame count planned, each frame read
// from the folder or taken from the base, and the whole encoded span-coded or as tiles, or
// copied from the base when no frame of it changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/morvel_tool/pack_context.h"

namespace packing {

// How many entries were built from their frames, kept as the base has them, copied from the
// base unnamed, and written empty.
struct Tally {
    std::int64_t packed = 0;
    std::int64_t unchanged = 0;
    std::int64_t copied = 0;
    std::int64_t empty = 0;
};

// The bytes of a named entry k (listed: the frames the manifest gives for it, in frame order;
// entry: its encoding and frame count, null for a manifest without them), counted in tally;
// notes go to ctx.notes. Returns false with a message for a frame that is missing, can't be
// read or doesn't fit its encoding, or frames listed for an entry the manifest calls empty
// or damaged.
bool build_entry(PackContext& ctx, std::int64_t k, const std::vector<const ManifestFrame*>& listed,
                 const ManifestEntry* entry, Bytes& out, Tally& tally, std::string& error);

} // namespace packing
