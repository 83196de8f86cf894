// The rows page of the common widgets (vl2-ui-dump --widgets) drawn
// through the OpenGL back end (Mesa's software rasteriser) with the
// generated interface art, read back and compared with PNG goldens at
// 2/255 a channel (VL_UPDATE_GOLDENS=1 writes them again).
//
// On a dark blue clear, along the top: three tabs (Roster selected, at the
// left edge, so only the underline to its right shows); below them a paged
// row of three pictures between its two arrows on a framed backdrop;
// below that karma and gems beside their icons, laurels with the icon
// above the amount, a currency in its own colour and, right of it, a
// currency the content lacks: its amount alone. In the second golden the
// second tab is selected (underlines on both sides) and the row has moved
// on by two: the last three pictures show.

#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpWidgetsRowsScene.h"

namespace {

class GlUiWidgetsRowsGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        s_nowMs = 1000;
        FrameSetTweenClock([] { return s_nowMs; });
        for (size_t i = 0; i < UI_WIDGETS_ROWS_TEXT_COUNT; ++i)
            m_strings.Set(0, UI_WIDGETS_ROWS_TEXTS[i].id, UI_WIDGETS_ROWS_TEXTS[i].text);
        UiWidgetsRowsSceneBuild(&m_scene, nullptr, nullptr);
    }
    void StopArtUi() override {
        UiWidgetsRowsSceneDestroy(&m_scene);
        FrameSetTweenClock(nullptr);
    }
    static void Later(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
            s_nowMs += 50;
            FrameUpdate(0.05f, 0, 0);
        }
    }
    static inline uint32_t s_nowMs = 0;
    UiWidgetsRowsScene m_scene;
};

TEST_F(GlUiWidgetsRowsGolden, TabsAPagedRowAndTypedMeters) {
    if (!m_started)
        GTEST_SKIP() << "no GL";
    GlUiGeneratedArt::Settle();
    Later(0.5f);
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-widgets-rows"));
    // The window's right column, where the last picture will slide in.
    const Rect2f third = FrameGetScreenRect(FrameGetChild(m_scene.list->View()->m_frameId, UI_WIDGETS_ROWS_ITEM_FIRST + 2));
    const int x = static_cast<int>((third.x0 + third.x1) / 2), y = static_cast<int>(320 - (third.y0 + third.y1) / 2);

    m_scene.tabs->Select(1);
    m_scene.list->ScrollBy(2);
    Later(1.0f);
    const TestImage paged = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(paged, "gl-ui-widgets-rows-paged"));
    // The last picture (the gold coin) has slid into the window's right
    // column, where the third picture stood.
    const Rect2f last = FrameGetScreenRect(FrameGetChild(m_scene.list->View()->m_frameId, UI_WIDGETS_ROWS_ITEM_FIRST + 4));
    EXPECT_NEAR((last.x0 + last.x1) / 2, (third.x0 + third.x1) / 2, 0.5f);
    EXPECT_FALSE(GlUiNear(paged, x, y, frame.At(x, y)[0], frame.At(x, y)[1], frame.At(x, y)[2]))
        << "another picture there";
}

// Each widget of the page on a page of its own (as vl2-ui-dump --widgets
// shows them), each against its own golden; a pixel of each widget is
// drawn on its page and clear on the others'.
TEST_F(GlUiWidgetsRowsGolden, EachWidgetOnItsOwnPage) {
    if (!m_started)
        GTEST_SKIP() << "no GL";
    struct Case {
        UiWidgetsRowsPage which;
        const char* golden;
        int x, y;  // a pixel the widget covers
    };
    const Case cases[] = {
        {UiWidgetsRowsPage::Tabs, "gl-ui-widget-tabs", 150, 20},
        {UiWidgetsRowsPage::HorizontalList, "gl-ui-widget-horizontal-list", 295, 120},
        {UiWidgetsRowsPage::Meters, "gl-ui-widget-meters", 92, 203},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        UiWidgetsRowsSceneDestroy(&m_scene);
        UiWidgetsRowsSceneBuild(&m_scene, nullptr, nullptr, c.which);
        GlUiGeneratedArt::Settle();
        Later(0.5f);
        const TestImage frame = GlUiRenderFrame();
        EXPECT_TRUE(GlUiMatchesGolden(frame, c.golden));
        for (const Case& other : cases)
            EXPECT_EQ(GlUiNear(frame, other.x, other.y, 16, 32, 64), other.which != c.which) << other.golden;
    }
}

}  // namespace
