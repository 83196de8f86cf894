// The play's frame summary: nearest-rank percentiles of the frame times,
// the per-frame averages and the run's frame count from the environment.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Vara/Main/MainFrames.h"
#include "tests/Support/TestDisplay.h"

namespace {

TEST(MainFramesTest, PercentilesAreNearestRanksAndTheSummaryAveragesPerFrame) {
    CMainFrameStats none;
    EXPECT_EQ(none.Percentile(50.0f), 0.0f);
    CMainFrameStats stats;
    // 1..100 ms in a shuffled order: the median is 50, the 99th 99, and one
    // slow frame in a hundred is what the 99th percentile shows.
    for (unsigned i = 0; i < 100; ++i)
        stats.Add(static_cast<float>((i * 37) % 100 + 1), i % 2 ? 3 : 1, 1000);
    EXPECT_EQ(stats.Count(), 100u);
    EXPECT_EQ(stats.Percentile(50.0f), 50.0f);
    EXPECT_EQ(stats.Percentile(99.0f), 99.0f);
    EXPECT_EQ(stats.Percentile(100.0f), 100.0f);
    EXPECT_EQ(stats.Percentile(0.0f), 1.0f);
    char line[256];
    stats.Summary(3u << 20, 1u << 19, line, sizeof line);
    EXPECT_EQ(std::string(line),
              "Vl2: frames 100, frame time median 50.000 ms, 99th percentile 99.000 ms, 2.0 draws per frame, 1000 "
              "triangles per frame, textures 3.0 MiB, models 0.5 MiB");
    // Three frames: the median is the second, the 99th the slowest.
    CMainFrameStats three;
    for (float ms : {9.0f, 1.0f, 4.0f})
        three.Add(ms, 0, 0);
    EXPECT_EQ(three.Percentile(50.0f), 4.0f);
    EXPECT_EQ(three.Percentile(99.0f), 9.0f);
}

TEST(MainFramesTest, TheFrameCountIsAWholeNumberInItsRangeElseTheDefault) {
    const struct {
        const char* value;
        uint32_t expected;
    } cases[] = {{nullptr, 300}, {"25", 25}, {"1", 1}, {"0", 300}, {"-5", 300}, {"12x", 300},
                 {"", 300},      {"1000000", 1000000}, {"1000001", 300}, {"99999999999999999", 300}};
    for (const auto& c : cases) {
        CTestEnvironment env;
        if (c.value)
            env.Set("VL_TEST_FRAMES", c.value);
        else
            env.Unset("VL_TEST_FRAMES");
        EXPECT_EQ(MainFramesEnvNumber(u"VL_TEST_FRAMES", 1, 1000000, 300), c.expected) << (c.value ? c.value : "unset");
    }
}

}  // namespace
