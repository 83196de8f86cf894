// Skill recharge on the agent-world clock, stepped by hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Char/CharRecharge.h"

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

TEST(CharRecharge, AtScaleTwoARechargeTakesHalfTheTime) {
    CSkillbarRecharge recharge(ThreeCharges);
    Events events;
    recharge.SetListener(&events);
    recharge.SetRechargeRateScale(2.0f);
    recharge.StartRecharge(A, 0, 10000, 10000, 0);
    SkillbarRechargeInfo info;
    ASSERT_TRUE(recharge.GetRecharge(A, 0, &info));
    EXPECT_EQ(info.remainingScaledMs, 5000u);
    EXPECT_EQ(info.remainingUnscaledMs, 10000u);
    AgentWorldAdvance(4999);
    EXPECT_TRUE(events.log.empty());
    AgentWorldAdvance(1);
    EXPECT_EQ(events.log, std::vector<std::string>({"A done"}));
    EXPECT_FALSE(recharge.GetRecharge(A, 0, &info));
    EXPECT_EQ(info.skill, nullptr);
    EXPECT_EQ(info.totalUnscaledMs, 0u);
    EXPECT_FALSE(recharge.IsTimerQueued());
}

TEST(CharRecharge, ChangingTheScaleChargesTheTimeSoFarAtTheOldScale) {
    CSkillbarRecharge recharge(ThreeCharges);
    recharge.StartRecharge(A, 0, 10000, 10000, 0);
    AgentWorldAdvance(2000);
    recharge.SetRechargeRateScale(4.0f);  // 8000 left, now at four times the pace
    SkillbarRechargeInfo info;
    recharge.GetRecharge(A, 0, &info);
    EXPECT_EQ(info.remainingUnscaledMs, 8000u);
    EXPECT_EQ(info.remainingScaledMs, 2000u);
    AgentWorldAdvance(2000);
    EXPECT_FALSE(recharge.GetRecharge(A, 0, &info));
}

TEST(CharRecharge, ChargesComeBackOneAtATime) {
    CSkillbarRecharge recharge(ThreeCharges);
    Events events;
    recharge.SetListener(&events);
    recharge.StartRecharge(A, 1, 1000, 1000, 1);
    AgentWorldAdvance(1000);
    SkillbarRechargeInfo info;
    ASSERT_TRUE(recharge.GetRecharge(A, 1, &info));
    EXPECT_EQ(info.value, 2u);
    EXPECT_EQ(info.remainingUnscaledMs, 1000u);  // the next charge's full recharge
    AgentWorldAdvance(1000);
    EXPECT_FALSE(recharge.GetRecharge(A, 1, &info));
    EXPECT_EQ(events.log, std::vector<std::string>({"A kind 1 3->1", "A kind 1 1->2", "A kind 1 2->3"}));
    // Ending a charge record at once reports the full count.
    events.log.clear();
    recharge.StartRecharge(B, 1, 500, 1000, 0);
    recharge.StartRecharge(B, 1, 0, 1000, 0);
    EXPECT_EQ(events.log, std::vector<std::string>({"B kind 1 3->0", "B kind 1 0->3"}));
}

TEST(CharRecharge, EqualTimesPutTheNewestFirstAndHugeTimesSaturate) {
    CSkillbarRecharge recharge(ThreeCharges);
    Events events;
    recharge.SetListener(&events);
    recharge.StartRecharge(A, 0, 3000, 3000, 0);
    recharge.StartRecharge(B, 0, 3000, 3000, 0);
    AgentWorldAdvance(3000);
    EXPECT_EQ(events.log, std::vector<std::string>({"B done", "A done"}));
    // A tiny rate: the scaled time stops below "forever" instead of wrapping.
    recharge.SetRechargeRateScale(1e-6f);
    recharge.StartRecharge(A, 0, 0xFFFFFF00u, 0xFFFFFF00u, 0);
    SkillbarRechargeInfo info;
    recharge.GetRecharge(A, 0, &info);
    EXPECT_EQ(info.remainingScaledMs, 0xFFFFFFFEu);
    // A huge rate over a long step: the elapsed time saturates, the record ends.
    recharge.SetRechargeRateScale(1e9f);
    AgentWorldAdvance(100000);
    EXPECT_FALSE(recharge.GetRecharge(A, 0, &info));
    recharge.StartRecharge(A, 0, CHAR_RECHARGE_FOREVER, CHAR_RECHARGE_FOREVER, 0);
    EXPECT_FALSE(recharge.IsTimerQueued());
    AgentWorldAdvance(1000000);
    EXPECT_TRUE(recharge.GetRecharge(A, 0, &info));
}

}  // namespace
