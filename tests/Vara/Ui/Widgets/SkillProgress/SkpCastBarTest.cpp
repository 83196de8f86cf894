// The cast bar: a segment's fill, stop and flash over its own clock, and
// the root's bar for the controlled character's skill uses (begun, ended,
// cut short) over the real character client.

#include <gtest/gtest.h>

#include <vector>

#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpRoot.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpSegment.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

using namespace Ui;

namespace {

// A sequence of action steps {ms, flags} and execute times (ms).
struct SkpBarSequence {
    SkpBarSequence(std::vector<std::pair<uint32_t, uint32_t>> stepList, std::vector<uint32_t> executes) {
        for (const auto& s : stepList)
            actions.push_back({s.first});
        for (size_t i = 0; i < stepList.size(); ++i)
            steps.push_back({0, 1.0f, stepList[i].second, &actions[i], nullptr});
        for (uint32_t ms : executes)
            triggers.push_back({static_cast<uint8_t>(SKP_TRIGGER_EXECUTE), ms, 0});
        data.stepCount = static_cast<uint32_t>(steps.size());
        data.steps = steps.data();
        data.triggerCount = static_cast<uint32_t>(triggers.size());
        data.triggers = triggers.data();
    }
    std::vector<PackAnimSequenceStepActionV0> actions;
    std::vector<PackAnimSequenceStepV0> steps;
    std::vector<PackAnimSequenceTriggerV0> triggers;
    std::vector<PackAnimSequenceChargeStageV0> stages;
    PackAnimSequenceDataV0 data{};
    // Charge stages {ms, level}.
    SkpBarSequence& Stages(std::vector<PackAnimSequenceChargeStageV0> list) {
        stages = std::move(list);
        data.chargeStageCount = static_cast<uint32_t>(stages.size());
        data.chargeStages = stages.data();
        return *this;
    }
};
const int SKP_BAR_SKILL = 0;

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

// A use timed by its skill's sequence: the bar of its kind, its parts over
// the execute times, and the execute, end and interruption on each part.
TEST_F(SkpRootTest, ASequencedUseShowsTheBarOfItsKindAndItsPartsFollowTheExecutes) {
    constexpr uint32_t L = SKP_STEP_LOOP_FIRST | SKP_STEP_LOOP_LAST;
    const auto timed = [](const SkpBarSequence& seq, int32_t repeats) {
        SkpSkillTiming timing;
        timing.Set(&SKP_BAR_SKILL, &seq.data, {repeats, repeats});
        return timing;
    };
    const auto part = [](CtlInstanceBase* bar, uint32_t code) {
        const uint32_t frame = FrameGetChild(bar->m_frameId, code);
        return frame ? static_cast<CSkillProgressSegment*>(FrameGetInstance(frame)) : nullptr;
    };
    // Too quick to read: no bar.
    const SkpBarSequence quick({{100, 0}}, {100});
    EXPECT_EQ(Root()->BeginTimed(2, 0, timed(quick, 0)), SKP_BAR_NONE);
    EXPECT_EQ(Root()->GetBar(), nullptr);
    // A channel after a 0.5 s warm-up: executes at 0.5 s and, after three
    // passes of its 0.5 s loop, at 2 s.
    const SkpBarSequence channel({{500, 0}, {500, L}}, {500, 1000});
    ASSERT_EQ(Root()->BeginTimed(2, 0, timed(channel, 3)), SKP_BAR_CHANNEL);
    CSkillProgressChannel* bar = Root()->GetChannelBar();
    ASSERT_NE(bar, nullptr);
    Update();
    CSkillProgressSegment* warmup = part(bar, SKP_CHANNEL_WARMUP_PART);
    CSkillProgressSegment* channelPart = part(bar, SKP_CHANNEL_PART);
    ASSERT_TRUE(warmup && channelPart);
    EXPECT_EQ(warmup->GetState(), SKP_SEGMENT_FILLING);
    EXPECT_EQ(channelPart->GetState(), SKP_SEGMENT_IDLE);
    // The warm-up part takes its share of the bar: 0.5 of 2 s.
    const Rect2f w = FrameGetRect(warmup->m_frameId), c = FrameGetRect(channelPart->m_frameId);
    EXPECT_NEAR(w.x1 - w.x0, 50.0f, 0.5f);
    EXPECT_NEAR(c.x1 - c.x0, 150.0f, 0.5f);
    // Another skill's execute, and a later execute, change nothing.
    hero->NotifyEvent110(3, 0, 0);
    hero->NotifyEvent110(2, 1, 0);
    EXPECT_EQ(channelPart->GetState(), SKP_SEGMENT_IDLE);
    hero->NotifyEvent110(2, 0, 0);
    EXPECT_TRUE(bar->HasExecuted());
    EXPECT_EQ(warmup->GetState(), SKP_SEGMENT_COMPLETE);
    EXPECT_EQ(channelPart->GetState(), SKP_SEGMENT_FILLING);
    // Cut short: the channel part stops (the warm-up part keeps its flash).
    hero->NotifyEvent102(51, 2);
    EXPECT_FALSE(bar->IsTracking());
    EXPECT_EQ(channelPart->GetState(), SKP_SEGMENT_STOPPED);

    // A channel from its start has only its channel part, filling at once;
    // its execute is nothing to wait for and its end keeps the part as it is.
    const SkpBarSequence atOnce({{200, L}, {100, 0}}, {0, 200});
    ASSERT_EQ(Root()->BeginTimed(2, 0, timed(atOnce, 10)), SKP_BAR_CHANNEL);
    CSkillProgressChannel* second = Root()->GetChannelBar();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(part(second, SKP_CHANNEL_WARMUP_PART), nullptr);
    CSkillProgressSegment* only = part(second, SKP_CHANNEL_PART);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(only->GetState(), SKP_SEGMENT_FILLING);
    hero->NotifyEvent110(2, 0, 0);
    EXPECT_FALSE(second->HasExecuted());
    hero->NotifyEvent108(51, 2, 0, 0);
    EXPECT_EQ(only->GetState(), SKP_SEGMENT_FILLING);

    // A warm-up completes at its execute; an end before it stops it.
    const SkpBarSequence windUp({{300, 0}, {100, 0}}, {300});
    ASSERT_EQ(Root()->BeginTimed(2, 0, timed(windUp, 0)), SKP_BAR_WARMUP);
    EXPECT_EQ(Root()->GetChannelBar(), nullptr);  // the fading bar made way
    CSkillProgressSegment* up = part(Root()->GetBar(), SKP_BAR_SEGMENT);
    hero->NotifyEvent110(2, 0, 1);
    EXPECT_EQ(up->GetState(), SKP_SEGMENT_COMPLETE);
    ASSERT_EQ(Root()->BeginTimed(2, 0, timed(windUp, 0)), SKP_BAR_WARMUP);
    up = part(Root()->GetBar(), SKP_BAR_SEGMENT);
    hero->NotifyEvent108(51, 2, 0, 0);
    EXPECT_EQ(up->GetState(), SKP_SEGMENT_STOPPED);
}

// A gathering at a node: its bar whatever the sequence says, filling up to
// the execute, which does not end it; another skill's end leaves it, its
// own end or interruption stops it where it stands.
TEST_F(SkpRootTest, AGatheringShowsItsOwnBarThatOnlyItsOwnEndStops) {
    constexpr uint32_t L = SKP_STEP_LOOP_FIRST | SKP_STEP_LOOP_LAST;
    const auto timed = [](const SkpBarSequence& seq, int32_t repeats) {
        SkpSkillTiming timing;
        timing.Set(&SKP_BAR_SKILL, &seq.data, {repeats, repeats});
        return timing;
    };
    const auto segment = [&]() {
        CSkillProgressGather* bar = Root()->GetGatherBar();
        const uint32_t frame = bar ? FrameGetChild(bar->m_frameId, SKP_BAR_SEGMENT) : 0;
        return frame ? static_cast<CSkillProgressSegment*>(FrameGetInstance(frame)) : nullptr;
    };
    // Neither no target nor an agent that is no gadget is a gathering.
    EXPECT_EQ(SkpUseOrderKind(0), 0u);
    EXPECT_EQ(SkpUseOrderKind(hero->GetAgentId()), 0u);
    // A channel's sequence still shows the gathering bar, up to its first execute.
    const SkpBarSequence channel({{1000, 0}, {500, L}}, {1000, 1500});
    ASSERT_EQ(Root()->BeginTimed(2, SKP_ORDER_KIND_GATHER, timed(channel, 3)), SKP_BAR_GATHER);
    EXPECT_EQ(Root()->GetChannelBar(), nullptr);
    CSkillProgressGather* bar = Root()->GetGatherBar();
    ASSERT_NE(bar, nullptr);
    Update();
    EXPECT_EQ(FrameGetRect(bar->m_frameId).x1 - FrameGetRect(bar->m_frameId).x0, 200.0f);
    CSkillProgressSegment* fill = segment();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->GetState(), SKP_SEGMENT_FILLING);
    Step(0.5f);
    EXPECT_NEAR(fill->GetFillFraction(), 0.5f, 1e-2f);
    hero->NotifyEvent110(2, 0, 0);
    hero->NotifyEvent108(51, 3, 0, 0);
    hero->NotifyEvent102(51, 3);
    EXPECT_TRUE(bar->IsTracking());
    EXPECT_EQ(fill->GetState(), SKP_SEGMENT_FILLING);
    hero->NotifyEvent108(51, 2, 0, 0);
    EXPECT_FALSE(bar->IsTracking());
    EXPECT_EQ(fill->GetState(), SKP_SEGMENT_STOPPED);
    // Cut short, the next one stops too.
    ASSERT_EQ(Root()->BeginTimed(2, SKP_ORDER_KIND_GATHER, timed(channel, 3)), SKP_BAR_GATHER);
    fill = segment();
    ASSERT_NE(fill, nullptr);
    hero->NotifyEvent102(51, 2);
    EXPECT_EQ(fill->GetState(), SKP_SEGMENT_STOPPED);
    // A gathering whose sequence never executes has nothing to fill up to.
    const SkpBarSequence endless({{1000, 0}}, {});
    EXPECT_EQ(Root()->BeginTimed(2, SKP_ORDER_KIND_GATHER, timed(endless, 0)), SKP_BAR_NONE);
}

