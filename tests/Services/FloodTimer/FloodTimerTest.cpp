#include "Services/FloodTimer/FloodTimer.h"

#include <gtest/gtest.h>

#include "tests/Support/FakeClock.h"
#include "tests/Support/TestAssertion.h"

namespace {

constexpr uint32_t CHARGE = 3000;
constexpr uint32_t MAXIMUM = 180000;

}  // namespace

TEST(FloodTimer, FiftyNineActionsAtOneInstantThenRefusal) {
    // Starts just below the 32-bit wrap, so the charges carry over it.
    for (uint32_t start : {0u, 123456u, 0xFFFFFFFFu - 100000u}) {
        CFakeClock clock(start);
        CFloodTimer timer;
        timer.Init();
        EXPECT_EQ(timer.GetBacklog(MAXIMUM, start), 0u);
        for (unsigned i = 0; i < 59; ++i) {
            ASSERT_EQ(timer.GetBacklog(MAXIMUM, start), i * CHARGE);
            ASSERT_TRUE(timer.Charge(CHARGE, MAXIMUM)) << "action " << i;
        }
        EXPECT_EQ(timer.GetBacklog(MAXIMUM, start), 177000u);
        EXPECT_FALSE(timer.Charge(CHARGE, MAXIMUM));
        EXPECT_EQ(timer.GetBacklog(MAXIMUM, start), 177750u);  // a quarter of the charge

        // Allowed again only once the backlog is below 177000.
        clock.AdvanceMs(750);
        EXPECT_FALSE(timer.Charge(CHARGE, MAXIMUM));
        EXPECT_EQ(timer.GetBacklog(MAXIMUM, clock.Ms()), 177750u);
        clock.AdvanceMs(751);
        EXPECT_TRUE(timer.Charge(CHARGE, MAXIMUM));
    }
}

TEST(FloodTimer, RefusalsNeverPushPastThreeMaxima) {
    CFloodTimer timer;
    const uint32_t now = 1000;
    timer.ChargeAt(1, MAXIMUM, now);
    unsigned refused = 0;
    for (int i = 0; i < 2000; ++i)
        refused += !timer.ChargeAt(CHARGE, MAXIMUM, now);
    EXPECT_GT(refused, 1000u);
    EXPECT_EQ(timer.GetBacklog(MAXIMUM, now), 3 * MAXIMUM);  // 540000: the cap
}

TEST(FloodTimer, StaleValuesStartOver) {
    struct Case {
        uint32_t busyAt;  // the instant of the charges that set busy-until
        uint32_t now;
        uint32_t backlog;
    };
    const Case cases[] = {
        {5000, 5000, 30000},                     // ten charges ahead
        {5000, 30000, 5000},                     // partly worked off
        {5000, 40000, 0},                        // the clock has passed busy-until
        {5000, 5000 - 3 * MAXIMUM - 1, 0},       // too far ahead: stale
        {0xFFFFF000u, 0xFFFFF000u + 20000, 10000},  // across the wrap
    };
    for (const Case& c : cases) {
        CFakeClock clock(c.busyAt);
        CFloodTimer timer;
        timer.Init();
        for (int i = 0; i < 10; ++i)
            timer.ChargeAt(CHARGE, MAXIMUM, c.busyAt);
        EXPECT_EQ(timer.GetBacklog(MAXIMUM, c.now), c.backlog) << c.now;
        EXPECT_EQ(timer.GetBacklog(MAXIMUM, c.now), c.backlog);  // unchanged by reading
    }

    // Stale: the next charge counts from now, as on a fresh timer.
    CFloodTimer timer;
    timer.ChargeAt(CHARGE, MAXIMUM, 5000);
    EXPECT_TRUE(timer.ChargeAt(CHARGE, MAXIMUM, 5000 - 3 * MAXIMUM - 1));
    EXPECT_EQ(timer.GetBacklog(MAXIMUM, 5000 - 3 * MAXIMUM - 1), CHARGE);
}

using FloodTimerDeathTest = TestDataHome;

TEST_F(FloodTimerDeathTest, ChargesMustFitTheirMaximum) {
    EXPECT_ASSERTION(CFloodTimer().ChargeAt(10, 10, 0), "chargeMs < maxChargeMs");
    EXPECT_ASSERTION(CFloodTimer().ChargeAt(10, 715827883, 0), "maxChargeMs <= MAX_INT / 3");
}
