// The launcher page's download rate.

#include <gtest/gtest.h>

#include "Vara/Main/Launch/LaunchSplash.h"

namespace {

TEST(LaunchSplashRate, SmoothsTheBytesPerSecondByTheElapsedTime) {
    const struct {
        const char* what;
        uint64_t bytes;
        uint32_t nowMs;
        double expected;
    } steps[] = {
        {"the first report only starts the clock", 5000, 1000, 0.0},
        {"half a second moves a quarter of the way", 1000, 1500, 0.25 * 2000.0},
        {"a report in the same millisecond changes nothing", 9000, 1500, 500.0},
        {"a count that goes down is no progress", 10, 2500, 0.5 * 500.0},
        {"two seconds or more replace the rate", 4010, 4500, 2000.0},
    };
    DaRate rate = {};
    for (const auto& step : steps) {
        DaRateUpdate(&rate, step.bytes, step.nowMs);
        EXPECT_DOUBLE_EQ(rate.bytesPerSecond, step.expected) << step.what;
    }
}

TEST(LaunchSplashRate, WithoutAPageTheDialogHasNothingToRelease) {
    DaSplashReset();
    EXPECT_FALSE(DaSplashHasPage());
    DaSplashDestroy();
    EXPECT_FALSE(DaSplashHasPage());
    EXPECT_EQ(DaSplashProgress(0, 0, 0), DA_PROGRESS_CONTINUE);
}

}  // namespace
