// Scratch sets: one given back is empty with its storage kept, so the next
// user of the thread's pool finds it grown; a set that never grew resets to
// nothing at all.

#include <gtest/gtest.h>

#include "Services/ScratchCollection/ScCollection.h"
#include "tests/Support/TestPropContext.h"

namespace {

using ScSetTest = TTestPropContext<ScContextStartup>;

TEST_F(ScSetTest, AGivenBackSetIsEmptyWithItsStorageKept) {
    unsigned grown = 0;
    {
        ScratchCollection::TScratchSet<const void*> set;
        for (uintptr_t i = 1; i <= 40; ++i)
            set->Add(reinterpret_cast<const void*>(i * 16));
        grown = set->Capacity();
        EXPECT_EQ(set->Count(), 40u);
    }
    {
        ScratchCollection::TScratchSet<const void*> again;
        EXPECT_EQ(again->Count(), 0u);
        EXPECT_EQ(again->Capacity(), grown);
        EXPECT_FALSE(again->Contains(reinterpret_cast<const void*>(16)));
        EXPECT_TRUE(again->Add(reinterpret_cast<const void*>(16)));
        EXPECT_EQ(again->Capacity(), grown);
    }
    {
        ScratchCollection::TScratchSet<uint32_t> fresh;  // never grown
        EXPECT_EQ(fresh->Count(), 0u);
    }
}

}  // namespace
