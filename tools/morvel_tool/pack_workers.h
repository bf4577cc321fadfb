// The named entries built on the cores this process may run on, as many at once as the memory
// budget holds: each worker reads the base through a handle of its own and keeps its own
// colour cache; each entry's notes are kept with it, to be told in entry order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/morvel_tool/pack_entry_build.h"

namespace packing {

// One entry to build.
struct EntryJob {
    std::int64_t k = 0;
    const std::vector<const ManifestFrame*>* listed = nullptr;
    const ManifestEntry* entry = nullptr; // null for a manifest without entries
    std::size_t cost = 0;                 // bytes it may hold at its peak (entry_cost)
};

// What building one entry gave.
struct EntryOutcome {
    Bytes bytes;
    std::string error; // set when the entry can't be built
    std::vector<std::string> notes;
    Tally tally;
};

// Builds every job's entry on the cores allowed, as many at once as the memory budget holds;
// stops early after an error (the caller reports the first in entry order). Running out of
// memory is such an error, naming the file or the entry; a worker thread that can't be started
// leaves the jobs to the others (to this thread when none starts). Returns false when the
// base can't be opened again or a worker can't even start its work.
bool build_entries(const PackContext& ctx, const std::vector<EntryJob>& jobs,
                   std::vector<EntryOutcome>& outcomes, std::string& error);

} // namespace packing
