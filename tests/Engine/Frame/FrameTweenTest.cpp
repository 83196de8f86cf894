// Tweens on a test clock.

#include "tests/Engine/Frame/FrameTestSupport.h"

namespace {

// Checks that frame tweens move a caller's float along an easing curve, and what ends them. The
// tests read time from a global millisecond clock that they advance by hand, and then call
// FrameUpdate with zero elapsed time, so a value can move only through that clock. Tweens are
// keyed by the float's address, and their end callbacks land in a shared list that the fixture
// empties before each test.
uint32_t g_nowMs;

class FrameTweenTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        g_nowMs = 5000;
        FrameSetTweenClock([] { return g_nowMs; });
        s_callbacks.clear();
    }
    void TearDown() override {
        // The base teardown runs while the test clock is still installed; the clock is put back
        // only afterwards.
        FrameTest::TearDown();
        FrameSetTweenClock(nullptr);
    }
    // Static, since the tween takes a plain function with no fixture pointer. It copies the float
    // at the moment of the call, so an entry shows the value the callback saw.
    static void Record(uint32_t owner, float* value, void*) { s_callbacks.push_back({owner, *value}); }
    static inline std::vector<std::pair<uint32_t, float>> s_callbacks;
};

TEST(FrameTweenEaseTest, CurvesStartAtTheStartAndEndAtTheTarget) {
    struct Case {
        uint32_t type;
        // The quadratic curves cover 0.25 and 0.75 of the way at half time, giving 12.5 and 17.5.
        // The bounce pair mirrors itself: its two middles add up to 30. NAN marks a curve whose
        // middle is not checked.
        float middle;  // from 10 to 20 at t = 0.5
    } const cases[] = {
        {FRAME_TWEEN_LINEAR, 15},          {FRAME_TWEEN_SMOOTHERSTEP, 15},
        {FRAME_TWEEN_EASE_IN_QUAD, 12.5f}, {FRAME_TWEEN_EASE_OUT_QUAD, 17.5f},
        {FRAME_TWEEN_EASE_IN_BOUNCE, 12.34375f}, {FRAME_TWEEN_EASE_OUT_BOUNCE, 17.65625f},
        {FRAME_TWEEN_EASE_IN_ELASTIC, NAN}, {FRAME_TWEEN_EASE_OUT_ELASTIC, NAN},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(FrameTweenEase(c.type, 10, 20, 0), 10, 0.01f) << c.type;
        EXPECT_NEAR(FrameTweenEase(c.type, 10, 20, 1), 20, 0.01f) << c.type;
        if (!std::isnan(c.middle)) {
            EXPECT_NEAR(FrameTweenEase(c.type, 10, 20, 0.5f), c.middle, 1e-4f) << c.type;
        }
    }
}

TEST_F(FrameTweenTest, ATweenMovesWithTheClockAndRunsItsCallbackAtTheEnd) {
    const uint32_t owner = Make(0);
    float value = 0;
    FrameTweenStart(owner, &value, 2.0f, 100, FRAME_TWEEN_LINEAR, 0, Record, nullptr);
    EXPECT_TRUE(FrameTweenIsRunning(&value));
    EXPECT_EQ(FrameTweenGetTarget(&value), 100);
    g_nowMs += 500;
    FrameUpdate(0, 0, 0);
    // 500 ms of 2 s is a quarter of the way from 0 to 100.
    EXPECT_FLOAT_EQ(value, 25);
    g_nowMs += 1500;
    FrameUpdate(0, 0, 0);
    EXPECT_FLOAT_EQ(value, 100);
    EXPECT_FALSE(FrameTweenIsRunning(&value));
    // The target can still be asked for after the tween has ended.
    EXPECT_EQ(FrameTweenGetTarget(&value), 100);
    ASSERT_EQ(s_callbacks.size(), 1u);
    EXPECT_EQ(s_callbacks[0].first, owner);
}

