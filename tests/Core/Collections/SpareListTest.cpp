/*
 * Checks a pool that hands out objects and keeps freed ones for reuse. Live objects are counted
 * from New or Alloc until Delete or Free, and Destroy can be asked to report those still live as a
 * leak.
 */
#include "Core/Collections/SpareList.h"

#include <gtest/gtest.h>

#include <set>

#include "tests/Support/TestAssertion.h"

namespace {

struct Item {
    int a;
    double b;
    explicit Item(int v) : a(v), b(v * 0.5) {}
};

}  // namespace

TEST(SpareList, ReusesFreedObjectsAndGrowsByBlocks) {
    TSpareList<Item> list("items", 4);
    std::set<Item*> first;
    for (int i = 0; i < 10; ++i)
        first.insert(list.New(i));
    EXPECT_EQ(first.size(), 10u);
    EXPECT_EQ(list.LiveCount(), 10u);
    // The set stores only addresses, so they remain valid to compare after the objects are gone.
    for (Item* item : first) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(item) % 16, 0u);
        list.Delete(item);
    }
    EXPECT_EQ(list.LiveCount(), 0u);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(first.count(list.New(i)));  // no new blocks: the freed objects come back
    // All ten objects are live again here; passing false destroys the pool without a leak report.
    list.Destroy(false);
    EXPECT_EQ(list.LiveCount(), 0u);
}

using SpareListDeathTest = TestDataHome;

TEST_F(SpareListDeathTest, DestroyWithLiveObjectsIsAMemLeak) {
    EXPECT_ASSERTION(
        {
            CSpareList list("LeakyList", 32);
            list.Alloc();
            list.Destroy(true);
        },
        "LeakyList");
    EXPECT_NE(ReadReportLog().find("Fatal error (4)"), std::string::npos) << ReadReportLog();  // "Mem Leak"
    CSpareList tidy("TidyList", 32);
    tidy.Free(tidy.Alloc());
    tidy.Destroy(true);  // nothing live: no report
}
