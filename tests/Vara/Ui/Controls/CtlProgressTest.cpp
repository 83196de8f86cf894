// The progress bar's values, fills, pulse and dividers, the spinner and the
// ring.

#include <gtest/gtest.h>

#include "Engine/Controls/CtlText.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// Drives a progress bar, a spinner and a ring through the frame system and checks their state,
// text and drawn pieces as numbers. MakeBar creates a bar with its starting value, sizes it and
// updates twice, so a test that uses it begins with a laid-out bar whose expected widths follow
// from the default width of 200. The tests then set a new value, let time pass with Step and read
// the outcome through CtlProgressGetState.
class CtlProgressTest : public UiCtlTest {
protected:
    uint32_t MakeBar(uint32_t styles, CtlProgressValue initial = {0, 0, 0, 0}, float width = 200) {
        const uint32_t bar = FrameCreate(m_parent, styles, 3, CtlProgressProc, &initial);
        FrameSetPosSize(bar, Coord2f{100, 100}, Coord2f{width, 17});
        Update();
        Update();
        return bar;
    }
    // The text array counts its terminator, so the last element is dropped; an empty array gives
    // an empty string instead of a length of -1.
    static std::u16string Text(uint32_t bar) {
        TArray<char16_t> text;
        CtlTextGetPlainText(FrameGetChild(bar, CTL_PROGRESS_CHILD_TEXT), &text);
        return std::u16string(text.begin(), text.Count() ? text.Count() - 1 : 0);
    }
};

TEST_F(CtlProgressTest, AMaximumOfZeroIsAnEmptyBarWithRatioZeroAndNoText) {
    const uint32_t bar = MakeBar(CTL_PROGRESS_STYLE_FRACTION, {5, 5, 0, 5});
    EXPECT_EQ(Text(bar), u"5 / 5");
    // 5 of 5 fills the whole 200 units, so the later drop to a width of 0 is a real change.
    EXPECT_FLOAT_EQ(CtlProgressGetState(bar).mainWidth, 200);
    CtlProgressSetValue(bar, 0, 0);
    Update();
    EXPECT_FALSE(CtlProgressHasValue(bar));
    EXPECT_FLOAT_EQ(CtlProgressGetRatio(bar), 0);
    EXPECT_FLOAT_EQ(CtlProgressGetState(bar).mainWidth, 0);
    EXPECT_EQ(Text(bar), u"");
    // The percentage style divides in integers.
    const uint32_t percent = MakeBar(CTL_PROGRESS_STYLE_PERCENT, {2, 3, 0, 3});
    // 2 * 100 / 3 is 66 in integers; rounding would show 67%.
    EXPECT_EQ(Text(percent), u"66%");
    EXPECT_ASSERTION(CtlProgressSetRatio(percent, 1.5f), "0.0f <= ratio && ratio <= 1.0f");
}

TEST_F(CtlProgressTest, TheFirstValueJumpsLaterOnesGlideAndAResizeRetargetsWithoutAJump) {
    const uint32_t bar = MakeBar(CTL_PROGRESS_STYLE_SMOOTH, {50, 100, 0, 100});
    // 50 of 100 on a bar 200 wide is 100 at once, with no glide up from 0.
    EXPECT_FLOAT_EQ(CtlProgressGetState(bar).mainWidth, 100);
    CtlProgressSetValue(bar, 100, 100);
    Step(0.1f);
    CtlProgressState s = CtlProgressGetState(bar);
    EXPECT_FLOAT_EQ(s.mainTarget, 200);
    EXPECT_GT(s.mainWidth, 100);
    // After 0.1 s the fill has left 100 but covered less than half of the way to 200, which tells
    // a glide from a jump.
    EXPECT_LT(s.mainWidth, 150);
    const float before = s.mainWidth;
    FrameSetPosSize(bar, Coord2f{100, 100}, Coord2f{400, 17});
    Update();
    // The value is still full, so the wider bar moves the target from 200 to 400 while the drawn
    // width carries on from where it was.
    s = CtlProgressGetState(bar);
    EXPECT_FLOAT_EQ(s.mainTarget, 400);
    EXPECT_LT(s.mainWidth - before, 20);  // still gliding, no jump
    // 400 steps of 0.05 s are 20 s, long enough for the glide to land on its target and not just
    // come near it.
    for (int i = 0; i < 400; ++i)
        Step(0.05f);
    EXPECT_FLOAT_EQ(CtlProgressGetState(bar).mainWidth, 400);
    EXPECT_FLOAT_EQ(CtlProgressGetDisplayRatio(bar), 1);
}