TEST_F(FrameTweenTest, ZeroDurationEndsAtTheNextAdvanceAndAReplacedTweenIsSilent) {
    const uint32_t owner = Make(0);
    float value = 3;
    FrameTweenStart(owner, &value, 5.0f, 50, FRAME_TWEEN_LINEAR, 0, Record, nullptr);
    FrameTweenStart(owner, &value, 0.0f, 9, FRAME_TWEEN_EASE_OUT_BOUNCE, 0, Record, nullptr);
    // Even a zero duration leaves the float alone until the next update.
    EXPECT_EQ(value, 3);
    FrameUpdate(0, 0, 0);
    EXPECT_EQ(value, 9);
    // One entry, from the second tween: replacing the first did not run its callback.
    ASSERT_EQ(s_callbacks.size(), 1u);
    EXPECT_EQ(s_callbacks[0].second, 9);
    float stopped = 1;
    FrameTweenStart(owner, &stopped, 1.0f, 2, FRAME_TWEEN_LINEAR, 0, Record, nullptr);
    FrameTweenStop(&stopped);
    FrameUpdate(0, 0, 0);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(s_callbacks.size(), 1u);
}

TEST_F(FrameTweenTest, ACallbackThatDestroysItsOwnerDoesNotDisturbTheAdvance) {
    const uint32_t doomed = Make(0), other = Make(0);
    float fade = 1, sibling = 0, last = 0;
    FrameTweenStart(doomed, &fade, 0, 0, FRAME_TWEEN_LINEAR, 0, FrameTweenDestroyOwner, nullptr);
    FrameTweenStart(doomed, &sibling, 1, 10, FRAME_TWEEN_LINEAR, 0, Record, nullptr);  // cancelled with its owner
    FrameTweenStart(other, &last, 0, 7, FRAME_TWEEN_LINEAR, 0, Record, nullptr);
    FrameUpdate(0, 0, 0);
    EXPECT_FALSE(FrameIsValid(doomed));
    EXPECT_FALSE(FrameTweenIsRunning(&sibling));
    EXPECT_EQ(last, 7);
    // The sibling is cancelled silently, so only the other owner's tween reports.
    ASSERT_EQ(s_callbacks.size(), 1u);
    EXPECT_EQ(s_callbacks[0].first, other);
}

TEST_F(FrameTweenTest, TweensOfADeadOwnerEndWithoutCallbackAndFlagsQueueTheOwner) {
    const uint32_t owner = Make(0);
    float value = 0;
    FrameTweenStart(owner, &value, 1, 10, FRAME_TWEEN_LINEAR, 0, Record, nullptr);
    FrameDestroy(owner);
    FrameUpdate(0, 0, 0);
    EXPECT_TRUE(s_callbacks.empty());
    EXPECT_FALSE(FrameTweenIsRunning(&value));

    const uint32_t panel = Make(0);
    // Lets the new panel's first arrange pass before the log is cleared, so the count below holds
    // only the tween's.
    FrameUpdate(0, 0, 0);
    float width = 0;
    FrameTweenStart(panel, &width, 1, 10, FRAME_TWEEN_LINEAR, FRAME_TWEEN_FLAG_ARRANGE, nullptr, nullptr);
    g_frameLog.clear();
    g_nowMs += 100;
    FrameUpdate(0, 0, 0);  // the tween runs after placement: arranged in the next update
    FrameUpdate(0, 0, 0);
    EXPECT_EQ(Got(FRAME_MSG_ARRANGE).size(), 1u);
}

TEST_F(FrameTweenTest, BadTweensStop) {
    float value = 0;
    // Each call breaks one argument: the float, the owner, then the tween type.
    EXPECT_ASSERTION(FrameTweenStart(Make(0), nullptr, 1, 1, 0, 0, nullptr, nullptr), "m_tweenValue");
    EXPECT_ASSERTION(FrameTweenStart(999, &value, 1, 1, 0, 0, nullptr, nullptr), "FrameIsValid(m_ownerFrameId)");
    EXPECT_ASSERTION(FrameTweenStart(Make(0), &value, 1, 1, 8, 0, nullptr, nullptr),
                     "No valid case for switch variable 'tweenType'");
}

}  // namespace
