// The extrapolated health record: rates, maxima, equal times and the
// clock's wrap.

#include <gtest/gtest.h>

#include "Vara/World/Gadget/GdHealth.h"

namespace {

GdHealth Fixed(uint32_t at, float current, float max, float rate) {
    GdHealth health;
    health.SetMax(at, max);
    health.SetCurrent(at, current);
    health.SetRate(at, rate);
    return health;
}

TEST(GdHealthTest, ComputeExtrapolatesAndClamps) {
    struct Case {
        uint32_t fixedAt;
        float current, max, rate;
        uint32_t readAt;
        float expected;
    };
    const Case cases[] = {
        {1000, 10, 100, -4, 2500, 4},               // 1.5 s of decay
        {1000, 10, 100, -4, 4000, 0},               // never below 0
        {1000, 90, 100, 20, 2000, 100},             // never above the maximum
        {1000, 10, 100, -4, 1000, 10},              // the fixed time itself
        {1000, 10, 100, -4, 900, 10},               // a time before it changes nothing
        {0xFFFFFC18u, 10, 100, 2, 1000, 14},        // 2 s across the 32-bit wrap
    };
    for (const Case& c : cases) {
        const GdHealth health = Fixed(c.fixedAt, c.current, c.max, c.rate);
        EXPECT_FLOAT_EQ(health.Compute(c.readAt), c.expected) << c.fixedAt << " -> " << c.readAt;
    }
}

TEST(GdHealthTest, UpdateAtTheSameTimeTwiceChangesNothing) {
    GdHealth health = Fixed(1000, 50, 100, -10);
    health.Update(2000);
    EXPECT_FLOAT_EQ(health.m_valueCurr, 40);
    health.Update(2000);
    EXPECT_FLOAT_EQ(health.m_valueCurr, 40);
    EXPECT_EQ(health.m_currTimeMs, 2000u);
    // A time that went backwards leaves the record as it was.
    health.Update(1500);
    EXPECT_FLOAT_EQ(health.m_valueCurr, 40);
    EXPECT_EQ(health.m_currTimeMs, 2000u);
}

TEST(GdHealthTest, MaximumChangesLowerTheCurrentValue) {
    GdHealth health = Fixed(1000, 80, 100, 0);
    health.SetMax(1000, 50);
    EXPECT_FLOAT_EQ(health.m_valueCurr, 50);
    health.SetMax(1000, 50);
    EXPECT_FLOAT_EQ(health.m_valueCurr, 50);
    health.SetMax(1000, 200);
    EXPECT_FLOAT_EQ(health.m_valueCurr, 50);
    // Values from outside the range are clamped, negative maxima are 0.
    health.SetCurrent(1000, 500);
    EXPECT_FLOAT_EQ(health.m_valueCurr, 200);
    health.SetMax(1000, -3);
    EXPECT_FLOAT_EQ(health.m_valueMax, 0);
    EXPECT_FLOAT_EQ(health.m_valueCurr, 0);
}

}  // namespace
