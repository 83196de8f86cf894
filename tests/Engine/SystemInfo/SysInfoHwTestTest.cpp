// The hardware self-test: its committed table against a fresh computation,
// the order of fills and passes, a mismatch that stays, and the way out.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/SystemInfo/SysInfoHwTest.h"

namespace {

TEST(HwTest, TheTableEqualsAFreshRun) {
    std::vector<double> segment(HWTEST_SEGMENT_DOUBLES);
    HwTestFillSegment(segment.data());
    uint32_t word = 0;
    // Each pass starts from the word of the one before, so a wrong word spoils all later ones. The
    // assertion stops at the first, which is the pass to look at.
    for (unsigned pass = 0; pass < HWTEST_PASSES; ++pass) {
        word = HwTestPass(segment.data(), word);
        ASSERT_EQ(word, g_hwTestExpected[pass]) << "pass " << pass;
    }
}

TEST(HwTest, EightStepsFillThenEverySegmentRunsEachPass) {
    CHwTest test;
    for (unsigned step = 0; step < HWTEST_SEGMENTS; ++step) {
        // While segments are being filled, the pass number stays at or above HWTEST_PASSES, which
        // is how a caller can tell filling from testing.
        EXPECT_GE(test.GetPass(), HWTEST_PASSES) << "step " << step;
        EXPECT_EQ(test.GetSegment(), step);
        ASSERT_TRUE(test.Step());
    }
    EXPECT_EQ(test.GetPass(), 0u);
    EXPECT_EQ(test.GetSegment(), 0u);
    // The ninth step is the first pass, on segment 0.
    ASSERT_TRUE(test.Step());
    EXPECT_EQ(test.GetWord(0), g_hwTestExpected[0]);
    EXPECT_EQ(test.GetWord(1), 0u);
    EXPECT_EQ(test.GetSegment(), 1u);
    // Starts at 1 because segment 0 has already had its first pass.
    for (unsigned step = 1; step < HWTEST_SEGMENTS; ++step)
        ASSERT_TRUE(test.Step());
    EXPECT_EQ(test.GetPass(), 1u);
    for (unsigned segment = 0; segment < HWTEST_SEGMENTS; ++segment)
        EXPECT_EQ(test.GetWord(segment), g_hwTestExpected[0]);
}

TEST(HwTest, AfterTheLastPassTheSegmentsAreFilledAgain) {
    CHwTest test;
    const unsigned steps = HWTEST_SEGMENTS + HWTEST_SEGMENTS * HWTEST_PASSES;
    for (unsigned step = 0; step < steps; ++step)
        ASSERT_TRUE(test.Step()) << "step " << step;
    EXPECT_EQ(test.GetPass(), HWTEST_PASSES);
    // One round of fills plus one pass on segment 0. Its word matches the first table entry again,
    // so the running words restart after a refill and do not carry on.
    for (unsigned step = 0; step < HWTEST_SEGMENTS + 1; ++step)
        ASSERT_TRUE(test.Step());
    EXPECT_EQ(test.GetPass(), 0u);
    EXPECT_EQ(test.GetWord(0), g_hwTestExpected[0]);
}

TEST(HwTest, AMismatchFailsAtItsStepAndEverAfter) {
    // A machine that computes pass 1 differently: the first step of that
    // pass (segment 0) meets the wrong word.
    uint32_t differing[HWTEST_PASSES];
    std::memcpy(differing, g_hwTestExpected, sizeof differing);
    // One flipped bit in entry 1 leaves pass 0 matching, so the fills and one full pass succeed
    // before the failure.
    differing[1] ^= 0x00010000;
    CHwTest test(differing);
    unsigned okSteps = 0;
    while (test.Step())
        ++okSteps;
    EXPECT_EQ(okSteps, HWTEST_SEGMENTS * 2);
    EXPECT_TRUE(test.HasFailed());
    EXPECT_EQ(test.GetPass(), 1u);
    // A failed test does not move on: further steps and runs report failure and the pass number
    // stays put.
    EXPECT_FALSE(test.Step());
    EXPECT_FALSE(test.Run(5));
    EXPECT_FALSE(test.Run(5));
    EXPECT_EQ(test.GetPass(), 1u);
}

TEST(HwTest, RunsKeepGoingOnAGoodTable) {
    CHwTest test;
    for (unsigned call = 0; call < 20; ++call)
        ASSERT_TRUE(test.Run(1));
    EXPECT_FALSE(test.HasFailed());
    EXPECT_LT(test.GetPass(), HWTEST_PASSES);
}

TEST(HwTest, TheMessageNamesTheApplicationAndTheFailureEndsWithOne) {
    char message[HWTEST_MESSAGE_CHARS];
    HwTestFormatMessage("Vorlane 2", sizeof message, message);
    EXPECT_STREQ(message,
                 "Vorlane 2 detected a possible hardware malfunction. This may be due to a faulty or overheating "
                 "processor or memory chip. The application will now terminate.");
    EXPECT_STREQ(HwTestGetAppName(), "The application");
    const std::string longName(400, 'n');
    // A name that is too long is cut to leave room for the terminator.
    HwTestSetAppName(longName.c_str(), 3);
    EXPECT_EQ(std::strlen(HwTestGetAppName()), HWTEST_NAME_CHARS - 1);
    EXPECT_EQ(HwTestGetAppValue(), 3u);
    // The exit happens in a child process, so the test run itself goes on.
    EXPECT_EXIT(HwTestFail(false), testing::ExitedWithCode(1), "");
    // The name and value are global, so they are put back for tests that run later.
    HwTestSetAppName("The application", 0);
}

}  // namespace
