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

// A stretch of frames is described from the present that began it to its
// last: the frames after the first, the processor time of the whole
// process per frame and its share of one core (above 100% with the
// rasteriser's threads); nothing before a frame has counted.
TEST(MainFramesTest, ThePaceIsTheProcessorTimePerFrameAndItsShareOfOneCore) {
    CMainFramePace pace;
    char line[192];
    EXPECT_FALSE(pace.Describe(line, sizeof line));
    pace.Frame(1.0, 1.0);  // before the start: not counted
    pace.Start(10.0, 3.0);
    EXPECT_FALSE(pace.Describe(line, sizeof line));
    // 120 frames over 2 s with 0.5 s of processor time: 60 a second, 4.2 ms
    // each, a quarter of a core.
    for (unsigned i = 1; i <= 120; ++i)
        pace.Frame(10.0 + i / 60.0, 3.0 + i * 0.5 / 120);
    ASSERT_TRUE(pace.Describe(line, sizeof line));
    EXPECT_STREQ(line, "120 frames in 2.0 s (60.0 frames a second), 4.2 ms of processor time per frame (25% of one core)");
    // Two threads busy over one frame of 20 ms.
    pace.Start(0.0, 0.0);
    pace.Frame(0.02, 0.04);
    ASSERT_TRUE(pace.Describe(line, sizeof line));
    EXPECT_STREQ(line, "1 frames in 0.0 s (50.0 frames a second), 40.0 ms of processor time per frame (200% of one core)");
    pace.Reset();
    EXPECT_FALSE(pace.Started());
    EXPECT_FALSE(pace.Describe(line, sizeof line));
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

// VL_RUN_SCREENSHOT names the world view's file; the character-select
// and loading screens go beside it, "-select" or "-load" before the ".png"
// of any case, or with ".png" added to a name without it; names that do not
// fit are refused.
TEST(MainFramesTest, TheCharacterSelectScreenshotGoesBesideTheWorldViewsFile) {
    const struct {
        const char16_t* value;
        MainScreenshot which;
        unsigned chars;
        const char16_t* path;  // null: refused
    } cases[] = {
        {u"/tmp/out.png", MAIN_SCREENSHOT_WORLD, 64, u"/tmp/out.png"},
        {u"/tmp/out.png", MAIN_SCREENSHOT_SELECT, 64, u"/tmp/out-select.png"},
        {u"SHOT.PNG", MAIN_SCREENSHOT_SELECT, 64, u"SHOT-select.png"},
        {u"shot", MAIN_SCREENSHOT_SELECT, 64, u"shot-select.png"},
        {u"a.png.bak", MAIN_SCREENSHOT_SELECT, 64, u"a.png.bak-select.png"},
        {u".png", MAIN_SCREENSHOT_SELECT, 64, u"-select.png"},
        // "ab-select.png" and its end need 14 characters.
        {u"ab.png", MAIN_SCREENSHOT_SELECT, 14, u"ab-select.png"},
        {u"ab.png", MAIN_SCREENSHOT_SELECT, 13, nullptr},
        {u"ab.png", MAIN_SCREENSHOT_WORLD, 6, nullptr},
        {u"/tmp/out.png", MAIN_SCREENSHOT_LOAD, 64, u"/tmp/out-load.png"},
        {u"ab.png", MAIN_SCREENSHOT_LOAD, 12, u"ab-load.png"},
        {u"ab.png", MAIN_SCREENSHOT_LOAD, 11, nullptr},
    };
    for (const auto& c : cases) {
        char16_t path[64] = {u'x'};
        const bool made = MainFramesScreenshotPath(c.value, c.which, path, c.chars);
        EXPECT_EQ(made, c.path != nullptr) << std::u16string(c.value).size() << " " << c.chars;
        if (c.path && made) {
            EXPECT_EQ(std::u16string(path), std::u16string(c.path));
        }
    }
}

}  // namespace
