// pack's memory budget: what the holders hold together never passes it, and a share larger
// than the whole budget is held alone (beside shares of nothing), never refused.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

#include "tools/morvel_tool/memory_budget.h"

namespace {

TEST(MemoryBudget, HoldersStayWithinItAndALargerShareIsHeldAlone) {
    constexpr std::size_t TOTAL = 100;
    MemoryBudget budget(TOTAL);
    std::atomic<std::size_t> held{0};    // the shares held now, as the holders count them
    std::atomic<int> holders{0};         // how many hold a share of something
    std::atomic<std::size_t> most{0};    // the most held at once
    std::atomic<int> large_not_alone{0}; // times a share larger than the budget had company
    std::atomic<int> large_held{0};
    const std::size_t costs[] = {10, 30, 60, 0, 150, 45, 100};
    auto work = [&](std::size_t first) {
        for (std::size_t i = 0; i < 300; ++i) {
            const std::size_t cost = costs[(first + i) % std::size(costs)];
            const BudgetShare share(budget, cost);
            // Counted once held, no longer counted before it is given back.
            const int others = holders.fetch_add(cost > 0 ? 1 : 0);
            const std::size_t now = held.fetch_add(std::min(cost, TOTAL)) + std::min(cost, TOTAL);
            std::size_t seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            if (cost > TOTAL) {
                ++large_held;
                large_not_alone += holders.load() > 1 || others > 0 ? 1 : 0;
            }
            std::this_thread::yield();
            held.fetch_sub(std::min(cost, TOTAL));
            holders.fetch_sub(cost > 0 ? 1 : 0);
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 8; ++t) {
        threads.emplace_back(work, t);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_LE(most.load(), TOTAL);
    EXPECT_GT(large_held.load(), 0);
    EXPECT_EQ(large_not_alone.load(), 0);
    EXPECT_EQ(held.load(), 0U);
}

TEST(MemoryBudget, IsAtMostItsCapAndLimitsNoWorkerWithoutUlimit) {
    const std::size_t budget = worker_memory_budget();
    EXPECT_GT(budget, 0U);
    EXPECT_LE(budget, MAX_WORKER_MEMORY);
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &limit), 0);
    if (limit.rlim_cur == RLIM_INFINITY) {
        EXPECT_EQ(workers_within_address_space(15), 15U);
    }
    EXPECT_EQ(workers_within_address_space(0), 1U);
}

} // namespace
