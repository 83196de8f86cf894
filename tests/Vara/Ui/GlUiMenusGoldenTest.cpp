// The menus' page (vl2-ui-dump --menus) drawn through the OpenGL back end
// (Mesa's software rasteriser) with the generated interface art and the
// interface's material cache, read back and compared with a PNG golden at
// 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again).
//
// Along the top: the entry list (its middle entry grey), the user menu on
// a stranger, the commander's menu and under it the pet's (greyed); below
// them the crafting menu, the icon meters and the badge; along the bottom
// three tabs: the selected one on its span with its edge strips, an
// unselected and a disabled one.

#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpMenusScene.h"

namespace {

class GlUiMenusGolden : public GlUiArtGoldenTest {
protected:
    void StopArtUi() override { UiMenusSceneDestroy(&m_scene); }
    UiMenusScene m_scene;
};

TEST_F(GlUiMenusGolden, TheMenusPage) {
    m_scene = UiMenusSceneBuild(nullptr);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-menus"));
    // The list's fill inside its border, in the menus' dark grey.
    const Rect2f list = FrameGetScreenRect(m_scene.list);
    const Coord2f px = FrameGetPixelsPerUnit();
    const int x = static_cast<int>((list.x0 + 30) * px.x);
    const int y = static_cast<int>((320 - list.y1 + 22) * px.y);  // between the first two entries
    EXPECT_TRUE(GlUiNear(frame, x, y, 0x20, 0x20, 0x20)) << x << ", " << y;
}

}  // namespace
