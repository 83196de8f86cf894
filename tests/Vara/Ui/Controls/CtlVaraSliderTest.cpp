// The game slider: the engine slider underneath with the game's metrics,
// track and thumb art, its shading springs and its tooltip.

#include <gtest/gtest.h>

#include "Engine/Controls/CtlSlider.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlVaraSlider.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// Tests the game slider as an engine slider with its own metrics, art and springs. MakeSlider
// creates it with the game's procedure, gives it a range of 0 to 10 through the engine's call and
// runs two updates, so layout and art exist before a test looks. After that mouse input sets
// spring targets at once, while their values follow with the time passed to FrameUpdate.
class CtlVaraSliderTest : public UiCtlTest {
protected:
    uint32_t MakeSlider(uint32_t styles, bool enabled, Coord2f size = {200, 20}) {
        const uint32_t slider = FrameCreate(m_parent, styles, 5, CtlVaraSliderProc, nullptr);
        // Disabling has to come before the first update: the test of the disabled look expects the
        // spring to stand at 1 already, without a glide.
        if (!enabled)
            FrameEnable(slider, false);
        FrameSetPosSize(slider, Coord2f{100, 100}, size);
        const CtlSliderRange range{0, 10};
        CtlSliderSetRange(slider, &range);
        Update();
        Update();
        return slider;
    }
    static CtlVaraSlider* Slider(uint32_t frame) { return static_cast<CtlVaraSlider*>(FrameGetInstance(frame)); }
};

TEST_F(CtlVaraSliderTest, AnEngineSliderUnderneathWithTheGamesMetricsAndArt) {
    const uint32_t slider = MakeSlider(0, true);
    EXPECT_TRUE(FrameHasClass(slider, CtlSliderProc));
    // Starts from zeros, so the 20s below can only come from the slider's answer.
    CtlSliderMetrics metrics{0, 0, 0};
    FrameSendMsg(slider, CTL_SLIDER_MSG_GET_METRICS, &metrics, nullptr);
    EXPECT_FLOAT_EQ(metrics.trackThickness, 20);
    EXPECT_FLOAT_EQ(metrics.thumbHeight, 20);
    EXPECT_FLOAT_EQ(metrics.thumbWidth, 20);
    CtlSliderSetValue(slider, 4);
    EXPECT_EQ(CtlSliderGetValue(slider), 4);
    Update();
    // The band runs 4 in from each end; the caps sit outside it.
    const CtlArtPiece* band = CtlArtFindPiece(slider, 4, CTL_VARA_SLIDER_TRACK_ART);
    ASSERT_TRUE(band);
    EXPECT_FLOAT_EQ(band->rect.x0, 4);
    // The slider is 200 wide, so the right end is 200 - 4 = 196.
    EXPECT_FLOAT_EQ(band->rect.x1, 196);
    EXPECT_FLOAT_EQ(band->rect.y1 - band->rect.y0, 16);
    size_t caps = 0;
    for (const CtlArtPiece& p : Pieces(slider))
        caps += p.files[0] == CTL_VARA_SLIDER_CAP_ART;
    EXPECT_EQ(caps, 2u);
    const CtlArtPiece* thumb = CtlArtFindPiece(slider, 5, CTL_VARA_SLIDER_THUMB_ART);
    ASSERT_TRUE(thumb);
    EXPECT_FLOAT_EQ(thumb->rect.x1 - thumb->rect.x0, 16);
    EXPECT_EQ(thumb->kind, 3u);
}

TEST_F(CtlVaraSliderTest, ADisabledSliderLooksDisabledAtOnceThenGlides) {
    const uint32_t slider = MakeSlider(0, false);
    EXPECT_FLOAT_EQ(Slider(slider)->Disabled().value, 1);
    FrameEnable(slider, true);
    // One step of 0.05 must leave the spring part of the way; the 40 further steps add 2 seconds,
    // enough to settle at 0.
    FrameUpdate(0.05f, 0, 0);
    const float mid = Slider(slider)->Disabled().value;
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, 1);
    for (int i = 0; i < 40; ++i)
        FrameUpdate(0.05f, 0, 0);
    EXPECT_FLOAT_EQ(Slider(slider)->Disabled().value, 0);
}

TEST_F(CtlVaraSliderTest, ADragPressesTheThumbAndATooltipNeedsItsText) {
    const uint32_t slider = MakeSlider(0, true);
    MoveTo(110, 110);
    Update();
    EXPECT_FALSE(FrameGetChild(slider, 0));
    Down(0, 110, 110);
    // Checks the target and not the value, since no update runs between the button and the check.
    EXPECT_FLOAT_EQ(Slider(slider)->Press().target, 1);
    Up(0, 110, 110);
    EXPECT_FLOAT_EQ(Slider(slider)->Press().target, 0);
    // Leaves the slider so that the next move enters it again, now with a text set.
    MoveTo(500, 500);
    m_strings.Set(0, 61, u"Volume");
    TArray<char16_t> text;
    TextSetBufferStr(&text, 61);
    CtlVaraSliderSetTooltip(slider, text.begin());
    MoveTo(110, 110);
    Update();
    EXPECT_TRUE(FrameGetChild(slider, 0));
}

TEST_F(CtlVaraSliderTest, TheVerticalTrackUsesTheCentreColumnAndStyle0x100IsRefused) {
    const uint32_t slider = MakeSlider(CTL_SLIDER_STYLE_VERTICAL, true, Coord2f{20, 200});
    const CtlArtPiece* band = CtlArtFindPiece(slider, 4, CTL_VARA_SLIDER_TRACK_VERTICAL_ART);
    ASSERT_TRUE(band);
    // Vertically the band keeps 16 from each end instead of 4: on a length of 200 it runs from 16
    // to 184.
    EXPECT_FLOAT_EQ(band->rect.y0, 16);
    EXPECT_FLOAT_EQ(band->rect.y1, 184);
    EXPECT_ASSERTION(FrameCreate(m_parent, FRAME_STYLE_INSTANCE_PRESET, 6, CtlVaraSliderProc, nullptr), "0");
}

}  // namespace
