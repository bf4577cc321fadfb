// From the manifest to the jobs of pack: the entries it names with their frames, the entry
// count of the archive written, the notes on what an older manifest leaves to inference, and
// one job for each named entry with the memory building it may take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/morvel_tool/pack_workers.h"

namespace packing {

struct EntryPlan {
    // The entries the manifest names, with their frames, and the encodings it gives for them.
    std::map<std::int64_t, std::vector<const ManifestFrame*>> named;
    std::map<std::int64_t, const ManifestEntry*> entries;
    std::int64_t count = 0; // entries of the archive written
    std::vector<EntryJob> jobs;
    std::map<std::int64_t, std::size_t> outcome_of; // entry -> its job
};

// Fills plan from ctx.manifest (and ctx.base), with notes in ctx.notes. Returns false with a
// message when, without --base or --empty-others, the manifest names fewer entries than it
// says the archive had. The jobs point into plan.named: plan must stay where it is.
bool plan_entries(PackContext& ctx, EntryPlan& plan, std::string& error);

} // namespace packing
