// One-shot frame timers.

#include "tests/Engine/Frame/FrameTestSupport.h"

namespace {

struct Fired {
    uint32_t frame;
    uint32_t id;
    float elapsed;
};

class FrameTimerTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        m_fired.clear();
        g_frameHook = [this](const FrameMsgHeader* hdr, void* in, void*, int) {
            if (hdr->msgId == FRAME_MSG_TIMER) {
                const auto* record = static_cast<FrameTimerRecord*>(in);
                m_fired.push_back({hdr->frameId, record->id, record->elapsed});
                if (m_onTimer)
                    m_onTimer(hdr->frameId, record->id);
            }
            return false;
        };
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            FrameUpdate(0.1f, 0, 0);
    }
    std::vector<Fired> m_fired;
    std::function<void(uint32_t frame, uint32_t id)> m_onTimer;
};

TEST_F(FrameTimerTest, ATimerFiresOnceInTheUpdateThatReachesIt) {
    const uint32_t id = Make(0);
    FrameSetTimer(id, 7, 0.25f);
    Step(2);
    EXPECT_TRUE(m_fired.empty());
    Step();
    ASSERT_EQ(m_fired.size(), 1u);
    EXPECT_EQ(m_fired[0].id, 7u);
    EXPECT_NEAR(m_fired[0].elapsed, 0.3f, 1e-5);
    Step(3);
    EXPECT_EQ(m_fired.size(), 1u);
}

TEST_F(FrameTimerTest, KillRemovesEveryTimerOfTheIdAndNewestFireFirst) {
    const uint32_t id = Make(0);
    FrameSetTimer(id, 1, 0);
    FrameSetTimer(id, 1, 0.05f);
    FrameSetTimer(id, 2, 0);
    FrameSetTimer(id, 3, 0);
    FrameKillTimer(id, 1);
    Step();
    ASSERT_EQ(m_fired.size(), 2u);
    EXPECT_EQ(m_fired[0].id, 3u);
    EXPECT_EQ(m_fired[1].id, 2u);
}

TEST_F(FrameTimerTest, ARearmedTimerFiresOncePerUpdate) {
    const uint32_t id = Make(0);
    m_onTimer = [](uint32_t frame, uint32_t timer) { FrameSetTimer(frame, timer, 0); };
    FrameSetTimer(id, 4, 0);
    Step();
    EXPECT_EQ(m_fired.size(), 1u);
    Step();
    EXPECT_EQ(m_fired.size(), 2u);
}

TEST_F(FrameTimerTest, AFrameDestroyedInItsHandlerTakesItsTimersAndTheWalkGoesOn) {
    const uint32_t first = Make(0), doomed = Make(0), last = Make(0);
    FrameSetTimer(last, 1, 0);
    FrameSetTimer(doomed, 2, 0.05f);
    FrameSetTimer(doomed, 3, 0);  // fires first, then the frame dies
    FrameSetTimer(first, 4, 0);   // newest frame first in the walk
    m_onTimer = [&](uint32_t frame, uint32_t) {
        if (frame == doomed)
            FrameDestroy(doomed);
    };
    Step();
    ASSERT_EQ(m_fired.size(), 3u);
    EXPECT_EQ(m_fired[0].frame, first);
    EXPECT_EQ(m_fired[1].id, 3u);
    EXPECT_EQ(m_fired[2].frame, last);
    Step(2);
    EXPECT_EQ(m_fired.size(), 3u);
}

// A handler that runs an update of its own advances every timer there; the
// outer update then goes on from its own place and adds its time too.
TEST_F(FrameTimerTest, AnUpdateInsideATimerHandlerAndTheUpdateAroundItBothAdvance) {
    const uint32_t older = Make(0), newer = Make(0);
    FrameSetTimer(older, 1, 0.15f);  // reached by the two updates' 0.1 s together
    FrameSetTimer(newer, 2, 0);
    int nested = 0;
    m_onTimer = [&](uint32_t frame, uint32_t) {
        if (frame == newer && !nested++)
            Step();
    };
    Step();
    ASSERT_EQ(m_fired.size(), 2u);
    EXPECT_EQ(m_fired[0].frame, newer);
    EXPECT_EQ(m_fired[1].frame, older);
    FrameSetTimer(older, 3, 0);
    Step();
    ASSERT_EQ(m_fired.size(), 3u) << "the walks leave the list whole";
    EXPECT_EQ(m_fired[2].id, 3u);
}

// The inner update meets the outer walk's place among the same frame's
// timers: it steps over it, and the outer walk goes on from it.
TEST_F(FrameTimerTest, AnUpdateInsideAHandlerStepsOverTheOuterWalksPlaceInTheSameFrame) {
    const uint32_t id = Make(0);
    FrameSetTimer(id, 2, 0.25f);  // after the first in the frame's list
    FrameSetTimer(id, 1, 0);      // due now; its handler runs an update
    int nested = 0;
    m_onTimer = [&](uint32_t, uint32_t timer) {
        if (timer == 1 && !nested++)
            Step();
    };
    Step();
    ASSERT_EQ(m_fired.size(), 1u);
    EXPECT_EQ(m_fired[0].id, 1u);
    Step();  // 0.3 s: the inner update's and the two outer ones'
    ASSERT_EQ(m_fired.size(), 2u);
    EXPECT_EQ(m_fired[1].id, 2u);
    EXPECT_NEAR(m_fired[1].elapsed, 0.3f, 1e-5);
    Step(2);
    EXPECT_EQ(m_fired.size(), 2u);
}

TEST_F(FrameTimerTest, DestroyingAFrameDropsItsPendingTimers) {
    const uint32_t id = Make(0);
    FrameSetTimer(id, 1, 0.3f);
    FrameDestroy(id);
    Step(5);
    EXPECT_TRUE(m_fired.empty());
}

TEST_F(FrameTimerTest, NegativeOrEndlessIntervalsStop) {
    EXPECT_ASSERTION(FrameSetTimer(Make(0), 1, -1), "MathInRangeFirstTerm(seconds, 0.0f, (float)HUGE_VAL)");
    EXPECT_ASSERTION(FrameSetTimer(Make(0), 1, INFINITY), "MathInRangeFirstTerm(seconds, 0.0f, (float)HUGE_VAL)");
}

}  // namespace
