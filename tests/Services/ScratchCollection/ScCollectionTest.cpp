#include "Services/ScratchCollection/ScCollection.h"

#include <gtest/gtest.h>

#include <thread>

#include "Core/Common/Prop.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPropContext.h"

using namespace ScratchCollection;

namespace {

using ScCollectionTest = TTestPropContext<ScContextStartup>;

using ScCollectionDeathTest = ScCollectionTest;

// Fills a scratch array to count elements and gives it back.
const void* UseArray(unsigned count) {
    TScratchArray<uint32_t> array;
    for (unsigned i = 0; i < count; ++i)
        array->Add(i);
    return &*array;
}

TEST_F(ScCollectionTest, TheContainerGivenBackIsTheNextOneLentAndComesEmpty) {
    const void* first;
    unsigned capacity;
    {
        TScratchArray<uint32_t> array;
        first = &*array;
        for (uint32_t i = 0; i < 100; ++i)
            array->Add(i);
        capacity = array->Alloc();
    }
    TScratchArray<uint32_t> again;
    EXPECT_EQ(&*again, first);
    EXPECT_EQ(again->Count(), 0u);
    EXPECT_EQ(again->Alloc(), capacity);
    // While it is lent, another one is made; both come back to the pool.
    TScratchArray<uint32_t> second;
    EXPECT_NE(&*second, first);
    // Another element type has its own pool.
    TScratchArray<uint16_t> other;
    EXPECT_NE(ScContextGetPool(TScratchArray<uint16_t>::TypeId()), ScContextGetPool(TScratchArray<uint32_t>::TypeId()));
}

TEST_F(ScCollectionTest, UnderusedLargeContainersAreShrunkAtTheTrim) {
    UseArray(1000);
    const void* small;
    {
        // Lent while the big one is free: its own small container.
        TScratchArray<uint32_t> big;
        TScratchArray<uint32_t> tiny;
        small = &*tiny;
        for (uint32_t i = 0; i < 8; ++i)
            tiny->Add(i);
    }
    CCollectionPool* pool = ScContextGetPool(TScratchArray<uint32_t>::TypeId());
    ASSERT_NE(pool, nullptr);

    // Not yet: the frames add up to one interval.
    ScContextTick(SC_TRIM_INTERVAL_MS - 1);
    ScContextTick(1);  // trim: the big one was fully used in this interval
    EXPECT_EQ(pool->GetTrimmedBytes(), 0u);
    {
        TScratchArray<uint32_t> big;
        EXPECT_GE(big->Alloc(), 1000u);
        for (uint32_t i = 0; i < 10; ++i)
            big->Add(i);
    }
    ScContextTick(SC_TRIM_INTERVAL_MS);
    TScratchArray<uint32_t> big;
    EXPECT_EQ(big->Alloc(), 0u);
    EXPECT_GE(pool->GetTrimmedBytes(), 1000u * sizeof(uint32_t));
    // A container of 8 is never shrunk.
    TScratchArray<uint32_t> tiny;
    EXPECT_EQ(&*tiny, small);
    EXPECT_EQ(tiny->Alloc(), 8u);
}

TEST_F(ScCollectionTest, EachThreadHasPoolsOfItsOwn) {
    const void* mine = UseArray(4);
    const void* theirs = nullptr;
    const void* theirsAgain = nullptr;
    std::thread([&] {
        // Without a property context as well as with one.
        theirs = UseArray(4);
        theirsAgain = UseArray(4);
        PropContext* context = PropContextCreate(0);
        PropContextSet(context);
        EXPECT_NE(UseArray(4), theirs);
        PropContextSet(nullptr);
        PropContextDestroy(context);
    }).join();
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(theirs, theirsAgain);
    EXPECT_EQ(UseArray(4), mine);
}

TEST_F(ScCollectionDeathTest, GivingBackWhatWasNotLentIsRefused) {
    EXPECT_ASSERTION(ScContextRelease(TScratchArray<uint32_t>::TypeId() + 100, nullptr), "< m_count");
    EXPECT_ASSERTION(
        {
            UseArray(1);
            CPooledNode* node = ScContextAcquire(TScratchArray<uint32_t>::TypeId());
            ScContextRelease(TScratchArray<uint32_t>::TypeId(), node);
            ScContextRelease(TScratchArray<uint32_t>::TypeId(), node);
        },
        "node->link.IsLinked()");
}

TEST_F(ScCollectionDeathTest, AContainerStillLentWhenThePoolGoesIsALeak) {
    EXPECT_ASSERTION(
        {
            PropContext* context = PropContextCreate(0);
            PropContextSet(context);
            UseArray(1);
            ScContextAcquire(TScratchArray<uint32_t>::TypeId());
            PropContextSet(nullptr);
            PropContextDestroy(context);
        },
        "ScratchCollection Leak: ScratchCollection::TScratchTypedCollectionPool<unsigned int>"
        "::~TScratchTypedCollectionPool");
}

}  // namespace
