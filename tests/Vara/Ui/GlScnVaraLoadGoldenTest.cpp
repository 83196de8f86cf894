// The game-load scene drawn through the OpenGL back end (Mesa's software
// rasteriser), read back and compared with a PNG golden at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes it again).
//
// A map's load at 480 x 320 once its data is in: the black page; at the
// top, the centred column of the map's name, the progress bar and its
// text; below it the loading art, 2:1 and centred, drawn with the white
// placeholder material, framed by its four edge strips, which stand 12
// outside the art. The page shows black to the art's left and right.

#include <string>

#include "Engine/Frame/FrameContent.h"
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
        load.loadFraction = [] { return 0.5f; };
        ScnVaraLoadSetHost(load);
    }
    void StopUi() override {
        ScnVaraLoadSetHost(ScnVaraLoadHost{});
        if (UiContextGet()->GetState() & Ui::CContext::FLAG_VARA_INITIALIZE)
            UiContextGet()->VaraShutdown();
        UiReset();
    }
};

TEST_F(GlScnVaraLoadGolden, TheMapsArtSitsFramedBelowItsNameAndProgress) {
    UiContextGet()->VaraInitialize();
    View::ViewChangedMsg view{View::VIEW_GAMEPLAY, View::VIEW_VARA_LOAD};
    FrameBroadcastMsg(View::VARA_MSG_VIEW_CHANGED, &view, nullptr);
    uint32_t mapId = 50;
    FrameBroadcastMsg(SCN_MSG_MAP_LOAD_STARTED, &mapId, nullptr);
    for (int i = 0; i < 20; ++i) {
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    }
    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t clear = 0xFF102040;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clear);
    FrameRender();
    const TestImage frame = FrameGlReadBack(GlUiGoldenTest::WIDTH, GlUiGoldenTest::HEIGHT);
    const std::string golden = std::string(VL_SOURCE_DIR) + "/tests/Vara/Ui/Golden/gl-scn-vara-load.png";
    EXPECT_TRUE(TestMatchesGolden(frame, golden, GlUiGoldenTest::TOLERANCE, 0.0, "/tmp/vl-gl-scn-vara-load-seen.png"));
    // Rows from the top.
    EXPECT_LT(frame.At(10, 300)[0], 0x10) << "the black page left of the art";
    EXPECT_LT(frame.At(10, 300)[2], 0x10) << "black, not the clear";
    EXPECT_GT(frame.At(240, 290)[0], 0xF0) << "the art's placeholder";
}

}  // namespace
