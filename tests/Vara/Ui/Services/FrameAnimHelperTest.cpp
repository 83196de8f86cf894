// Keyframe animations of one frame: keys over time, keys of no duration,
// opacity left alone, scale 0 hiding the frame, the spin's angle.

#include <gtest/gtest.h>

#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Services/FrameAnimHelper/FrameAnimHelper.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace Ui {
namespace {

// Shared by the fixture and the tween clock it installs: a lambda without captures can still read
// it because it is a namespace-scope variable. It outlives each test, so SetUp sets it back to 0.
uint32_t g_animNowMs = 0;
constexpr uint32_t PLACE = FRAME_MARGINS_PLACE_LEFT | FRAME_MARGINS_PLACE_BOTTOM;

class FrameAnimHelperTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_animNowMs = 0;
        FrameSetTweenClock([] { return g_animNowMs; });
        m_frame = FrameCreate(m_parent, 0, 77, UiTestPageProc, nullptr);
        m_anim = FrameAnimCreate();
        m_anim->Attach(m_frame);
    }
    // The animation goes before the frame it is attached to, and the clock is taken out last so
    // that no later test runs on this one's time.
    void TearDown() override {
        FrameAnimDestroy(m_anim);
        FrameDestroyIfValid(m_frame);
        FrameSetTweenClock(nullptr);
        UiCtlTest::TearDown();
    }
    // Each key is created from the one before it (null for a test's first) and then added, so the
    // order of calls is the order of play.
    FrameAnimKey* Key(float duration, float scale, float opacity, uint32_t easing = FRAME_TWEEN_LINEAR) {
        FrameAnimKey* key = FrameAnimKeyCreate(m_last);
        key->SetValue(FRAME_ANIM_DURATION, duration);
        key->SetValue(FRAME_ANIM_SCALE, scale);
        key->SetValue(FRAME_ANIM_OPACITY, opacity);
        key->SetEasing(easing);
        m_anim->AddKey(key);
        m_last = key;
        return key;
    }
    // Moves the clock first, so that whatever Step runs already reads the new time, then hands the
    // animation the same span in seconds.
    void Tick(uint32_t ms) {
        g_animNowMs += ms;
        Step(ms / 1000.0f);
        m_anim->Advance(ms / 1000.0f);
    }
    uint32_t m_frame = 0;
    FrameAnim* m_anim = nullptr;
    FrameAnimKey* m_last = nullptr;
};

TEST_F(FrameAnimHelperTest, KeysPlayInTurnOverTheirDurations) {
    Key(0.5f, 2, 0.5f);
    Key(0.5f, 0.5f, 1);
    m_anim->Advance(0.1f);
    EXPECT_FALSE(FrameIsShown(m_frame));  // hidden until it plays
    m_anim->Play();
    EXPECT_TRUE(FrameIsShown(m_frame));
    // Half of the first key, starting from scale 1 and opacity 1: 1 to 2 gives 1.5, and 1 to 0.5
    // gives 0.75.
    Tick(250);
    EXPECT_NEAR(m_anim->Values()[FRAME_ANIM_SCALE], 1.5f, 0.01f);
    EXPECT_NEAR(FrameGetOpacity(m_frame), 0.75f, 0.01f);
    // The first tick ends key 0 at 0.5 s; the second is halfway through key 1, from 2 towards 0.5,
    // which is 1.25.
    Tick(250);
    Tick(250);
    EXPECT_EQ(m_anim->KeyIndex(), 1u);
    EXPECT_NEAR(m_anim->Values()[FRAME_ANIM_SCALE], 1.25f, 0.02f);
    // One more second where only 0.25 s of the last key remains, so the time runs well past the
    // end.
    for (int i = 0; i < 4; ++i)
        Tick(250);
    EXPECT_FLOAT_EQ(m_anim->Values()[FRAME_ANIM_SCALE], 0.5f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(m_frame), 1);
    EXPECT_TRUE(m_anim->IsPlaying());  // stays on its last values
}

TEST_F(FrameAnimHelperTest, KeysOfNoDurationTakeEffectAtOnceAndOpacityOfOneIsLeftAlone) {
    FrameSetOpacity(m_frame, 0.3f);
    Key(0, 3, 1);
    FrameAnimKey* spin = Key(0, 2, 1);
    spin->SetValue(FRAME_ANIM_SPIN, 4);
    spin->SetValue(FRAME_ANIM_OFFSET_X, 10);
    spin->SetValue(99, 5);     // ignored
    spin->SetEasing(1000);     // unknown: linear
    m_anim->Play();
    Tick(500);
    EXPECT_FLOAT_EQ(m_anim->Values()[FRAME_ANIM_SCALE], 2);
    // A spin of 4 over the 0.5 s tick gives an angle of 2.
    EXPECT_FLOAT_EQ(m_anim->GetAngle(), 2);
    EXPECT_FLOAT_EQ(FrameGetOpacity(m_frame), 0.3f);

    // Placed at twice its size at the bottom left of the rect, 10 to the right.
    m_anim->Arrange(Coord2f{20, 10}, PLACE, Rect2f{0, 0, 200, 100});
    Update();
    EXPECT_TRUE(FrameIsShown(m_frame));
    const Rect2f r = FrameGetRect(m_frame);
    EXPECT_FLOAT_EQ(r.x0, 10);
    EXPECT_FLOAT_EQ(r.x1 - r.x0, 40);
    EXPECT_FLOAT_EQ(r.y1 - r.y0, 20);
}

TEST_F(FrameAnimHelperTest, AScaleOfZeroHidesTheFrameAndTheNextKeyShowsItAgain) {
    Key(0.2f, 0, 1);
    Key(0.2f, 1, 1);
    m_anim->Play();
    // Exactly the first key's 0.2 s, so the scale has come down to 0.
    Tick(200);
    m_anim->Arrange(Coord2f{20, 10}, PLACE, Rect2f{0, 0, 200, 100});
    EXPECT_FALSE(FrameIsShown(m_frame));
    // Half of the second key's 0.2 s: scale 0.5, so the width of 20 becomes 10.
    Tick(100);
    m_anim->Arrange(Coord2f{20, 10}, PLACE, Rect2f{0, 0, 200, 100});
    Update();
    EXPECT_TRUE(FrameIsShown(m_frame));
    EXPECT_FLOAT_EQ(FrameGetRect(m_frame).x1 - FrameGetRect(m_frame).x0, 10);  // half way to full size
}

}  // namespace
}  // namespace Ui
