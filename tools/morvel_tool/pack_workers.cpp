#include "tools/morvel_tool/pack_workers.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "tools/morvel_tool/memory_budget.h"

namespace packing {

namespace {

// The cores this process may run on (taskset, cgroups), not all the machine has.
unsigned allowed_cores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
               ? static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)))
               : std::max(1U, std::thread::hardware_concurrency());
}

// What the workers share: the jobs and their outcomes, the next job to take, whether to stop
// and why, and the memory they may hold together.
struct SharedWork {
    SharedWork(const PackContext& context, const std::vector<EntryJob>& all_jobs,
               std::vector<EntryOutcome>& all_outcomes, MemoryBudget& memory)
        : ctx(context), jobs(all_jobs), outcomes(all_outcomes), budget(memory) {}
    const PackContext& ctx;
    const std::vector<EntryJob>& jobs;
    std::vector<EntryOutcome>& outcomes;
    MemoryBudget& budget;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> reopen_failed{false};
    std::atomic<bool> no_memory{false};
};

// Builds one job's entry into its outcome with a worker's own context. Returns false when it
// can't be built, running out of memory included (told as the entry's error).
bool build_job(PackContext& own, const EntryJob& job, EntryOutcome& outcome) {
    try {
        if (!build_entry(own, job.k, *job.listed, job.entry, outcome.bytes, outcome.tally,
                         outcome.error)) {
            return false;
        }
    } catch (const std::bad_alloc&) {
        outcome.bytes = Bytes();
        outcome.error = fmt::format("{}: shape {}: not enough memory to build its "
                                    "entry (about {} MB)",
                                    own.options.dir, job.k, job.cost >> 20U);
        return false;
    }
    return true;
}

// Takes job after job, each once its share of the memory fits, until none is left or a worker
// has failed; each entry's notes go to its outcome.
void take_jobs(SharedWork& shared, PackContext& own) {
    for (std::size_t i = shared.next.fetch_add(1); i < shared.jobs.size() && !shared.stop.load();
         i = shared.next.fetch_add(1)) {
        const EntryJob& job = shared.jobs[i];
        EntryOutcome& outcome = shared.outcomes[i];
        const BudgetShare share(shared.budget, job.cost);
        if (shared.stop.load()) {
            break;
        }
        if (!build_job(own, job, outcome)) {
            shared.stop.store(true);
        }
        outcome.notes = std::move(own.notes);
        own.notes.clear();
    }
}

// One worker: its own colour cache and handle on the base, then jobs until none is left. A base
// that can't be opened again, or no memory to start with, stops every worker.
void work_on_jobs(SharedWork& shared) {
    try {
        PackContext own = shared.ctx;
        own.notes.clear();
        PaletteMatcher matcher(own.palette.rgb);
        own.matcher = &matcher;
        Base base;
        if (shared.ctx.base != nullptr) {
            std::string why;
            if (!open_shape_archive(shared.ctx.base->archive.path, base.archive, why)) {
                shared.reopen_failed.store(true);
                shared.stop.store(true);
                return;
            }
            own.base = &base;
        }
        take_jobs(shared, own);
    } catch (const std::bad_alloc&) {
        shared.no_memory.store(true);
        shared.stop.store(true);
    }
}

// As many workers as there are cores, jobs, jobs of the smallest cost the budget holds,
// and threads the address space holds; one works on this thread. None without jobs.
unsigned worker_count(const std::vector<EntryJob>& jobs, std::size_t budget_total) {
    std::size_t smallest = SIZE_MAX;
    for (const EntryJob& job : jobs) {
        smallest = std::min(smallest, job.cost);
    }
    const std::size_t fit =
        smallest == 0 ? SIZE_MAX : std::max<std::size_t>(1, budget_total / smallest);
    return workers_within_address_space(
        static_cast<unsigned>(std::min<std::size_t>({allowed_cores(), jobs.size(), fit})));
}

} // namespace

bool build_entries(const PackContext& ctx, const std::vector<EntryJob>& jobs,
                   std::vector<EntryOutcome>& outcomes, std::string& error) {
    const std::size_t budget_total = worker_memory_budget();
    MemoryBudget budget(budget_total);
    SharedWork shared(ctx, jobs, outcomes, budget);
    const unsigned workers = worker_count(jobs, budget_total);
    std::vector<std::thread> threads;
    try {
        threads.reserve(workers);
        for (unsigned w = 1; w < workers; ++w) {
            threads.emplace_back([&shared] { work_on_jobs(shared); });
        }
    } catch (const std::system_error&) {
        // no more threads: those started and this one do the work
    } catch (const std::bad_alloc&) {
    }
    work_on_jobs(shared);
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (shared.reopen_failed.load()) {
        error = fmt::format("can't read {} again: it went away", ctx.base->archive.path);
        return false;
    }
    if (shared.no_memory.load()) {
        error = fmt::format("{}: not enough memory to start building its entries", ctx.options.dir);
        return false;
    }
    return true;
}

} // namespace packing
