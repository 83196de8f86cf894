#include "Core/Platform/Common/RefCount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tests/Support/TestAssertion.h"

namespace {

TEST(RefCount, OnlyTheLastReleaseSaysSo) {
    CRefCount count(1);
    EXPECT_EQ(count.AddRef(), 2u);
    unsigned left = 99;
    EXPECT_FALSE(count.Release(&left));
    EXPECT_EQ(left, 1u);
    EXPECT_TRUE(count.Release(&left));
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(count.Count(), 0u);
}

// Holders on several threads take and drop references while one is kept:
// no drop but the final one is the last, and the count ends where it began.
TEST(RefCount, ConcurrentHoldersNeverSeeAFalseLast) {
    CRefCount count(1);
    std::atomic<unsigned> lasts{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                count.AddRef();
                if (count.Release())
                    lasts.fetch_add(1, std::memory_order_relaxed);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(lasts.load(std::memory_order_relaxed), 0u);
    EXPECT_EQ(count.Count(), 1u);
    EXPECT_TRUE(count.Release());
}

using RefCountDeathTest = TestDataHome;

TEST_F(RefCountDeathTest, DroppingAReferenceNobodyHoldsAssertsItsText) {
    EXPECT_ASSERTION(
        {
            CRefCount count(0);
            count.Release(nullptr, "m_refs");
        },
        "m_refs");
}

}  // namespace
