// The slider: paging toward a press, dragging, keys and measuring.

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlSlider.h"
#include "Engine/Frame/FrameContent.h"
#include "tests/Engine/Controls/CtlTestSupport.h"

namespace {

class CtlSliderTest : public CtlTest {
protected:
    void SetUp() override {
        CtlTest::SetUp();
        CtlSliderRange range{0, 10};
        // 200 wide: the 8-wide thumb travels 192 units.
        m_slider = FrameCreate(m_parent, 0, 0, CtlSliderProc, &range);
        FrameSetPosSize(m_slider, Coord2f{100, 100}, Coord2f{200, 16});
        CtlSliderSetValue(m_slider, 5);
        Update();
    }
    std::vector<uint32_t> Values(uint32_t id) {
        std::vector<uint32_t> values;
        for (const CtlTestNotice& n : CtlTestNoticesOf(id))
            values.push_back(n.value);
        return values;
    }
    uint32_t m_slider = 0;
};

TEST_F(CtlSliderTest, APressOnTheTrackStepsAtOnceThenEveryTenthAfterAQuarterSecond) {
    MoveTo(290, 108);
    Down(0, 290, 108);
    EXPECT_EQ(Values(CTL_SLIDER_NOTIFY_PRESSED).size(), 1u);
    EXPECT_EQ(Values(CTL_SLIDER_NOTIFY_CHANGED), (std::vector<uint32_t>{6}));
    FrameUpdate(0.2f, 0, 0);
    EXPECT_EQ(CtlSliderGetValue(m_slider), 6);
    FrameUpdate(0.05f, 0, 0);
    EXPECT_EQ(CtlSliderGetValue(m_slider), 7);
    for (int i = 0; i < 10; ++i)
        FrameUpdate(0.1f, 0, 0);
    EXPECT_EQ(Values(CTL_SLIDER_NOTIFY_CHANGED), (std::vector<uint32_t>{6, 7, 8, 9, 10}));
    Up(0, 290, 108);
    EXPECT_EQ(Values(CTL_SLIDER_NOTIFY_RELEASED), (std::vector<uint32_t>{10}));
}

TEST_F(CtlSliderTest, DraggingTheThumbToThirtySevenPercentReleasesAtFour) {
    // The thumb of value 5 spans 96 .. 104; its centre is 100.
    MoveTo(200, 108);
    Down(0, 200, 108);
    EXPECT_TRUE(Values(CTL_SLIDER_NOTIFY_CHANGED).empty());
    const float x = 100 + 4 + 0.37f * 192;
    MoveTo(x, 108);
    Up(0, x, 108);
    EXPECT_EQ(Values(CTL_SLIDER_NOTIFY_RELEASED), (std::vector<uint32_t>{4}));
    EXPECT_EQ(CtlSliderGetValue(m_slider), 4);
}

TEST_F(CtlSliderTest, ArrowKeysStepByOneAndValuesOutsideTheRangeAreRefused) {
    FrameSetFocus(m_slider);
    Press(30);  // Right
    Press(30);
    Press(31);  // Up
    EXPECT_EQ(Values(CTL_SLIDER_NOTIFY_CHANGED), (std::vector<uint32_t>{6, 7, 6}));
    EXPECT_ASSERTION(CtlSliderSetValue(m_slider, 11), "MathInRangeFirstLast(value, m_range.min, m_range.max)");
    EXPECT_EQ(FrameMeasure(m_slider, Coord2f{0, 0}).x, 80);  // (max - min) x height / 2
    EXPECT_EQ(FrameMeasure(m_slider, Coord2f{0, 0}).y, 16);
    Update();
    GrModel* const* models = nullptr;
    EXPECT_EQ(FrameGetContentModels(m_slider, 4, &models), 1u);  // the track
    EXPECT_EQ(FrameGetContentModels(m_slider, 5, &models), 1u);  // the thumb
}

TEST_F(CtlSliderTest, AVerticalSliderRunsUpwardAndMeasuresAlongItsHeight) {
    CtlSliderRange range{0, 4};
    const uint32_t slider = FrameCreate(m_parent, CTL_SLIDER_STYLE_VERTICAL, 1, CtlSliderProc, &range);
    FrameSetPosSize(slider, Coord2f{500, 100}, Coord2f{8, 200});  // the 16-high thumb travels 184
    Update();
    EXPECT_EQ(FrameMeasure(slider, Coord2f{0, 0}).x, 8);   // max(track 4, thumb width 8)
    EXPECT_EQ(FrameMeasure(slider, Coord2f{0, 0}).y, 16);  // (max - min) x width / 2
    // Value 0: the thumb at the bottom, 0 .. 16. Drag it three quarters up.
    MoveTo(504, 108);
    Down(0, 504, 108);
    const float y = 108 + 0.75f * 184;
    MoveTo(504, y);
    Up(0, 504, y);
    EXPECT_EQ(CtlSliderGetValue(slider), 3);
    EXPECT_EQ(Values(CTL_SLIDER_NOTIFY_RELEASED).back(), 3u);
}

// The thumb is drawn centred across the track: a press there grabs it on
// a slider wider than its thumb too (it paged before), and the thumb's
// rect says where that is.
TEST_F(CtlSliderTest, APressWhereTheThumbIsDrawnGrabsItOnASliderWiderThanTheThumb) {
    const auto corners = [](const Rect2f& r) {
        return std::to_string(r.x0) + " " + std::to_string(r.y0) + " " + std::to_string(r.x1) + " " + std::to_string(r.y1);
    };
    EXPECT_EQ(corners(CtlSliderGetThumbRect(m_slider)), corners(Rect2f{96, 0, 104, 16}));
    CtlSliderRange range{0, 4};
    const uint32_t slider = FrameCreate(m_parent, CTL_SLIDER_STYLE_VERTICAL, 1, CtlSliderProc, &range);
    FrameSetPosSize(slider, Coord2f{500, 100}, Coord2f{30, 200});
    Update();
    EXPECT_EQ(corners(CtlSliderGetThumbRect(slider)), corners(Rect2f{11, 0, 19, 16}));
    MoveTo(515, 108);
    Down(0, 515, 108);
    EXPECT_TRUE(Values(CTL_SLIDER_NOTIFY_CHANGED).empty()) << "no paging step";
    const float y = 108 + 0.75f * 184;
    MoveTo(515, y);
    FrameUpdate(0.6f, 0, 0);
    Up(0, 515, y);
    EXPECT_EQ(Values(CTL_SLIDER_NOTIFY_RELEASED).back(), 3u);
    EXPECT_EQ(corners(CtlSliderGetThumbRect(m_parent)), corners(Rect2f{0, 0, 0, 0})) << "no slider";
}

}  // namespace
