/*
 * Sizes the workers' memory from /proc and the process's limits, then shares it out under a lock.
 * Both sizing functions take one snapshot through current_sizes and headroom, so later changes in
 * use aren't followed. MemoryBudget keeps a running total, held_, touched only under mutex_;
 * acquire and release must be given the same cost for it to come back to zero.
 */
#include "tools/morvel_tool/memory_budget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// MemAvailable from /proc/meminfo in bytes, or 0 when it can't be read.
std::size_t available_memory() {
    std::FILE* file = std::fopen("/proc/meminfo", "re");
    if (file == nullptr) {
        return 0;
    }
    char line[256];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        // kib stays 0 when no line matches, so a missing entry gives the same "unknown" as a file
        // that can't be opened.
        if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
            break;
        }
    }
    std::fclose(file);
    return static_cast<std::size_t>(kib) * 1024;
}

// The process's address space and data size now, in bytes, from /proc/self/statm (0 for what
// can't be read).
void current_sizes(std::size_t& address_space, std::size_t& data) {
    address_space = 0;
    data = 0;
    std::FILE* file = std::fopen("/proc/self/statm", "re");
    if (file == nullptr) {
        return;
    }
    unsigned long long pages[6] = {};
    // Field one is the total size and field six data plus stack, both in pages. With fewer than
    // six read, both sizes stay 0 and headroom returns the whole limit.
    if (std::fscanf(file, "%llu %llu %llu %llu %llu %llu", &pages[0], &pages[1], &pages[2],
                    &pages[3], &pages[4], &pages[5]) == 6) {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        address_space = static_cast<std::size_t>(pages[0]) * page;
        data = static_cast<std::size_t>(pages[5]) * page;
    }
    std::fclose(file);
}

// What a limit leaves above used, or SIZE_MAX without a limit.
std::size_t headroom(int resource, std::size_t used) {
    struct rlimit limit {};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return SIZE_MAX;
    }
    const auto cap = static_cast<std::size_t>(limit.rlim_cur);
    // Use may already exceed the limit, and the unsigned subtraction would then wrap to a huge
    // headroom.
    return cap > used ? cap - used : 0;
}

} // namespace

std::size_t worker_memory_budget() {
    std::size_t budget = MAX_WORKER_MEMORY;
    if (const std::size_t available = available_memory(); available > 0) {
        budget = std::min(budget, available / 2);
    }
    std::size_t address_space = 0;
    std::size_t data = 0;
    current_sizes(address_space, data);
    budget = std::min(budget, headroom(RLIMIT_AS, address_space) / 2);
    budget = std::min(budget, headroom(RLIMIT_DATA, data) / 2);
    return budget;
}

unsigned workers_within_address_space(unsigned wanted) {
    std::size_t address_space = 0;
    std::size_t data = 0;
    current_sizes(address_space, data);
    const std::size_t room = headroom(RLIMIT_AS, address_space);
    if (room == SIZE_MAX) {
        return std::max(1U, wanted);
    }
    constexpr std::size_t THREAD_HEAP = std::size_t{64} << 20U;
    struct rlimit stack {};
    std::size_t stack_size = std::size_t{8} << 20U; // what threads get when the limit is unset
    if (::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY) {
        stack_size = static_cast<std::size_t>(stack.rlim_cur);
    }
    // With 4 GiB of room and 8 MiB stacks, 2048 / 72 gives 28 threads; with 100 MiB it gives 0,
    // which the clamp raises to 1.
    const std::size_t fit = room / 2 / (stack_size + THREAD_HEAP);
    return static_cast<unsigned>(std::clamp<std::size_t>(fit, 1, std::max(1U, wanted)));
}

void MemoryBudget::acquire(std::size_t cost) {
    cost = std::min(cost, total_); // more than the whole: the whole, so it runs alone
    std::unique_lock<std::mutex> lock(mutex_);
    freed_.wait(lock, [&] { return held_ == 0 || held_ + cost <= total_; });
    held_ += cost;
}

void MemoryBudget::release(std::size_t cost) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Clamped as in acquire: with a total of 100, a job of 150 took 100 and must give back
        // 100, or held_ would wrap.
        held_ -= std::min(cost, total_);
    }
    // Waiters want different amounts, so waking just one could pick a job that still doesn't fit
    // while another would.
    freed_.notify_all();
}
