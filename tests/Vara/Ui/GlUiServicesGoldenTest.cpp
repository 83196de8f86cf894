// The page of the shared panel helpers (vl2-ui-dump --services) drawn
// through the OpenGL back end (Mesa's software rasteriser) with the
// generated interface art and the interface's material cache, read back
// and compared with a PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1
// writes it again).
//
// On a dark blue clear, from the top left: the framed backdrop (its two
// dark stone layers, one pinned at each corner);
// the button plate as a nine-slice, its rim kept at the corners and its
// middle stretched; a blue-grey panel with the white border line laid 10
// inside its edges; below, the framed well (a grey frame round a near-black
// inset with a black line on the inset's edges); the dialog's ground wiped
// in at 0 (nothing), half and all of its way; at the bottom the grid of
// seven coloured cells, four then three centred, and the row of three
// children, the red one held at 20 high.

#include <cstdlib>
#include <string>

#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpServicesScene.h"

namespace {

class GlUiServicesGolden : public GlUiArtGoldenTest {
protected:
    void StopArtUi() override {
        UiServicesSceneDestroy(&m_scene);
    }
    UiServicesScene m_scene;
};

TEST_F(GlUiServicesGolden, TheHelpersPage) {
    m_scene = UiServicesSceneBuild();
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-services"));
    // Rows from the top.
    auto near = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) { return GlUiNear(frame, x, y, r, g, b); };
    EXPECT_TRUE(near(80, 60, 33, 38, 52)) << "the backdrop's stone";
    EXPECT_TRUE(near(330, 60, 255, 255, 255)) << "the border's line 10 inside the panel's left edge";
    EXPECT_TRUE(near(395, 30, 255, 255, 255)) << "and along its top";
    EXPECT_TRUE(near(200, 150, 16, 32, 64)) << "the wipe at 0 shows nothing";
    EXPECT_TRUE(near(260, 150, 39, 44, 58)) << "the wipe at half: the lower left revealed";
    EXPECT_TRUE(near(290, 130, 16, 32, 64)) << "its upper right still hidden";
    EXPECT_TRUE(near(350, 150, 35, 40, 52)) << "the wipe at 1: all of it";
    EXPECT_TRUE(near(28, 248, 224, 160, 48)) << "the grid's first cell";
    EXPECT_TRUE(near(52, 275, 176, 176, 176)) << "the centred last row's first cell";
    EXPECT_FALSE(near(36, 275, 176, 176, 176)) << "which starts 46 units in";
    EXPECT_TRUE(near(325, 262, 192, 80, 80)) << "the row's child held at 20 high";
    EXPECT_FALSE(near(325, 258, 192, 80, 80)) << "not its measured 50";
}

}  // namespace
