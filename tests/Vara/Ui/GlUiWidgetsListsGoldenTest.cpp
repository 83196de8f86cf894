// The lists page of the common widgets (vl2-ui-dump --widgets) drawn
// through the OpenGL back end (Mesa's software rasteriser) with the
// generated interface art, read back and compared with PNG goldens at
// 2/255 a channel (VL_UPDATE_GOLDENS=1 writes them again).
//
// On a dark blue clear: at the top left three places (Bank, Materials,
// Wardrobe), the list dimmed but for the selected Bank, the attention
// arrow right of it pointing at it; under the list three notices of the
// queue's five; at the right the open grid picker, opening upwards from
// its widget low on the page: its title and five pictures (four and one),
// the third dimmed as the one selected. In the second golden Materials is
// selected: the hole and the arrow have moved down to it.

#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInt.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpWidgetsListsScene.h"

namespace {

class GlUiWidgetsListsGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        s_nowMs = 1000;
        FrameSetTweenClock([] { return s_nowMs; });
        for (size_t i = 0; i < UI_WIDGETS_LISTS_TEXT_COUNT; ++i)
            m_strings.Set(0, UI_WIDGETS_LISTS_TEXTS[i].id, UI_WIDGETS_LISTS_TEXTS[i].text);
        UiWidgetsListsSceneBuild(&m_scene, nullptr, nullptr, nullptr);
    }
    void StopArtUi() override {
        UiWidgetsListsSceneDestroy(&m_scene);
        FrameSetTweenClock(nullptr);
    }
    void Later(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
            s_nowMs += 50;
            FrameUpdate(0.05f, 0, 0);
            UiWidgetsListsSceneStep(&m_scene, 0.05f);
        }
    }
    static inline uint32_t s_nowMs = 0;
    UiWidgetsListsScene m_scene;
};

TEST_F(GlUiWidgetsListsGolden, APlaceUnderTheSpotlightAnOpenGridAndQueuedNotices) {
    if (!m_started)
        GTEST_SKIP() << "no GL";
    GlUiGeneratedArt::Settle();
    for (int i = 0; i < 5; ++i)
        UiWidgetsListsSceneAddNotice(&m_scene);
    Later(1.5f);
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-widgets-lists"));
    // Inside the hole the list is as bright as without the dimmer; beside
    // it, under the dimmer, darker.
    const Rect2f bank = FrameGetScreenRect(m_scene.list->GetButton(UI_WIDGETS_LISTS_PLACE_FIRST)->m_frameId);
    const Rect2f materials =
        FrameGetScreenRect(m_scene.list->GetButton(UI_WIDGETS_LISTS_PLACE_FIRST + 1)->m_frameId);
    const int x = static_cast<int>(bank.x0 + 3);
    const int bankY = static_cast<int>(320 - (bank.y0 + bank.y1) / 2);
    const int materialsY = static_cast<int>(320 - (materials.y0 + materials.y1) / 2);

    m_scene.list->SetSelected(UI_WIDGETS_LISTS_PLACE_FIRST + 1);
    UiWidgetsListsSceneSpotSelected(&m_scene);
    Later(1.0f);
    const TestImage moved = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(moved, "gl-ui-widgets-lists-moved"));
    // The entry that was lit is dimmed now, and the one that was dimmed lit.
    EXPECT_LT(moved.At(x, bankY)[0] + moved.At(x, bankY)[1] + moved.At(x, bankY)[2],
              frame.At(x, bankY)[0] + frame.At(x, bankY)[1] + frame.At(x, bankY)[2]);
    EXPECT_GT(moved.At(x, materialsY)[0] + moved.At(x, materialsY)[1] + moved.At(x, materialsY)[2],
              frame.At(x, materialsY)[0] + frame.At(x, materialsY)[1] + frame.At(x, materialsY)[2]);
}

// Each widget of the page on a page of its own (as vl2-ui-dump --widgets
// shows them: the list with the spotlight and the arrow on it), each
// against its own golden; a pixel of each widget is drawn on its page and
// clear on the others'.
TEST_F(GlUiWidgetsListsGolden, EachWidgetOnItsOwnPage) {
    if (!m_started)
        GTEST_SKIP() << "no GL";
    struct Case {
        UiWidgetsListsPage which;
        const char* golden;
        int x, y;  // a pixel the widget covers
    };
    const Case cases[] = {
        {UiWidgetsListsPage::List, "gl-ui-widget-selectable-list", 30, 60},
        {UiWidgetsListsPage::Grid, "gl-ui-widget-grid-select", 276, 208},
        {UiWidgetsListsPage::Queue, "gl-ui-widget-frame-queue", 109, 284},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        UiWidgetsListsSceneDestroy(&m_scene);
        UiWidgetsListsSceneBuild(&m_scene, nullptr, nullptr, nullptr, c.which);
        GlUiGeneratedArt::Settle();
        if (m_scene.queue)
            for (int i = 0; i < 5; ++i)
                UiWidgetsListsSceneAddNotice(&m_scene);
        Later(1.5f);
        const TestImage frame = GlUiRenderFrame();
        EXPECT_TRUE(GlUiMatchesGolden(frame, c.golden));
        for (const Case& other : cases)
            EXPECT_EQ(GlUiNear(frame, other.x, other.y, 16, 32, 64), other.which != c.which) << other.golden;
    }
}

}  // namespace
