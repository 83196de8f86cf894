// The id allocator: reuse order, its range check, and releases racing with
// allocations on other threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "Services/IdMgr/IdMgr.h"
#include "tests/Support/TestAssertion.h"

namespace {

class IdMgrTest : public TestDataHome {};

TEST_F(IdMgrTest, ReleasedIdsComeBackLastReleasedFirstThenFreshOnes) {
    IdMgr ids(1);
    EXPECT_EQ(ids.Alloc(), 1u);
    EXPECT_EQ(ids.Alloc(), 2u);
    EXPECT_EQ(ids.Alloc(), 3u);
    ids.Release(1);
    ids.Release(3);
    EXPECT_EQ(ids.Alloc(), 3u);
    EXPECT_EQ(ids.Alloc(), 1u);
    EXPECT_EQ(ids.Alloc(), 4u);
    EXPECT_EQ(ids.AllocRange(), 5u);
    EXPECT_EQ(ids.FreeCount(), 0u);
}

TEST_F(IdMgrTest, ReleasingAnIdNeverHandedOutFailsTheRangeCheck) {
    IdMgr ids;
    ids.Alloc();
    EXPECT_ASSERTION(ids.Release(1), "index < m_allocRange");
}

TEST_F(IdMgrTest, AllocationsAndReleasesOnFourThreadsNeverHandOutOneIdTwice) {
    IdMgr ids;
    constexpr unsigned THREADS = 4, ROUNDS = 5000;
    std::vector<std::vector<uint32_t>> held(THREADS);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < THREADS; ++t) {
        threads.emplace_back([&ids, &held, t] {
            for (unsigned i = 0; i < ROUNDS; ++i) {
                const uint32_t id = ids.Alloc();
                if (i % 3 == 2)
                    ids.Release(id);
                else
                    held[t].push_back(id);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::vector<uint32_t> all;
    for (const std::vector<uint32_t>& list : held)
        all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.size() + ids.FreeCount(), ids.AllocRange());
}

}  // namespace