// A charge: its stages fill one after the other as the level rises (a jump
// completes each stage passed), a lower level keeps the stage, and the step
// after the loop releases it.
TEST_F(SkpRootTest, AChargeFillsItsStagesInTurnAndIsReleasedByTheStepAfterItsLoop) {
    constexpr uint32_t L = SKP_STEP_LOOP_FIRST | SKP_STEP_LOOP_LAST;
    const auto part = [](CtlInstanceBase* bar, uint32_t i) {
        return static_cast<CSkillProgressSegment*>(
            FrameGetInstance(FrameGetChild(bar->m_frameId, SKP_CHARGE_STAGE_FIRST + i)));
    };
    SkpBarSequence seq({{100, 0}, {250, L}, {100, 0}}, {});
    seq.Stages({{250, 1}, {250, 2}, {250, 3}, {250, 4}, {1000, 5}});
    SkpSkillTiming timing;
    timing.Set(&SKP_BAR_SKILL, &seq.data, {1, 8});
    ASSERT_EQ(Root()->BeginTimed(2, 0, timing), SKP_BAR_CHARGE);
    CSkillProgressCharge* bar = Root()->GetChargeBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetStageCount(), 5u);
    Update();
    // Stage widths follow their durations: 200 * 250 / 2000.
    const Rect2f first = FrameGetRect(part(bar, 0)->m_frameId), last = FrameGetRect(part(bar, 4)->m_frameId);
    EXPECT_NEAR(first.x1 - first.x0, 25.0f, 0.5f);
    EXPECT_NEAR(last.x1 - last.x0, 100.0f, 0.5f);
    EXPECT_EQ(part(bar, 0)->GetState(), SKP_SEGMENT_FILLING);
    // A jump to level 3 completes stages 0 to 2 and starts stage 3.
    bar->SetChargeLevel(3);
    EXPECT_EQ(bar->GetStageIndex(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(part(bar, i)->GetState(), SKP_SEGMENT_COMPLETE) << i;
    EXPECT_EQ(part(bar, 3)->GetState(), SKP_SEGMENT_FILLING);
    // A falling level keeps the stage.
    bar->SetChargeLevel(1);
    EXPECT_EQ(bar->GetStageIndex(), 3u);
    EXPECT_EQ(part(bar, 3)->GetState(), SKP_SEGMENT_FILLING);
    // A step inside the loop changes nothing; the one after it releases.
    hero->NotifyEvent116(51, 2, 1, 1, 0);
    EXPECT_TRUE(bar->IsTracking());
    hero->NotifyEvent116(51, 2, 1, 2, 0);
    EXPECT_FALSE(bar->IsTracking());
    EXPECT_EQ(part(bar, 3)->GetState(), SKP_SEGMENT_STOPPED);

    // Without a level from the orders, a stage whose time is up counts as
    // reached: the next starts. Only the stage now filling has its time
    // counted: a stage the level passed early does not end the next.
    ASSERT_EQ(Root()->BeginTimed(2, 0, timing), SKP_BAR_CHARGE);
    CSkillProgressCharge* next = Root()->GetChargeBar();
    ASSERT_NE(next, nullptr);
    for (int i = 0; i < 6; ++i)
        Step(0.05f);
    EXPECT_EQ(next->GetStageIndex(), 1u);
    EXPECT_EQ(part(next, 0)->GetState(), SKP_SEGMENT_COMPLETE);
    EXPECT_EQ(part(next, 1)->GetState(), SKP_SEGMENT_FILLING);
    ASSERT_EQ(Root()->BeginTimed(2, 0, timing), SKP_BAR_CHARGE);
    CSkillProgressCharge* early = Root()->GetChargeBar();
    ASSERT_NE(early, nullptr);
    for (int i = 0; i < 3; ++i)
        Step(0.05f);
    early->SetChargeLevel(1);  // stage 1 from 0.15 s, to 0.4 s
    for (int i = 0; i < 3; ++i)
        Step(0.05f);
    EXPECT_EQ(early->GetStageIndex(), 1u);  // stage 0's 0.25 s is no longer counted
    for (int i = 0; i < 3; ++i)
        Step(0.05f);
    EXPECT_EQ(early->GetStageIndex(), 2u);

    // A charge whose sequence has no stages shows nothing.
    SkpBarSequence bare({{100, 0}, {250, L}}, {});
    SkpSkillTiming none;
    none.Set(&SKP_BAR_SKILL, &bare.data, {1, 8});
    EXPECT_EQ(Root()->BeginTimed(2, 0, none), SKP_BAR_NONE);
}

}  // namespace
