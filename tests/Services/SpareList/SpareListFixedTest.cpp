/*
 * Tests two spare lists that hand out objects of one size and take them back for reuse. The first
 * grows by blocks, and its growth is read through GrowCount. The second serves objects from a
 * reserved region and turns to the heap when that is full. Objects have to be freed before
 * Destroy, and the death test shows the failure otherwise.
 */
#include "Services/SpareList/SpareListFixed.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/Support/TestAssertion.h"

namespace {

// The object counts of the first blocks a list grows, read as it grows.
std::vector<unsigned> GrowthSequence(unsigned objectSize, unsigned blocks) {
    CSpareList list("growth", objectSize);
    std::vector<unsigned> counts;
    std::vector<void*> objects;
    size_t capacity = 0;
    while (counts.size() < blocks) {
        // Objects are kept until the end, since a freed one would be reused and the list would not
        // grow.
        objects.push_back(list.Alloc());
        // With 8-byte objects the first allocation grows the list by 32. The 33rd is the next to
        // exceed capacity, and it adds 64 for a total of 96.
        if (objects.size() > capacity) {  // this allocation grew the list
            counts.push_back(list.GrowCount());
            capacity += list.GrowCount();
        }
    }
    for (void* object : objects)
        list.Free(object);
    list.Destroy(true);
    return counts;
}

}  // namespace

TEST(SpareList, BlocksStartNearTwoHundredFiftySixBytesAndDoubleUpToTheCap) {
    struct Case {
        unsigned objectSize;
        std::vector<unsigned> counts;
    };
    // The first count is 256 divided by the object size, at least 1: 256 / 8 = 32, 256 / 64 = 4,
    // and 1 for 1000 bytes. The repeated last count shows the cap: 4096 * 8 and 512 * 64 are both
    // 32768 bytes, while 1000-byte objects stop at 512 per block.
    const Case cases[] = {
        {8, {32, 64, 128, 256, 512, 1024, 2048, 4096, 4096}},
        {1000, {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 512}},
        {64, {4, 8, 16, 32, 64, 128, 256, 512, 512}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrowthSequence(c.objectSize, static_cast<unsigned>(c.counts.size())), c.counts)
            << "object size " << c.objectSize;
}

TEST(FixedSpareList, RegionSlotsFirstThenTheHeap) {
    TFixedSpareList list(100, 2, SPARE_LIST_NAME);
    void* a = list.Alloc(100);
    void* b = list.Alloc(100);
    void* c = list.Alloc(100);
    EXPECT_TRUE(list.Owns(a));
    EXPECT_TRUE(list.Owns(b));
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 112);  // slots rounded up to 16 bytes
    EXPECT_FALSE(list.Owns(c));
    EXPECT_EQ(list.LiveCount(), 3u);
    EXPECT_EQ(list.PeakCount(), 3u);

    // The heap block goes back to the heap: the region keeps only its own slots.
    list.Free(c);
    list.Free(b);
    // The freed region slot is used again before the heap, so the next object has to come from the
    // heap.
    EXPECT_EQ(list.Alloc(100), b);
    void* d = list.Alloc(100);
    EXPECT_FALSE(list.Owns(d));
    list.Free(d);
    list.Free(b);
    list.Free(a);
    EXPECT_EQ(list.LiveCount(), 0u);
    EXPECT_EQ(list.PeakCount(), 3u);
    // Five allocations in all: a, b, c, b again and d. No more than three were live at once, so
    // the peak stays at 3.
    EXPECT_EQ(list.TotalCount(), 5u);
}

TEST(FixedSpareList, WithoutARegionEveryObjectComesFromTheHeap) {
    TFixedSpareList list;
    void* a = list.Alloc(24);
    EXPECT_FALSE(list.Owns(a));
    list.Free(a);
    list.Destroy();
}

using FixedSpareListDeathTest = TestDataHome;

TEST_F(FixedSpareListDeathTest, LeaksAndMisuseAreFatal) {
    // The name given to the constructor turns up in the leak message, so a leak can be traced to
    // its list.
    EXPECT_ASSERTION(
        {
            TFixedSpareList list(32, 4, "Leaky/Source.cpp");
            list.Alloc(32);
            list.Destroy();
        },
        "Leaky/Source.cpp");
    EXPECT_NE(ReadReportLog().find("Fatal error (4)"), std::string::npos) << ReadReportLog();
    // The constructor has already reserved a region, and a second Reserve on the same list is
    // refused.
    EXPECT_ASSERTION(
        {
            TFixedSpareList list(32, 4, SPARE_LIST_NAME);
            list.Reserve(32, 4, SPARE_LIST_NAME);
        },
        "!m_memory");
}
