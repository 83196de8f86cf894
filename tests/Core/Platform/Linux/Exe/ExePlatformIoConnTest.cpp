#include "Core/Platform/Common/IoConn.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"

namespace {

// A connection whose operations complete when the test says so; in-order
// records are dispatched when they reach the front.
class CTestConn final : public CIoConn {
public:
    CTestConn() : CIoConn(-1, 0) {}

    bool Dispatch(IoOp* op, uint32_t bytes) override {
        (void)bytes;
        dispatched.push_back(op->ioId);
        return true;
    }
    void OnLastRelease() override { ++lastReleases; }

    IoOp* Issue(bool inOrder) {
        IoOp* op = new (MEM_ALLOC(sizeof(IoOp), MemCategoryGetUncategorized())) IoOp(0, !inOrder);
        CIoConnLockScope scope(this);
        AddOp(op);
        return op;
    }

    std::vector<uint32_t> dispatched;
    int lastReleases = 0;
};

}  // namespace

TEST(IoConn, OperationsRetireInIssueOrder) {
    CTestConn conn;
    IoOp* a = conn.Issue(false);
    IoOp* b = conn.Issue(false);
    conn.AddRefIo();  // the owner's reference

    // B completes first: dispatched at once, freed only behind A.
    conn.OnCompletion(b, 0);
    EXPECT_EQ(conn.dispatched, (std::vector<uint32_t>{2}));
    EXPECT_FALSE(conn.IsIoIdDone(1));
    EXPECT_EQ(conn.GetIoCount(), 3u);

    conn.OnCompletion(a, 0);
    EXPECT_EQ(conn.dispatched, (std::vector<uint32_t>{2, 1}));
    EXPECT_TRUE(conn.IsIoIdDone(2));
    EXPECT_EQ(conn.GetLastDoneIoId(), 2u);
    EXPECT_EQ(conn.FirstOp(), nullptr);
    EXPECT_EQ(conn.GetIoCount(), 1u);

    EXPECT_EQ(conn.lastReleases, 0);
    conn.ReleaseIo();
    EXPECT_EQ(conn.lastReleases, 1);
}

TEST(IoConn, AnInOrderRecordWaitsForEverythingAheadOfIt) {
    CTestConn conn;
    IoOp* a = conn.Issue(false);
    IoOp* b = conn.Issue(false);
    conn.Issue(true);  // id 3, no system IO
    IoOp* d = conn.Issue(false);

    conn.OnCompletion(b, 0);
    EXPECT_EQ(conn.dispatched, (std::vector<uint32_t>{2}));
    conn.OnCompletion(a, 0);
    // A and B retire, then the in-order record runs at the front; D stays.
    EXPECT_EQ(conn.dispatched, (std::vector<uint32_t>{2, 1, 3}));
    EXPECT_EQ(conn.GetLastDoneIoId(), 3u);
    EXPECT_EQ(conn.FirstOp(), d);
    conn.OnCompletion(d, 0);
    EXPECT_EQ(conn.lastReleases, 1);
}

TEST(IoConn, DoneIdsCompareBySignedDifference) {
    CTestConn conn;
    IoOp* op = conn.Issue(false);
    conn.OnCompletion(op, 0);
    EXPECT_EQ(conn.GetLastDoneIoId(), 1u);
    // 0xFFFFFFFF lies just before 1 once the ids wrap.
    EXPECT_TRUE(conn.IsIoIdDone(0xFFFFFFFF));
    EXPECT_TRUE(conn.IsIoIdDone(1));
    EXPECT_FALSE(conn.IsIoIdDone(2));
}