TEST_F(CtlProgressTest, AnOverfilledBarIsFullAndPulsesHarderNearItsCapacity) {
    CtlProgressColors colors;
    CtlProgressStyleInit(&colors);
    // With a black fill and a white pulse, the low byte of the mixed colour gives the strength of
    // the mix from 0 to 255.
    colors.mainFill = 0xFF000000;
    colors.pulse = 0xFFFFFFFF;
    auto pulseAt = [&](uint32_t value) {
        const uint32_t bar = MakeBar(CTL_PROGRESS_STYLE_OVERFILL, {value, 200, 0, 100});
        CtlProgressSetColors(bar, colors);
        Step(1.0f);  // half a pulse: the strongest mix
        const CtlProgressState s = CtlProgressGetState(bar);
        EXPECT_FLOAT_EQ(s.mainWidth, 200) << value;
        EXPECT_FLOAT_EQ(s.phase, 0.5f) << value;
        // The fill stops at the full width but the ratio does not: 120 against 100 gives 1.2.
        EXPECT_FLOAT_EQ(CtlProgressGetRatio(bar), value / 100.0f);
        // The same value again keeps the pulse going.
        CtlProgressSetValueLimited(bar, value, 200, 100);
        EXPECT_FLOAT_EQ(CtlProgressGetState(bar).phase, 0.5f);
        FrameDestroy(bar);
        return s.mainColor & 0xFF;
    };
    // 120 is 20 past the maximum of 100, with 100 of room up to the capacity of 200: 0.2 * 255 =
    // 51. For 190 the same sum gives about 229.
    const uint32_t low = pulseAt(120), high = pulseAt(190);
    EXPECT_EQ(low, 51u);  // 0.2 of the way
    EXPECT_GT(high, 200u);
    // Not overfilled: a change restarts the phase and the colour is its own.
    const uint32_t bar = MakeBar(CTL_PROGRESS_STYLE_OVERFILL, {150, 200, 0, 100});
    Step(0.6f);
    CtlProgressSetValue(bar, 40, 100);
    EXPECT_FLOAT_EQ(CtlProgressGetState(bar).phase, 0);
    EXPECT_EQ(CtlProgressGetState(bar).mainColor, 0xFFFFFFFFu);
}

TEST_F(CtlProgressTest, ThreeDividersSitAtTheQuartersAndTheEndMarkerFollowsTheFill) {
    const uint32_t bar = MakeBar(CTL_PROGRESS_STYLE_NO_END_AT_MAX, {30, 100, 0, 100});
    CtlProgressSetOption(bar, 3);
    Update();
    std::vector<float> centres;
    for (const CtlArtPiece& p : Pieces(bar))
        if (p.layer == 7)
            centres.push_back((p.rect.x0 + p.rect.x1) / 2);
    // Three dividers cut the 200 units into four parts of 50. The centres are not sorted here, so
    // the drawing order counts too.
    EXPECT_EQ(centres, (std::vector<float>{50, 100, 150}));
    ASSERT_EQ(CountLayer(bar, 4), 1u);
    CtlProgressSetValue(bar, 100, 100);
    Update();
    EXPECT_EQ(CountLayer(bar, 4), 0u);  // full: no end marker
}

TEST_F(CtlProgressTest, TheSpinnerSweepsTwiceThenRestsAndTheRingGlowsWhenFull) {
    const uint32_t spinner = FrameCreate(m_parent, 0, 4, CtlProgressSpinnerProc, nullptr);
    Step(1.0f);
    EXPECT_FLOAT_EQ(CtlProgressSpinnerGetPhase(spinner), 0.8f);
    Step(1.0f);
    Step(1.2f);  // 2.8 >= 2.5: restarts
    // The phase returns to exactly 0; what the last step went past the end is not carried over.
    EXPECT_FLOAT_EQ(CtlProgressSpinnerGetPhase(spinner), 0);

    const uint32_t ring = FrameCreate(m_parent, 0, 5, CtlProgressRingProc, nullptr);
    ICtlProgressRing* r = CtlProgressRingGet(ring);
    r->SetTarget(1);
    // 5 s in all, enough for the value to reach its target and for the glow to come up fully.
    for (int i = 0; i < 100; ++i)
        Step(0.05f);
    EXPECT_FLOAT_EQ(r->GetValue(), 1);
    EXPECT_FLOAT_EQ(r->GetGlow(), 1);
    r->SetArc(3.14159265f, 0.5f);
    EXPECT_NEAR(r->GetArc(), 0.5f, 1e-5f);
    EXPECT_NEAR(r->GetInnerArc(), 0.25f, 1e-5f);
    EXPECT_ASSERTION(r->SetValueNow(1.5f), "(value >= 0.0f) && (value <= 1.0f)");
}

}  // namespace
