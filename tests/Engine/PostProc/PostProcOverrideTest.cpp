// The effect overrides over the manager's faded outputs, and the frame sums
// that feed them.

#include <gtest/gtest.h>

#include "Engine/PostProc/PostProc.h"
#include "Engine/PostProc/PostProcOverride.h"

namespace {

class PostProcOverrideTest : public ::testing::Test {
protected:
    void SetUp() override { PostProcResetParams(); }
    void TearDown() override { PostProcResetParams(); }
};

TEST_F(PostProcOverrideTest, ChannelsSaturateAndResetKeepsOnlyTheActiveFlag) {
    CPostProcOverrideAccum accum;
    const uint8_t red[3] = {200, 10, 0}, blue[3] = {0, 0, 100};
    accum.AddTint(0.5f, red, blue, 0.25f, 1.0f);
    accum.AddTint(0.5f, red, blue, 0.25f, 1.0f);
    EXPECT_EQ(accum.Colour1()[0], 255) << "200 + 200 saturates";
    EXPECT_EQ(accum.Colour1()[1], 20);
    EXPECT_EQ(accum.Colour2()[2], 200);
    EXPECT_FLOAT_EQ(accum.C(), 1.0f);
    EXPECT_FLOAT_EQ(accum.D(), 0.5f);
    EXPECT_FLOAT_EQ(accum.E(), 2.0f);
    accum.AddA(0.25f);
    accum.AddA(0.5f);
    accum.AddB(-1.0f);
    EXPECT_FLOAT_EQ(accum.A(), 0.75f);
    EXPECT_EQ(accum.Flags(), CPostProcOverrideAccum::FLAG_A | CPostProcOverrideAccum::FLAG_B |
                                 CPostProcOverrideAccum::FLAG_TINT);
    accum.Apply();
    EXPECT_TRUE(accum.Flags() & CPostProcOverrideAccum::FLAG_ACTIVE);
    accum.Reset();
    EXPECT_EQ(accum.Flags(), uint32_t{CPostProcOverrideAccum::FLAG_ACTIVE});
    EXPECT_EQ(accum.A(), 0.0f);
    EXPECT_EQ(accum.Colour1()[0], 0);
}

// A frame's tint shows at once; frames without any value fade the
// overrides out over a quarter second, and the outputs are the groups'
// own again.
TEST_F(PostProcOverrideTest, TintShowsAtOnceAndFadesOutAfterTheLastFrameThatGivesIt) {
    PostProcFadeIn(0);
    CPostProcOverrideAccum accum;
    const uint8_t red[3] = {255, 0, 0};
    accum.Reset();
    accum.AddTint(0.25f, red, red, 0.0f, 0.75f);
    accum.Apply();
    EXPECT_FLOAT_EQ(PostProcGetOverrideWeight(), 1.0f);
    EXPECT_FLOAT_EQ(PostProcGetContrast(), 0.75f) << "before the next update";
    PostProcUpdateParams(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(PostProcGetContrast(), 0.75f);
    EXPECT_FLOAT_EQ(PostProcGetSaturation(), 0.25f);
    EXPECT_TRUE(PostProcGetActive() & POST_FEATURE_COLOR_ADJUST);
    EXPECT_EQ(PostProcGetFadeValue(), 0.0f) << "B was not given";

    // A second frame giving it keeps it on without beginning again.
    accum.Reset();
    accum.AddTint(0.25f, red, red, 0.0f, 0.75f);
    accum.Apply();
    // Then a frame without: half way after 0.125 s, gone after 0.25 s.
    accum.Reset();
    accum.Apply();
    EXPECT_FALSE(accum.Flags() & CPostProcOverrideAccum::FLAG_ACTIVE);
    PostProcUpdateParams(0.125f);
    EXPECT_NEAR(PostProcGetOverrideWeight(), 0.5f, 1e-5);
    EXPECT_NEAR(PostProcGetContrast(), 0.875f, 1e-5);
    PostProcUpdateParams(0.125f);
    EXPECT_EQ(PostProcGetOverrideWeight(), 0.0f);
    EXPECT_EQ(PostProcGetContrast(), 1.0f);
    EXPECT_FALSE(PostProcGetActive() & POST_FEATURE_COLOR_ADJUST);
}

// A and B lay over the bloom colour and the fade value, also while the
// environment's own weight is 0.
TEST_F(PostProcOverrideTest, AAndBOverrideBloomAndFadeWithoutTheEnvironment) {
    PostProcFadeOut(0);
    PostProcSetOverrideA(0.5f);
    PostProcSetOverrideB(0.25f);
    PostProcOverrideBegin(1.0f);
    PostProcUpdateParams(0.5f);
    float bloom[4];
    PostProcGetBloomColour(bloom);
    for (float b : bloom)
        EXPECT_FLOAT_EQ(b, 0.25f);
    EXPECT_FLOAT_EQ(PostProcGetFadeValue(), 0.125f);
    PostProcUpdateParams(2.0f);
    EXPECT_FLOAT_EQ(PostProcGetFadeValue(), 0.25f);
    PostProcOverrideEnd(0);
    EXPECT_EQ(PostProcGetFadeValue(), 0.0f);
    // Ended, the values given are forgotten: a later begin alone lays
    // nothing over.
    PostProcOverrideBegin(0);
    PostProcUpdateParams(0.1f);
    EXPECT_EQ(PostProcGetFadeValue(), 0.0f);
}

}  // namespace
