// The game-load scene drawn through the OpenGL back end (Mesa's software
// rasteriser), read back and compared with a PNG golden at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes it again).
//
// A map's load at 480 x 320 once its data is in, with the generated
// interface art: the black page; at the top, the centred column of the
// map's name, the progress bar (full: its orange fill over the whole dark
// groove from edge to edge, a bright end at its right, its border a line
// along its edges) and its text; below it the loading art,
// 2:1 and centred (dark blue-grey stone), framed by its four gilt edge strips, which stand 12 outside the
// art. The page shows black to the art's left and right.

#include <string>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/Scenes/VaraLoad/ScnVaraLoad.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/UiRoot.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace {

class GlScnVaraLoadGolden : public GlUiGoldenTest {
protected:
    void SetUp() override {
        GlUiGoldenTest::SetUp();
        if (!m_started)
            return;
        UiReset();
        Ui::UiHooks hooks = {};
        hooks.setDirty = [](EPrefLocation, unsigned) {};
        hooks.createMessageBoxArt = [] {};
        hooks.viewRegister = [](View::IViewContextNotify*, bool) {};
        hooks.currentView = [] { return uint32_t{View::VIEW_VARA_LOAD}; };
        Ui::UiSetHooks(hooks);
        ScnVaraLoadHost load{};
        load.findMap = [](uint32_t mapId, ScnVaraLoadMap* map) {
            *map = ScnVaraLoadMap{mapId, 0, nullptr, u"Harbour", 0x01030C00, {0, 0}};
            return true;
        };
        load.loadFinished = [] { return true; };
        load.loadFraction = [] { return 1.0f; };
        ScnVaraLoadSetHost(load);
        GlUiGeneratedArt::Start();
        // The map's own loading art.
        CTexAssets::s_files[GrTestIdPath(MapGenUiPacked(0x01030C00))] =
            MapGenUiTexture({MapGenUiPacked(0x01030C00), 256, 128, MapGenUiLook::DIALOG}, 3);
    }
    void StopUi() override {
        ScnVaraLoadSetHost(ScnVaraLoadHost{});
        if (UiContextGet()->GetState() & Ui::CContext::FLAG_VARA_INITIALIZE)
            UiContextGet()->VaraShutdown();
        UiReset();
        GlUiGeneratedArt::Stop();
    }
};

TEST_F(GlScnVaraLoadGolden, TheMapsArtSitsFramedBelowItsNameAndProgress) {
    UiContextGet()->VaraInitialize();
    View::ViewChangedMsg view{View::VIEW_GAMEPLAY, View::VIEW_VARA_LOAD};
    FrameBroadcastMsg(View::VARA_MSG_VIEW_CHANGED, &view, nullptr);
    uint32_t mapId = 50;
    FrameBroadcastMsg(SCN_MSG_MAP_LOAD_STARTED, &mapId, nullptr);
    GlUiGeneratedArt::Settle();
    // The bar's fill has reached the whole load.
    for (int i = 0; i < 40; ++i)
        FrameUpdate(0.05f, 0, 0);
    const uint32_t bar = FrameGetChild(FrameGetChild(UiRootFrame(), UI_ROOT_CHILD_SCENE), SCN_VARA_LOAD_CHILD_PROGRESS);
    ASSERT_TRUE(bar);
    EXPECT_EQ(CtlProgressGetRatio(bar), 1.0f);
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-scn-vara-load"));
    // Rows from the top.
    EXPECT_LT(frame.At(10, 300)[0], 0x10) << "the black page left of the art";
    EXPECT_LT(frame.At(10, 300)[2], 0x10) << "black, not the clear";
    // The bar's fill, orange, from one end of the column's bar to the other:
    // its row is the first orange one from the top in the middle column.
    auto orange = [&](int x, int y) {
        const uint8_t* p = frame.At(x, y);
        return p[0] > 0x90 && p[1] > 0x40 && p[2] < 0x40;
    };
    int row = -1;
    for (int y = 0; y < 100 && row < 0; ++y)
        if (orange(240, y))
            row = y;
    ASSERT_GE(row, 0) << "no orange fill";
    // The bar takes the column's whole width (480): full to both ends, its
    // border only a line along its edges.
    EXPECT_TRUE(orange(2, row + 2));
    EXPECT_TRUE(orange(477, row + 2));
    EXPECT_TRUE(orange(240, row + 6));
}

}  // namespace
