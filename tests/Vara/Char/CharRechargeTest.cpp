// Skill recharge on the agent-world clock, stepped by hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Char/CharRecharge.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

const int SKILL_A = 0, SKILL_B = 0;
const void* const A = &SKILL_A;
const void* const B = &SKILL_B;

struct Events : ISkillbarRechargeNotify {
    void OnRechargeValueChanged(const void* skill, uint32_t kind, uint32_t oldValue, uint32_t newValue) override {
        log.push_back(std::string(skill == A ? "A" : "B") + " kind " + std::to_string(kind) + " " +
                      std::to_string(oldValue) + "->" + std::to_string(newValue));
    }
    void OnRechargeDone(const void* skill) override { log.push_back(std::string(skill == A ? "A" : "B") + " done"); }
    std::vector<std::string> log;
};

uint32_t ThreeCharges(const void*) { return 3; }

// The recharges run on the timers of a world of their own, stepped by hand.
class CharRecharge : public ::testing::Test {
protected:
    chartest::CAgentWorldScope m_world;
};

TEST_F(CharRecharge, ARechargeEndsAtTheEndOfTheStepItFallsDueIn) {
    CSkillbarRecharge recharge(ThreeCharges);
    Events events;
    recharge.SetListener(&events);
    recharge.StartRecharge(A, 0, 1010, 1010, 0);
    recharge.StartRecharge(B, 0, 2000, 2000, 0);
    chartest::Advance(1000);
    EXPECT_TRUE(events.log.empty());
    // The step from 1000 to 1040 holds A's end: it ends at 1040, and B's
    // time is counted to then.
    chartest::Advance(40);
    EXPECT_EQ(events.log, std::vector<std::string>({"A done"}));
    SkillbarRechargeInfo info;
    ASSERT_TRUE(recharge.GetRecharge(B, 0, &info));
    EXPECT_EQ(info.remainingUnscaledMs, 960u);
    chartest::Advance(960);
    EXPECT_EQ(events.log, std::vector<std::string>({"A done", "B done"}));
}

TEST_F(CharRecharge, AtScaleTwoARechargeTakesHalfTheTime) {
    CSkillbarRecharge recharge(ThreeCharges);
    Events events;
    recharge.SetListener(&events);
    recharge.SetRechargeRateScale(2.0f);
    recharge.StartRecharge(A, 0, 10000, 10000, 0);
    SkillbarRechargeInfo info;
    ASSERT_TRUE(recharge.GetRecharge(A, 0, &info));
    EXPECT_EQ(info.remainingScaledMs, 5000u);
    EXPECT_EQ(info.remainingUnscaledMs, 10000u);
    chartest::Advance(4999);
    EXPECT_TRUE(events.log.empty());
    chartest::Advance(1);
    EXPECT_EQ(events.log, std::vector<std::string>({"A done"}));
    EXPECT_FALSE(recharge.GetRecharge(A, 0, &info));
    EXPECT_EQ(info.skill, nullptr);
    EXPECT_EQ(info.totalUnscaledMs, 0u);
    EXPECT_FALSE(recharge.IsTimerQueued());
}

TEST_F(CharRecharge, ChangingTheScaleChargesTheTimeSoFarAtTheOldScale) {
    CSkillbarRecharge recharge(ThreeCharges);
    recharge.StartRecharge(A, 0, 10000, 10000, 0);
    chartest::Advance(2000);
    recharge.SetRechargeRateScale(4.0f);  // 8000 left, now at four times the pace
    SkillbarRechargeInfo info;
    recharge.GetRecharge(A, 0, &info);
    EXPECT_EQ(info.remainingUnscaledMs, 8000u);
    EXPECT_EQ(info.remainingScaledMs, 2000u);
    chartest::Advance(2000);
    EXPECT_FALSE(recharge.GetRecharge(A, 0, &info));
}

TEST_F(CharRecharge, ChargesComeBackOneAtATime) {
    CSkillbarRecharge recharge(ThreeCharges);
    Events events;
    recharge.SetListener(&events);
    recharge.StartRecharge(A, 1, 1000, 1000, 1);
    chartest::Advance(1000);
    SkillbarRechargeInfo info;
    ASSERT_TRUE(recharge.GetRecharge(A, 1, &info));
    EXPECT_EQ(info.value, 2u);
    EXPECT_EQ(info.remainingUnscaledMs, 1000u);  // the next charge's full recharge
    chartest::Advance(1000);
    EXPECT_FALSE(recharge.GetRecharge(A, 1, &info));
    EXPECT_EQ(events.log, std::vector<std::string>({"A kind 1 3->1", "A kind 1 1->2", "A kind 1 2->3"}));
    // Ending a charge record at once reports the full count.
    events.log.clear();
    recharge.StartRecharge(B, 1, 500, 1000, 0);
    recharge.StartRecharge(B, 1, 0, 1000, 0);
    EXPECT_EQ(events.log, std::vector<std::string>({"B kind 1 3->0", "B kind 1 0->3"}));
}

TEST_F(CharRecharge, EqualTimesPutTheNewestFirstAndHugeTimesSaturate) {
    CSkillbarRecharge recharge(ThreeCharges);
    Events events;
    recharge.SetListener(&events);
    recharge.StartRecharge(A, 0, 3000, 3000, 0);
    recharge.StartRecharge(B, 0, 3000, 3000, 0);
    chartest::Advance(3000);
    EXPECT_EQ(events.log, std::vector<std::string>({"B done", "A done"}));
    // A tiny rate: the scaled time stops below "forever" instead of wrapping.
    recharge.SetRechargeRateScale(1e-6f);
    recharge.StartRecharge(A, 0, 0xFFFFFF00u, 0xFFFFFF00u, 0);
    SkillbarRechargeInfo info;
    recharge.GetRecharge(A, 0, &info);
    EXPECT_EQ(info.remainingScaledMs, 0xFFFFFFFEu);
    // Its timer falls due within the clock's half range and finds the
    // record still running: it waits again.
    EXPECT_TRUE(recharge.IsTimerQueued());
    chartest::Advance(40);
    EXPECT_TRUE(recharge.GetRecharge(A, 0, &info));
    EXPECT_TRUE(recharge.IsTimerQueued());
    // A huge rate over a long step: the elapsed time saturates, the record ends.
    recharge.SetRechargeRateScale(1e9f);
    chartest::Advance(100000);
    EXPECT_FALSE(recharge.GetRecharge(A, 0, &info));
    recharge.StartRecharge(A, 0, CHAR_RECHARGE_FOREVER, CHAR_RECHARGE_FOREVER, 0);
    EXPECT_FALSE(recharge.IsTimerQueued());
    chartest::Advance(1000000);
    EXPECT_TRUE(recharge.GetRecharge(A, 0, &info));
}

}  // namespace
