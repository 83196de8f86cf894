/*
 * Checks how the heap places requests by watching two things: the addresses it returns and the
 * number of blocks charged to one memory category. Small requests fill a current block,
 * block-sized or larger ones get a block of their own, and FreeAll or the destructor gives the
 * blocks back. The tests compare LiveBlocks with a count taken before the heap is built, so only
 * differences matter.
 */
#include "Services/TempHeap/TempHeap.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Core/Platform/Common/MemCategory.h"

namespace {

// A category that nothing else in this program charges, so its block count
// is the heap's.
int TestCategory() { return MemCategoryGetGrWind(); }
uint32_t LiveBlocks() { return MemCategoryRegistryGet()->GetStats(TestCategory())->Blocks(); }

// Alignment is tested with a modulo, which needs an integer.
uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

TEST(TempHeap, SmallRequestsShareABlockUntilItIsFull) {
    const uint32_t before = LiveBlocks();
    {
        CTempHeap heap(256, 1, TestCategory());
        EXPECT_EQ(heap.Alloc(0), nullptr);
        EXPECT_EQ(LiveBlocks(), before);

        // These two use 200 of the 256 bytes, with no header or padding between them.
        auto* a = static_cast<char*>(heap.Alloc(100));
        auto* b = static_cast<char*>(heap.Alloc(100));
        EXPECT_EQ(b, a + 100);
        EXPECT_EQ(LiveBlocks(), before + 1);
        auto* c = static_cast<char*>(heap.Alloc(100));  // 56 bytes left: a new block
        EXPECT_TRUE(c < a || c >= a + 256);
        EXPECT_EQ(LiveBlocks(), before + 2);

        // A block-sized request gets its own block and leaves the current one in use.
        void* big = heap.Alloc(256);
        EXPECT_EQ(LiveBlocks(), before + 3);
        EXPECT_TRUE(Address(big) + 256 <= Address(c) || Address(big) >= Address(c) + 256);
        // c sits in the block that was current before the big request, so this one continues at
        // offset 100 of that block.
        EXPECT_EQ(static_cast<char*>(heap.Alloc(10)), c + 100);

        heap.FreeAll();
        EXPECT_EQ(LiveBlocks(), before);
        EXPECT_NE(heap.Alloc(8), nullptr);  // reusable
        EXPECT_EQ(LiveBlocks(), before + 1);
    }
    EXPECT_EQ(LiveBlocks(), before);
}

TEST(TempHeap, BigFirstRequestThenSmallOnes) {
    const uint32_t before = LiveBlocks();
    CTempHeap heap(128, 1, TestCategory());
    auto* big = static_cast<char*>(heap.Alloc(1000));
    std::memset(big, 0x5A, 1000);
    auto* small = static_cast<char*>(heap.Alloc(16));
    EXPECT_TRUE(small + 16 <= big || small >= big + 1000);
    EXPECT_EQ(heap.AllocAligned(64, 64) != nullptr, true);
    // The last byte of the big request survives the two smaller ones.
    EXPECT_EQ(big[999], 0x5A);
    heap.FreeAll();
    EXPECT_EQ(LiveBlocks(), before);
}

TEST(TempHeap, AlignedRequestsAreAlignedWhereverTheyLand) {
    for (unsigned align : {1u, 2u, 16u, 64u, 128u}) {
        CTempHeap heap(512, 1, TestCategory());
        void* first = heap.AllocAligned(40, align);  // empty heap: a new block
        EXPECT_EQ(Address(first) % align, 0u) << align;
        // Leaves the next free byte 43 past first, so the request after it has to move up: to 48
        // for an alignment of 16, to 128 for one of 128. Even then 128 + 40 = 168 stays inside the
        // 512-byte block.
        heap.Alloc(3);
        void* inside = heap.AllocAligned(40, align);
        EXPECT_EQ(Address(inside) % align, 0u) << align;
        EXPECT_GT(Address(inside), Address(first));
        EXPECT_LT(Address(inside), Address(first) + 512);
        void* whole = heap.AllocAligned(512, align);  // block-sized: its own block
        EXPECT_EQ(Address(whole) % align, 0u) << align;
    }
}

TEST(TempHeap, AllocZeroClearsReusedMemory) {
    CTempHeap heap(64, 1, TestCategory());
    auto* dirty = static_cast<unsigned char*>(heap.Alloc(48));
    std::memset(dirty, 0xFF, 48);
    auto* clean = static_cast<unsigned char*>(heap.AllocZero(48));  // the next block
    for (int i = 0; i < 48; ++i)
        ASSERT_EQ(clean[i], 0) << i;
}
