// The memory pack's workers may hold at once, and the lock through which they take it: a job
// waits until its share fits beside what the others hold, so that workers are bounded by
// memory as well as by cores (sixteen frames of 4096x4096 on fifteen cores would otherwise
// hold fifteen frames' worth at once).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

// The most the workers together should hold, in bytes: at most MAX_WORKER_MEMORY, and at most
// half of what the system says is available and half of what the process's limits (ulimit -v,
// ulimit -d) leave it. Never fails; what can't be read imposes no bound.
std::size_t worker_memory_budget();

// At most wanted, and no more worker threads than half of what ulimit -v leaves the process
// holds: each takes address space for its stack and for the heap the C library gives each
// thread (64 MB on 64-bit glibc), used or not. At least 1. Never fails.
unsigned workers_within_address_space(unsigned wanted);

// A fixed cap on worker_memory_budget: ample for frames of any ordinary size, which cost a few
// megabytes each.
constexpr std::size_t MAX_WORKER_MEMORY = std::size_t{512} << 20U;

class MemoryBudget {
  public:
    explicit MemoryBudget(std::size_t total) : total_(total > 0 ? total : 1) {}

    // Waits until cost fits beside what is held, or until nothing is held: a job larger than
    // the whole budget then runs alone, rather than never. release takes the same cost.
    void acquire(std::size_t cost);
    void release(std::size_t cost);

  private:
    std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t total_;
    std::size_t held_ = 0;
};

// Holds cost of a budget for as long as it lives.
class BudgetShare {
  public:
    BudgetShare(MemoryBudget& budget, std::size_t cost) : budget_(budget), cost_(cost) {
        budget_.acquire(cost_);
    }
    ~BudgetShare() { budget_.release(cost_); }
    BudgetShare(const BudgetShare&) = delete;
    BudgetShare& operator=(const BudgetShare&) = delete;

  private:
    MemoryBudget& budget_;
    std::size_t cost_;
};
