// The common widgets' page (vl2-ui-dump --widgets) drawn through the
// OpenGL back end (Mesa's software rasteriser) with the generated interface
// art and the interface's material cache, read back and compared with a
// PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again).
//
// On a dark blue clear, along the top: a blue fill; the stone button plate
// scaled into its frame; the same plate cut to its top-left corner at one
// texel a unit. Below: the empty slot (clear: the blue shows), the slot of
// a definition without an icon (magenta) under its bevelled overlay, which
// reaches 5 past the slot; a green square framed by the gold slot
// highlight outside it; the three task icons (filled to a quarter, to
// about half, and the ticked complete icon). Then the entry highlight's
// bar, the standard border's light outline, and at the bottom the plate
// as a nine-slice with a faint steady glow at the right. Then each widget
// alone on its page, each page its own golden.

#include <cstdlib>
#include <string>

#include "tests/Support/TestRandom.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpWidgetsScene.h"

namespace {

class GlUiWidgetsGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        TestRandomStartup();  // the burst's glow phase
        GlUiArtGoldenTest::SetUp();
    }
    void StopArtUi() override {
        UiWidgetsSceneDestroy(&m_scene);
    }
    UiWidgetsScene m_scene;
};

TEST_F(GlUiWidgetsGolden, TheWidgetsPage) {
    m_scene = UiWidgetsSceneBuild(nullptr);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-widgets"));
    // Rows from the top.
    auto near = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) { return GlUiNear(frame, x, y, r, g, b); };
    EXPECT_TRUE(near(40, 36, 48, 112, 192)) << "the fill in its colour";
    EXPECT_TRUE(near(37, 103, 16, 32, 64)) << "the empty slot is clear";
    EXPECT_TRUE(near(107, 103, 255, 0, 255)) << "a definition without an icon is magenta";
    EXPECT_FALSE(near(77, 103, 16, 32, 64)) << "the overlay reaches 5 past the slot";
    EXPECT_TRUE(near(184, 76, 255, 208, 64)) << "the slot highlight's top edge, outside the square";
    EXPECT_TRUE(near(184, 73, 16, 32, 64)) << "and 4 thick";
    EXPECT_TRUE(near(344, 104, 242, 230, 179)) << "the complete task icon";
    EXPECT_FALSE(near(256, 104, 242, 230, 179)) << "not while it fills";
}

// Each widget on a page of its own (as vl2-ui-dump --widgets shows them):
// one golden a widget, and a point of the widget that the page without it
// leaves in the clear colour, so a page that lost its widget fails even
// when its golden is taken again.
TEST_F(GlUiWidgetsGolden, EachWidgetOnItsOwnPage) {
    struct Case {
        UiWidgetsPage which;
        int x, y;  // a pixel the widget covers
    };
    const Case cases[] = {
        {UiWidgetsPage::SimpleImage, 40, 36},         {UiWidgetsPage::ItemDefImage, 107, 103},
        {UiWidgetsPage::SlotHighlight, 184, 76},      {UiWidgetsPage::TaskRegionIcon, 344, 104},
        {UiWidgetsPage::EntryHighlighter, 120, 164},  {UiWidgetsPage::StandardBorder, 250, 170},
        {UiWidgetsPage::ScalableBorder, 120, 255},    {UiWidgetsPage::Attention, 391, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(UiWidgetsPageName(c.which));
        m_scene = UiWidgetsSceneBuild(nullptr, c.which);
        GlUiGeneratedArt::Settle();
        const TestImage frame = GlUiRenderFrame();
        EXPECT_TRUE(GlUiMatchesGolden(frame, (std::string("gl-ui-widget-") + UiWidgetsPageName(c.which)).c_str()));
        EXPECT_FALSE(GlUiNear(frame, c.x, c.y, 16, 32, 64)) << "the widget drawn at its place";
        for (const Case& other : cases) {
            if (other.which == c.which)
                continue;
            EXPECT_TRUE(GlUiNear(frame, other.x, other.y, 16, 32, 64))
                << "no " << UiWidgetsPageName(other.which) << " on this page";
        }
        UiWidgetsSceneDestroy(&m_scene);
    }
}

}  // namespace
