#include "Services/TempHeap/RollingTempHeap.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "tests/Support/TestAssertion.h"

namespace {

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

TEST(RollingTempHeap, TheCurrentBlockIsRewoundAndOlderBlocksAreFreed) {
    CRollingTempHeap heap(1, MemCategoryGetString());
    auto* a = static_cast<char*>(heap.Alloc(1000));
    auto* b = static_cast<char*>(heap.Alloc(1000));
    EXPECT_EQ(b, a + 1000);
    EXPECT_EQ(heap.BlockCount(), 1u);

    heap.Free(b);
    heap.Free(a);
    EXPECT_EQ(heap.BlockCount(), 1u);  // current: kept and rewound
    EXPECT_EQ(heap.Alloc(3000), a);

    auto* c = static_cast<char*>(heap.Alloc(2000));  // does not fit: a new current block
    EXPECT_EQ(heap.BlockCount(), 2u);
    heap.Free(a);  // the older block's last allocation
    EXPECT_EQ(heap.BlockCount(), 1u);
    heap.Free(c);
    EXPECT_EQ(heap.BlockCount(), 1u);
}

TEST(RollingTempHeap, LargeRequestsNeverBecomeCurrent) {
    CRollingTempHeap heap(1, MemCategoryGetString());
    auto* a = static_cast<char*>(heap.Alloc(16));
    void* big = heap.Alloc(4096);
    void* bigger = heap.Alloc(100000);
    EXPECT_EQ(heap.BlockCount(), 3u);
    EXPECT_EQ(heap.Alloc(16), a + 16);
    heap.Free(big);
    heap.Free(bigger);
    EXPECT_EQ(heap.BlockCount(), 1u);
}

TEST(RollingTempHeap, AlignedPointersAreFoundWhenFreed) {
    CRollingTempHeap heap(1, MemCategoryGetString());
    std::vector<void*> live;
    for (unsigned align : {1u, 8u, 32u, 128u}) {
        for (size_t bytes : {size_t{1}, size_t{100}, size_t{4000}, size_t{4096}, size_t{20000}}) {
            void* p = heap.AllocAligned(bytes, align);
            EXPECT_EQ(Address(p) % align, 0u);
            live.push_back(p);
        }
    }
    for (void* p : live)
        heap.Free(p);
    EXPECT_EQ(heap.BlockCount(), 1u);
}

TEST(RollingTempHeap, StrDupCopiesTheTerminator) {
    CRollingTempHeap heap(1, MemCategoryGetString());
    char16_t* copy = heap.StrDup(u"r\u00e9sum\u00e9");
    EXPECT_EQ(StrCmp(copy, u"r\u00e9sum\u00e9"), 0);
    heap.Free(copy);
}

TEST(RollingTempHeap, ThreadsAllocateAndFreeConcurrently) {
    CRollingTempHeap heap(1, MemCategoryGetString());
    auto work = [&heap](unsigned seed) {
        std::mt19937 random(seed);
        std::vector<unsigned char*> mine;
        for (int i = 0; i < 20000; ++i) {
            if (mine.size() < 64 && (random() & 1)) {
                const size_t bytes = 1 + random() % (random() % 16 ? 300 : 6000);
                auto* p = static_cast<unsigned char*>(heap.Alloc(bytes));
                p[0] = static_cast<unsigned char>(seed);
                p[bytes - 1] = static_cast<unsigned char>(seed);
                mine.push_back(p);
            } else if (!mine.empty()) {
                const size_t at = random() % mine.size();
                ASSERT_EQ(mine[at][0], static_cast<unsigned char>(seed));
                heap.Free(mine[at]);
                mine[at] = mine.back();
                mine.pop_back();
            }
        }
        for (unsigned char* p : mine)
            heap.Free(p);
    };
    std::vector<std::thread> threads;
    for (unsigned t = 1; t <= 4; ++t)
        threads.emplace_back(work, t);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_LE(heap.BlockCount(), 1u);
}

// More blocks than the heap keeps at hand for a quick look-up, freed in a
// random order and made again at the addresses just freed: every free must
// find its own block, and a block freed and replaced is never found again.
TEST(RollingTempHeap, ManyBlocksFreedInAnyOrderEachFindTheirOwnBlock) {
    CRollingTempHeap heap(1, MemCategoryGetString());
    std::mt19937 random(3);
    struct Live {
        unsigned char* p;
        size_t bytes;
        unsigned char mark;
    };
    std::vector<Live> live;
    unsigned char mark = 0;
    for (int round = 0; round < 4; ++round) {
        while (live.size() < 3000) {
            const size_t bytes = random() % 8 ? 1 + random() % 2000 : 4096 + random() % 9000;
            const unsigned align = 1u << (random() % 8);
            auto* p = static_cast<unsigned char*>(heap.AllocAligned(bytes, align));
            ++mark;
            p[0] = mark;
            p[bytes - 1] = mark;
            live.push_back({p, bytes, mark});
        }
        EXPECT_GT(heap.BlockCount(), 600u);
        while (live.size() > (round == 3 ? 0u : 200u)) {
            const size_t at = random() % live.size();
            ASSERT_EQ(live[at].p[0], live[at].mark);
            ASSERT_EQ(live[at].p[live[at].bytes - 1], live[at].mark);
            heap.Free(live[at].p);
            live[at] = live.back();
            live.pop_back();
        }
    }
    EXPECT_EQ(heap.BlockCount(), 1u);
}

using RollingTempHeapDeathTest = TestDataHome;

TEST_F(RollingTempHeapDeathTest, FreeingAForeignPointerIsRefused) {
    EXPECT_ASSERTION(
        {
            CRollingTempHeap heap(1, MemCategoryGetString());
            heap.Alloc(8);
            int local = 0;
            heap.Free(&local);
        },
        "block");
}
