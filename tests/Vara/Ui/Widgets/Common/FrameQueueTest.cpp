// The frame queue on a stepped clock: what shows, what waits, timing out,
// the max count, the style that keeps entries and the queue too small for
// any entry.

#include <gtest/gtest.h>

#include <vector>

#include "Vara/Ui/Widgets/Common/FrameQueue/FrameQueue.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui;

// An announcement of 100 x 30.
void NoticeProc(const FrameMsgHeader* hdr, void* in, void* out) {
    // Answers the measure itself, so the frame is 100 x 30 whatever room it is offered; other
    // messages keep the default handling.
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{100, 30};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

struct QueueOwner final : IFrameQueueNotify {
    void OnFrameRemoved(uint32_t code) override { removed.push_back(code); }
    void OnFrameShown(uint32_t code) override { shown.push_back(code); }
    std::vector<uint32_t> removed, shown;
};

// Global because the clock is a lambda without captures, which could not read a member of the
// fixture.
uint32_t g_queueMs = 0;

class FrameQueueTest : public UiCtlTest {
protected:
    // Fades run on the frame tweens' clock, stepped with the updates.
    void SetUp() override {
        UiCtlTest::SetUp();
        g_queueMs = 1000;
        FrameSetTweenClock([] { return g_queueMs; });
    }
    void TearDown() override {
        FrameSetTweenClock(nullptr);
        UiCtlTest::TearDown();
    }
    FrameQueue* Make(uint32_t style, Coord2f size = {200, 300}) {
        FrameQueue* queue = CtlInstanceCreateChild<FrameQueue>(m_parent, style, 3, &m_owner);
        FrameSetPosSize(queue->m_frameId, Coord2f{10, 10}, size);
        Update();
        return queue;
    }
    static void Steps(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the update, so the fades and the queue's own timer see the
            // same step. The default 0.1 s makes 100 ms; the cast drops any fraction of a
            // millisecond.
            g_queueMs += static_cast<uint32_t>(dt * 1000);
            Step(dt);
        }
    }
    QueueOwner m_owner;
};

TEST_F(FrameQueueTest, ThreeOfFiveShowAndTheFrontTimesOutForTheFourth) {
    FrameQueue* queue = Make(0);
    for (uint32_t code = 1; code <= 5; ++code)
        queue->AddFrame(code, NoticeProc, nullptr);
    Update();
    EXPECT_EQ(m_owner.shown, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_FALSE(queue->IsShown(4));
    // A waiting entry already has its frame, only at zero opacity.
    EXPECT_FLOAT_EQ(FrameGetOpacity(queue->GetFrame(4)), 0);
    // Right-aligned, stacked from the bottom.
    EXPECT_FLOAT_EQ(FrameGetRect(queue->GetFrame(2)).x0, 100);
    // Entry 1 takes heights 0 to 30, so entry 2 starts at 30.
    EXPECT_FLOAT_EQ(FrameGetRect(queue->GetFrame(2)).y0, 30);

    Steps(49);
    EXPECT_TRUE(m_owner.removed.empty());
    Steps(2);  // past 5 s: the front fades out, the others slide forward
    // Entry 1 leaves the count as its fade starts, which lets entry 4 in; the owner hears of the
    // removal only once the fade is over.
    EXPECT_EQ(queue->GetCount(), 4u);
    EXPECT_EQ(m_owner.shown, (std::vector<uint32_t>{1, 2, 3, 4}));
    Steps(6);
    EXPECT_EQ(m_owner.removed, (std::vector<uint32_t>{1}));
    EXPECT_FALSE(queue->GetFrame(1));
    EXPECT_LT(FrameGetRect(queue->GetFrame(2)).y0, 30);
    Steps(20);
    EXPECT_NEAR(FrameGetRect(queue->GetFrame(2)).y0, 0, 0.5f);
    // After 7.7 s entry 2 has been up longer than the 5 s that ended entry 1, yet no place is free
    // for 5: its time behind the front did not count.
    EXPECT_FALSE(queue->IsShown(5));
}

TEST_F(FrameQueueTest, AFullQueueFadesItsFrontOutForANewEntry) {
    FrameQueue* queue = Make(0);
    queue->SetMaxCount(2);
    queue->AddFrame(1, NoticeProc, nullptr);
    queue->AddFrame(2, NoticeProc, nullptr);
    queue->AddFrame(3, NoticeProc, nullptr);
    // The third add starts the front's fade, and a fading entry no longer counts: 3 - 1 = 2.
    EXPECT_EQ(queue->GetCount(), 2u);
    Steps(6);
    EXPECT_EQ(m_owner.removed, (std::vector<uint32_t>{1}));
    EXPECT_TRUE(queue->GetFrame(2));
    EXPECT_TRUE(queue->GetFrame(3));
}

TEST_F(FrameQueueTest, EntriesThatNeverTimeOutLeaveOnlyWhenRemovedOnce) {
    FrameQueue* queue = Make(FRAME_QUEUE_STYLE_NO_TIMEOUT);
    queue->AddFrame(1, NoticeProc, nullptr);
    queue->AddFrame(2, NoticeProc, nullptr);
    Steps(100);
    EXPECT_TRUE(m_owner.removed.empty());
    queue->RemoveFrame(1, false);
    queue->RemoveFrame(1, false);  // already fading: nothing
    EXPECT_EQ(queue->GetCount(), 1u);
    queue->RemoveFrame(2, true);
    EXPECT_EQ(queue->GetCount(), 0u);
    // Entry 2 goes at once, so its report comes before that of entry 1, which was removed earlier
    // but is still fading.
    EXPECT_EQ(m_owner.removed, (std::vector<uint32_t>{2}));
    Steps(6);
    EXPECT_EQ(m_owner.removed, (std::vector<uint32_t>{2, 1}));
    EXPECT_ASSERTION(queue->RemoveFrame(7, false), "ptr");
}

TEST_F(FrameQueueTest, AQueueTooSmallForAnyEntryStillShowsOne) {
    FrameQueue* queue = Make(0, Coord2f{200, 10});
    queue->AddFrame(1, NoticeProc, nullptr);
    queue->AddFrame(2, NoticeProc, nullptr);
    Update();
    // A height of 10 has no room for an entry of 30; the count is held at 1, or nothing would
    // show.
    EXPECT_EQ(queue->FitCount(), 1u);
    EXPECT_TRUE(queue->IsShown(1));
    EXPECT_FALSE(queue->IsShown(2));
}

}  // namespace
