// The cast bar: a segment's fill, stop and flash over its own clock, and
// the root's bar for the controlled character's skill uses (begun, ended,
// cut short) over the real character client.

#include <gtest/gtest.h>

#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpRoot.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpSegment.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

using namespace Ui;

namespace {

// The fades' clock, moved with the frame steps.
uint32_t g_skpClockMs = 0;

class SkpSegmentTest : public UiCtlTest {
protected:
    CSkillProgressSegment* Make(float start, float end, float speed = 1) {
        const uint32_t frame = FrameCreate(m_parent, 0, 5, SkpSegmentProc, nullptr);
        FrameSetPosSize(frame, Coord2f{100, 100}, Coord2f{200, 50});
        float range[3] = {start, end, end};
        FrameSendMsg(frame, SKP_SEGMENT_MSG_SET_RANGE, range, nullptr);
        FrameSendMsg(frame, SKP_SEGMENT_MSG_SET_SPEED, &speed, nullptr);
        return static_cast<CSkillProgressSegment*>(FrameGetInstance(frame));
    }
    static void Send(CSkillProgressSegment* s, uint32_t msg) { FrameSendMsg(s->m_frameId, msg, nullptr, nullptr); }
};

TEST_F(SkpSegmentTest, ASegmentFillsOverItsRangeAtItsSpeedAndShowsOnlyItsGroundUntilStarted) {
    CSkillProgressSegment* plain = Make(0, 1);
    CSkillProgressSegment* fast = Make(0, 1, 2);
    Step(0.25f);
    Update();
    EXPECT_EQ(plain->GetState(), SKP_SEGMENT_IDLE);
    ASSERT_EQ(Pieces(plain->m_frameId).size(), 1u);  // the ground alone
    EXPECT_EQ(Pieces(plain->m_frameId)[0].files[0], SkpSegmentArt::BASE);
    Send(plain, SKP_SEGMENT_MSG_START);
    Send(fast, SKP_SEGMENT_MSG_START);
    Step(0.25f);
    EXPECT_NEAR(plain->GetFillFraction(), 0.25f, 1e-4f);
    EXPECT_NEAR(fast->GetFillFraction(), 0.5f, 1e-4f);
    Step(0.3f);
    Step(0.3f);
    EXPECT_FLOAT_EQ(fast->GetFillFraction(), 1.0f);  // past its range: full
    // A range without length is full as soon as it fills (no number from 0 / 0).
    CSkillProgressSegment* empty = Make(2, 2);
    Send(empty, SKP_SEGMENT_MSG_START);
    EXPECT_FLOAT_EQ(empty->GetFillFraction(), 1.0f);
}

TEST_F(SkpSegmentTest, AStopDuringTheFlashIsIgnoredAndAStartRestartsTheFill) {
    CSkillProgressSegment* s = Make(0, 1);
    Send(s, SKP_SEGMENT_MSG_START);
    Step(0.5f);
    Send(s, SKP_SEGMENT_MSG_COMPLETE);
    Step(0.1f);
    Send(s, SKP_SEGMENT_MSG_STOP);
    EXPECT_EQ(s->GetState(), SKP_SEGMENT_COMPLETE);
    EXPECT_NEAR(s->GetCompleteTime(), 0.1f, 1e-4f);
    Send(s, SKP_SEGMENT_MSG_START);
    EXPECT_EQ(s->GetState(), SKP_SEGMENT_FILLING);
    EXPECT_FLOAT_EQ(s->GetFillFraction(), 0.0f);
    Step(0.2f);
    Send(s, SKP_SEGMENT_MSG_STOP);
    EXPECT_EQ(s->GetState(), SKP_SEGMENT_STOPPED);
    Step(0.3f);
    EXPECT_NEAR(s->GetFillFraction(), 0.2f, 1e-4f);  // a stopped fill stays where it was
}

class SkpRootTest : public CharCliLocalOn<UiCtlTest> {
protected:
    void SetUp() override {
        CharCliLocalOn<UiCtlTest>::SetUp();
        hero = JoinLocalPlayer(1, 40);
        ASSERT_NE(hero, nullptr);
        MaterialCacheGet()->Initialize();
        FrameSetTweenClock([] { return g_skpClockMs; });
        m_root = FrameCreate(m_parent, FRAME_STYLE_PARENT_ARRANGES, 41, SkpRootProc, nullptr);
        FrameSetPosSize(m_root, Coord2f{400, 300}, Coord2f{100, 100});
        Update();
    }
    void TearDown() override {
        FrameDestroy(m_root);
        Update();
        MaterialCacheGet()->Shutdown();
        FrameSetTweenClock(nullptr);
        CharCliLocalOn<UiCtlTest>::TearDown();
    }
    CSkillProgressRoot* Root() const { return static_cast<CSkillProgressRoot*>(FrameGetInstance(m_root)); }
    CharClient::CCharacter* hero = nullptr;
    uint32_t m_root = 0;
};

TEST_F(SkpRootTest, AUseLongEnoughToReadShowsABarThatCompletesOrStopsWithItsOwnSkill) {
    ASSERT_EQ(Root()->GetCharacter(), hero);
    // A quarter second is the least a bar shows; a quicker use shows none.
    hero->NotifyEvent116(51, 2, 1, 0, 200);
    EXPECT_EQ(Root()->GetBar(), nullptr);
    hero->NotifyEvent116(51, 2, 1, 0, 1000);
    CSkillProgressWarmup* bar = Root()->GetBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsTracking());
    // A later phase of the same use changes nothing.
    hero->NotifyEvent116(51, 2, 1, 1, 1000);
    EXPECT_EQ(Root()->GetBar(), bar);
    Step(0.5f);
    auto* segment = static_cast<CSkillProgressSegment*>(FrameGetInstance(FrameGetChild(bar->m_frameId, SKP_BAR_SEGMENT)));
    ASSERT_NE(segment, nullptr);
    EXPECT_NEAR(segment->GetFillFraction(), 0.5f, 1e-3f);
    // The end of another skill's use leaves the bar; its own completes it.
    hero->NotifyEvent108(51, 3, 0, 1000);
    EXPECT_TRUE(bar->IsTracking());
    hero->NotifyEvent108(51, 2, 0, 1000);
    EXPECT_FALSE(bar->IsTracking());
    EXPECT_EQ(segment->GetState(), SKP_SEGMENT_COMPLETE);
    // A new use replaces the fading bar; cut short, it stops.
    hero->NotifyEvent116(51, 2, 1, 0, 2000);
    CSkillProgressWarmup* next = Root()->GetBar();
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->IsTracking());
    auto* second = static_cast<CSkillProgressSegment*>(FrameGetInstance(FrameGetChild(next->m_frameId, SKP_BAR_SEGMENT)));
    Step(0.2f);
    hero->NotifyEvent102(51, 2);
    EXPECT_FALSE(next->IsTracking());
    EXPECT_EQ(second->GetState(), SKP_SEGMENT_STOPPED);
    // The bar fades out and goes.
    for (int i = 0; i < 40 && Root()->GetBar(); ++i) {
        g_skpClockMs += 50;
        Step(0.05f);
    }
    EXPECT_EQ(Root()->GetBar(), nullptr);
}

}  // namespace
