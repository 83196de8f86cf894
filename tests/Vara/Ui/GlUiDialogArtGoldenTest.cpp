// A game dialog's background drawn through the OpenGL back end (Mesa's
// software rasteriser) over the generated interface art, read back and
// compared with a PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes
// it again).
//
// On a light grey clear, an untitled dialog fully open at (60,60)-(360,260)
// with both edge masks: its dark blue-grey stone ground covers the page
// and overhangs it by 30 units to the left and 24 above; along the bottom
// edge the first mask (a band 128 units high centred on the edge) fades it
// out within 16 units of the edge, along the right edge the second mask
// does the same across the edge; beyond them the clear shows. The masks
// are laid as bands on their edges, not stretched over the whole
// background: the ground is as dark in the middle of the page as at its
// top.

#include <string>
#include <utility>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Dialogs/DlgSamplePage.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/UiRoot.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace {

void DialogArtPageProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{120, 80};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

class GlUiDialogArtGolden : public GlUiGoldenTest {
protected:
    void SetUp() override {
        GlUiGoldenTest::SetUp();
        if (!m_started)
            return;
        GlUiGeneratedArt::Start();
        UiReset();
        Ui::UiHooks hooks = {};
        hooks.setDirty = [](EPrefLocation, unsigned) {};
        hooks.createMessageBoxArt = [] {};
        hooks.viewRegister = [](View::IViewContextNotify*, bool) {};
        hooks.currentView = [] { return uint32_t{View::VIEW_GAMEPLAY}; };
        Ui::UiSetHooks(hooks);
    }
    void StopUi() override {
        if (UiContextGet()->GetState() & Ui::CContext::FLAG_VARA_INITIALIZE)
            UiContextGet()->VaraShutdown();
        UiReset();
        GlUiGeneratedArt::Stop();
    }
};

TEST_F(GlUiDialogArtGolden, TheEdgeMasksFadeTheBackgroundAlongTheBottomAndRightEdgesOnly) {
    UiContextGet()->VaraInitialize();
    View::ViewChangedMsg view{View::VIEW_CHAR_SELECT, View::VIEW_GAMEPLAY};
    FrameBroadcastMsg(View::VARA_MSG_VIEW_CHANGED, &view, nullptr);
    const uint32_t scene = FrameGetChild(UiRootFrame(), UI_ROOT_CHILD_SCENE);
    ASSERT_NE(scene, 0u);
    const uint32_t dialog = CtlDialogCreate(scene, 0, 3, 0, DialogArtPageProc, nullptr);
    CtlDialogSetBackgroundBase(dialog, 1);
    CtlDialogSetBackgroundMask(dialog, 1);
    CtlDialogSetBackgroundMask2(dialog, 2);
    CtlDialogSetBackgroundWipe(dialog, 0);
    CtlDialogSetBorder(dialog, 0);
    FrameSetPosSize(dialog, Coord2f{60, 60}, Coord2f{300, 200});
    GlUiGeneratedArt::Settle();
    for (int i = 0; i < 20; ++i)
        FrameUpdate(0.05f, 0, 0);
    CtlDialogState state{};
    ASSERT_TRUE(CtlDialogGetState(dialog, &state));
    ASSERT_EQ(state.fade, 1.0f);
    EXPECT_EQ(MaterialCacheGet()->FailedFileCount(), 0u);

    GrDeviceSetRenderTarget(nullptr, true);
    const uint32_t clear = 0xFFE0E0E0;
    GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clear);
    FrameRender();
    const TestImage frame = FrameGlReadBack(GlUiGoldenTest::WIDTH, GlUiGoldenTest::HEIGHT);
    const std::string golden = std::string(VL_SOURCE_DIR) + "/tests/Vara/Ui/Golden/gl-ui-dialog-art.png";
    EXPECT_TRUE(TestMatchesGolden(frame, golden, GlUiGoldenTest::TOLERANCE, 0.0, "/tmp/vl-gl-ui-dialog-art-seen.png"));

    // The red channel at a point of the frame (x right, y up).
    const auto red = [&](int x, int y) { return static_cast<int>(frame.At(x, static_cast<int>(GlUiGoldenTest::HEIGHT) - 1 - y)[0]); };
    const int top = red(200, 250), middle = red(200, 160), clearRed = 0xE0;
    EXPECT_LT(top, 0x50) << "the ground is dark near the top";
    EXPECT_NEAR(middle, top, 12) << "and as dark in the middle of the page";
    EXPECT_NEAR(red(200, 140), top, 12) << "above the bottom band";
    const int bottomEdge = red(200, 60), rightEdge = red(360, 160);
    EXPECT_GT(bottomEdge, top + 40) << "half faded on the bottom edge";
    EXPECT_LT(bottomEdge, clearRed - 40);
    EXPECT_GT(rightEdge, top + 40) << "half faded on the right edge";
    EXPECT_LT(rightEdge, clearRed - 40);
    EXPECT_NEAR(red(200, 8), clearRed, 24) << "nearly faded out at the band's foot";
    EXPECT_NEAR(red(415, 160), clearRed, 24) << "and at its right";
    EXPECT_LT(red(40, 160), 0x50) << "the ground overhangs the page on the left";
    EXPECT_NEAR(red(200, 300), clearRed, 2) << "the clear above the overhang";
}

// The loot window opens over the chat log: its page asks for the loot
// window's ground (base type 22), which hides what lies under it. The
// middle of its page reads the same over a black and over a white clear.
TEST_F(GlUiDialogArtGolden, TheLootWindowsGroundHidesWhatLiesUnderIt) {
    UiContextGet()->VaraInitialize();
    View::ViewChangedMsg view{View::VIEW_CHAR_SELECT, View::VIEW_GAMEPLAY};
    FrameBroadcastMsg(View::VARA_MSG_VIEW_CHANGED, &view, nullptr);
    const uint32_t scene = FrameGetChild(UiRootFrame(), UI_ROOT_CHILD_SCENE);
    ASSERT_NE(scene, 0u);
    const uint32_t dialog = CtlDialogCreate(scene, 0, 3, 0, DlgSampleLootProc, nullptr);
    FrameSetPosSize(dialog, Coord2f{60, 40}, Coord2f{360, 240});
    GlUiGeneratedArt::Settle();
    for (int i = 0; i < 20; ++i)
        FrameUpdate(0.05f, 0, 0);
    CtlDialogState state{};
    ASSERT_TRUE(CtlDialogGetState(dialog, &state));
    ASSERT_EQ(state.fade, 1.0f);
    ASSERT_NE(CtlArtFindPiece(dialog, 0, CtlDialogBackgroundBaseFile(DLG_SAMPLE_LOOT_BACKGROUND_BASE)), nullptr);
    EXPECT_EQ(MaterialCacheGet()->FailedFileCount(), 0u);
    const auto render = [](uint32_t clear) {
        GrDeviceSetRenderTarget(nullptr, true);
        GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clear);
        FrameRender();
        return FrameGlReadBack(GlUiGoldenTest::WIDTH, GlUiGoldenTest::HEIGHT);
    };
    const TestImage black = render(0xFF000000), white = render(0xFFFFFFFF);
    for (const auto& at : {std::pair{120, 200}, std::pair{240, 160}, std::pair{300, 120}})
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(black.At(at.first, at.second)[c], white.At(at.first, at.second)[c], 2)
                << "channel " << c << " at " << at.first << ", " << at.second;
}

}  // namespace
