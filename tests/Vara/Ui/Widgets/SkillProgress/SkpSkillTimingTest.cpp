// A skill's timing over animation sequences built in memory: loops walked
// up to their repeat limits, execute triggers moved by the extra passes, the
// bar each timing chooses and its cast time, and sequences that cannot be
// read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Ui/Widgets/SkillProgress/SkpSkillTiming.h"
#include "tests/Support/LogCapture.h"

using namespace Ui;

namespace {

// A sequence of action steps (milliseconds, flags) and triggers (kind, ms).
struct SkpTestSequence {
    struct Step {
        uint32_t ms, flags;
    };
    SkpTestSequence(std::vector<Step> stepList, std::vector<std::pair<uint8_t, uint32_t>> triggerList,
             std::vector<uint16_t> stageList = {}) {
        for (const Step& s : stepList)
            actions.push_back({s.ms});
        for (size_t i = 0; i < stepList.size(); ++i)
            steps.push_back({0, 1.0f, stepList[i].flags, &actions[i], nullptr});
        for (const auto& t : triggerList)
            triggers.push_back({t.first, t.second, 0});
        for (uint16_t d : stageList)
            stages.push_back({d, static_cast<uint8_t>(stages.size() + 1)});
        data.stepCount = static_cast<uint32_t>(steps.size());
        data.steps = steps.data();
        data.triggerCount = static_cast<uint32_t>(triggers.size());
        data.triggers = triggers.data();
        data.chargeStageCount = static_cast<uint32_t>(stages.size());
        data.chargeStages = stages.data();
    }
    std::vector<PackAnimSequenceStepActionV0> actions;
    std::vector<PackAnimSequenceStepV0> steps;
    std::vector<PackAnimSequenceTriggerV0> triggers;
    std::vector<PackAnimSequenceChargeStageV0> stages;
    PackAnimSequenceDataV0 data{};
};

const int SKP_TEST_SKILL = 1, SKP_TEST_OTHER = 2;
constexpr uint32_t LF = SKP_STEP_LOOP_FIRST, LL = SKP_STEP_LOOP_LAST;

TEST(SkpSkillTiming, ALoopIsWalkedUpToEachLimitCountingVisits) {
    const struct {
        SkpRepeatLimits limits;
        uint32_t minCount, maxCount;
        float minTime, maxTime;
    } cases[] = {
        {{1, 3}, 1, 3, 0.5f, 1.5f},
        {{5, 2}, 3, 2, 1.5f, 1.0f},  // the visit that ends the maximum still feeds the minimum
        {{0, 0}, 0, 0, 0.0f, 0.0f},
        {{-2, 1}, 0, 1, 0.0f, 0.5f},
    };
    for (const auto& c : cases) {
        // 0.2 s before, a one-step 0.5 s loop, 0.3 s and 0.1 s after.
        SkpTestSequence seq({{200, 0}, {500, LF | LL | 1}, {300, 0}, {100, 0}}, {});
        SkpSkillTiming timing;
        timing.Set(&SKP_TEST_SKILL, &seq.data, c.limits);
        EXPECT_TRUE(timing.HasLoop());
        EXPECT_EQ(timing.GetMinLoopCount(), c.minCount) << c.limits.minimum << "/" << c.limits.maximum;
        EXPECT_EQ(timing.GetMaxLoopCount(), c.maxCount) << c.limits.minimum << "/" << c.limits.maximum;
        EXPECT_FLOAT_EQ(timing.GetMinLoopTime(), c.minTime);
        EXPECT_FLOAT_EQ(timing.GetMaxLoopTime(), c.maxTime);
        EXPECT_FLOAT_EQ(timing.GetPreLoopTime(), 0.2f);
        EXPECT_EQ(timing.GetPostLoopCount(), 2u);
        EXPECT_FLOAT_EQ(timing.GetPostLoopTime(), 0.4f);
    }
    // The 1/3 walk visits the loop step four times: 4 x 500 ms of activation.
    SkpTestSequence seq({{200, 0}, {500, LF | LL | 1}, {300, 0}}, {});
    SkpSkillTiming timing;
    timing.Set(&SKP_TEST_SKILL, &seq.data, {1, 3});
    EXPECT_EQ(timing.GetActivationMs(), 2000u);
}

TEST(SkpSkillTiming, WithoutAFlaggedStepEveryStepIsBeforeTheLoopAndTriggersStayRaw) {
    SkpTestSequence seq({{200, 0}, {300, 0}}, {{SKP_TRIGGER_EXECUTE, 400}, {1, 100}, {SKP_TRIGGER_EXECUTE, 250}});
    SkpSkillTiming timing;
    timing.Set(&SKP_TEST_SKILL, &seq.data, {2, 4});
    EXPECT_FALSE(timing.HasLoop());
    EXPECT_EQ(timing.GetPreLoopCount(), 2u);
    EXPECT_FLOAT_EQ(timing.GetPreLoopTime(), 0.5f);
    EXPECT_FLOAT_EQ(timing.GetExecute1(), 0.25f);
    EXPECT_FLOAT_EQ(timing.GetExecute2(), 0.4f);
}

TEST(SkpSkillTiming, ExecuteTriggersMoveByTheExtraPassesWhereTheyFall) {
    // 0.2 s before, a 0.5 s loop played three times (1.0 s more than one pass).
    const struct {
        uint32_t at;
        float execute1, execute2;
    } cases[] = {
        {100, 0.1f, 0.1f},  // before the loop: neither moves
        {400, 0.4f, 1.4f},  // in the loop: only the last
        {900, 1.9f, 1.9f},  // after it: both
    };
    for (const auto& c : cases) {
        SkpTestSequence seq({{200, 0}, {500, LF | LL}, {300, 0}}, {{SKP_TRIGGER_EXECUTE, c.at}});
        SkpSkillTiming timing;
        timing.Set(&SKP_TEST_SKILL, &seq.data, {1, 3});
        EXPECT_FLOAT_EQ(timing.GetExecute1(), c.execute1) << c.at;
        EXPECT_FLOAT_EQ(timing.GetExecute2(), c.execute2) << c.at;
    }
}

TEST(SkpSkillTiming, TheBarFollowsTheOrderKindTheLoopAndTheExecuteSpread) {
    // Channel: a spread of exactly 1.0 s, the maximum loop at 15.0 s; 15.01 is too long.
    SkpTestSequence channel({{15000, LF | LL}, {500, 0}}, {{SKP_TRIGGER_EXECUTE, 0}, {SKP_TRIGGER_EXECUTE, 15000 + 1000}});
    SkpSkillTiming a;
    a.Set(&SKP_TEST_SKILL, &channel.data, {1, 1});
    EXPECT_FLOAT_EQ(a.GetMaxLoopTime(), 15.0f);
    EXPECT_EQ(SkpChooseBarKind(0, a), SKP_BAR_CHANNEL);
    EXPECT_FLOAT_EQ(SkpGetCastTime(0, a), a.GetExecute2());
    SkpTestSequence longer({{15010, LF | LL}, {500, 0}}, {{SKP_TRIGGER_EXECUTE, 0}, {SKP_TRIGGER_EXECUTE, 16010}});
    SkpSkillTiming b;
    b.Set(&SKP_TEST_SKILL, &longer.data, {1, 1});
    EXPECT_NE(SkpChooseBarKind(0, b), SKP_BAR_CHANNEL);
    // Order kind 17 gathers, whatever the sequence says.
    EXPECT_EQ(SkpChooseBarKind(SKP_ORDER_KIND_GATHER, a), SKP_BAR_GATHER);
    // A warm-up from a first execute of 0.25 s; below it none.
    SkpTestSequence warm({{600, 0}}, {{SKP_TRIGGER_EXECUTE, 250}});
    SkpSkillTiming w;
    w.Set(&SKP_TEST_SKILL, &warm.data, {});
    EXPECT_EQ(SkpChooseBarKind(0, w), SKP_BAR_WARMUP);
    EXPECT_FLOAT_EQ(SkpGetCastTime(5, w), 0.25f);
    SkpTestSequence quick({{600, 0}}, {{SKP_TRIGGER_EXECUTE, 240}});
    SkpSkillTiming q;
    q.Set(&SKP_TEST_SKILL, &quick.data, {});
    EXPECT_EQ(SkpChooseBarKind(0, q), SKP_BAR_NONE);
    EXPECT_FLOAT_EQ(SkpGetCastTime(0, q), 0.0f);
    // A charge: the maximum loop longer than the minimum; its cast time the stages' sum.
    SkpTestSequence charge({{400, LF | LL}}, {}, {500, 700, 800});
    SkpSkillTiming c;
    c.Set(&SKP_TEST_SKILL, &charge.data, {1, 3});
    EXPECT_EQ(SkpChooseBarKind(0, c), SKP_BAR_CHARGE);
    EXPECT_FLOAT_EQ(SkpGetCastTime(0, c), 2.0f);
    // A charge without stages shows no cast time rather than ending the game.
    SkpTestSequence bare({{400, LF | LL}}, {});
    SkpSkillTiming d;
    d.Set(&SKP_TEST_SKILL, &bare.data, {1, 3});
    EXPECT_FLOAT_EQ(SkpGetCastTime(0, d), 0.0f);
}

TEST(SkpSkillTiming, SettingTheHeldSkillChangesNothingAndNullEmpties) {
    SkpTestSequence first({{600, 0}}, {{SKP_TRIGGER_EXECUTE, 300}});
    SkpTestSequence second({{600, 0}}, {{SKP_TRIGGER_EXECUTE, 500}});
    SkpSkillTiming timing;
    timing.Set(&SKP_TEST_SKILL, &first.data, {});
    timing.Set(&SKP_TEST_SKILL, &second.data, {});
    EXPECT_FLOAT_EQ(timing.GetExecute1(), 0.3f);
    timing.Set(&SKP_TEST_OTHER, &second.data, {});
    EXPECT_FLOAT_EQ(timing.GetExecute1(), 0.5f);
    timing.Set(nullptr, nullptr, {});
    EXPECT_EQ(timing.GetSkill(), nullptr);
    EXPECT_EQ(timing.GetStepCount(), 0u);
    EXPECT_FALSE(timing.HasExecute1());
    // A skill whose sequence was not found: no steps, no execute, no bar.
    timing.Set(&SKP_TEST_SKILL, nullptr, {});
    EXPECT_EQ(timing.GetSkill(), &SKP_TEST_SKILL);
    EXPECT_EQ(SkpChooseBarKind(0, timing), SKP_BAR_NONE);
}

TEST(SkpSkillTiming, UnreadableSequencesGiveNoBarAndNoCastTimeAndLogOnce) {
    CLogCapture log;
    // A loop that starts past its end, a step of an unknown kind, a trigger
    // of an unknown kind, each with an execute that would otherwise warm up.
    SkpTestSequence backwards({{300, LL}, {300, 0}, {300, LF}}, {{SKP_TRIGGER_EXECUTE, 400}});
    SkpTestSequence unknownStep({{300, 0}}, {{SKP_TRIGGER_EXECUTE, 400}});
    unknownStep.steps[0].type = 7;
    SkpTestSequence unknownTrigger({{600, 0}}, {{SKP_TRIGGER_EXECUTE, 400}, {14, 100}});
    for (SkpTestSequence* seq : {&backwards, &unknownStep, &unknownTrigger}) {
        SkpSkillTiming timing;
        timing.Set(&SKP_TEST_SKILL, &seq->data, {1, 2});
        EXPECT_EQ(timing.GetStepCount(), 0u);
        EXPECT_EQ(SkpChooseBarKind(0, timing), SKP_BAR_NONE);
        EXPECT_FLOAT_EQ(SkpGetCastTime(0, timing), 0.0f);
    }
    // Once for the process (a test before this one may have used it up).
    size_t told = 0;
    for (const std::string& line : log.Take())
        told += line.find("cannot be timed") != std::string::npos;
    EXPECT_LE(told, 1u);
    // A loop limit no animation could play still ends the walk.
    SkpTestSequence loop({{1, LF | LL}}, {});
    SkpSkillTiming huge;
    huge.Set(&SKP_TEST_SKILL, &loop.data, {1, 0x7FFFFFFF});
    EXPECT_GT(huge.GetMaxLoopCount(), 1000u);
}

}  // namespace
