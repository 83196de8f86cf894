// The game interface drawn through the OpenGL back end (Mesa's software
// rasteriser), read back through GrDeviceReadPixels and compared with a
// PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again).
//
// On a dark blue clear, with the interface started as the view starts it
// and the gameplay scene up: a titled game dialog, fully open, whose
// painted background (light grey, 204 in each channel: the white placeholder
// at the background's colour) overhangs the dialog past its lower left and
// whose title band runs on to the screen's right edge, with the close
// button a small tan quad in the band; over it, in the middle, the
// connection-lost message box in the tooltip look: a white background, a
// black border of four bars round a white inset and its one dark button.
// The clear shows at the screen's top, its left edge and its lower right.

#include <string>

#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/UiRoot.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace {

constexpr uint32_t WIDTH = GlUiGoldenTest::WIDTH, HEIGHT = GlUiGoldenTest::HEIGHT;
constexpr int TOLERANCE = GlUiGoldenTest::TOLERANCE;

void PageProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *static_cast<FrameMeasureRecord*>(in)->nativeSize = Coord2f{120, 80};
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

class GlUiRootGolden : public GlUiGoldenTest {
protected:
    void SetUp() override {
        GlUiGoldenTest::SetUp();
        if (!m_started)
            return;
        UiReset();
        Ui::UiHooks hooks = {};
        hooks.setDirty = [](EPrefLocation, unsigned) {};
        hooks.createMessageBoxArt = [] {};  // no archive for the art file
        hooks.viewRegister = [](View::IViewContextNotify*, bool) {};
        hooks.currentView = [] { return uint32_t{View::VIEW_GAMEPLAY}; };
        Ui::UiSetHooks(hooks);
    }
    void StopUi() override {
        if (UiContextGet()->GetState() & Ui::CContext::FLAG_VARA_INITIALIZE)
            UiContextGet()->VaraShutdown();
        UiReset();
    }
};

TEST_F(GlUiRootGolden, AnOpenTitledDialogAndTheConnectionBox) {
    m_strings.Set(0, 70, u"Bag");
    UiContextGet()->VaraInitialize();
    View::ViewChangedMsg view{View::VIEW_CHAR_SELECT, View::VIEW_GAMEPLAY};
    FrameBroadcastMsg(View::VARA_MSG_VIEW_CHANGED, &view, nullptr);
    const uint32_t scene = FrameGetChild(UiRootFrame(), UI_ROOT_CHILD_SCENE);
    ASSERT_NE(scene, 0u);
    TArray<char16_t> title;
    TextSetBufferStr(&title, 70);
    const uint32_t dialog = CtlDialogCreate(scene, CTL_DIALOG_STYLE_TITLE | CTL_DIALOG_STYLE_CLOSE, 3, 0, PageProc,
                                            nullptr);
    CtlDialogSetTitle(dialog, TextCoded(title.begin()));
    CtlDialogSetBackgroundBase(dialog, 1);
    CtlDialogSetBackgroundMask(dialog, 1);
    CtlDialogSetBackgroundMask2(dialog, 2);
    CtlDialogSetBackgroundWipe(dialog, 0);
    FrameSetPosSize(dialog, Coord2f{40, 60}, Coord2f{180, 200});
    FrameBroadcastMsg(0x1000000F, nullptr, nullptr);  // the connection is lost
    const uint32_t box = FrameGetChild(UiRootFrame(), UI_ROOT_CHILD_MESSAGE_BOX);
    ASSERT_NE(box, 0u);
    FrameSetPosSize(box, Coord2f{170, 80}, Coord2f{140, 80});
    for (int i = 0; i < 20; ++i) {
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    }
    CtlDialogState state{};
    ASSERT_TRUE(CtlDialogGetState(dialog, &state));
    ASSERT_EQ(state.fade, 1.0f);

    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-root"));
    // Rows from the top.
    EXPECT_EQ(frame.At(20, 200)[0], 0xCC) << "the dialog's painted background";
    EXPECT_EQ(frame.At(20, 200)[2], 0xCC);
    EXPECT_LT(frame.At(420, 250)[2], 0x60) << "the dark clear below the title band, right of the dialog";
    EXPECT_GT(frame.At(420, 250)[2], frame.At(420, 250)[0]) << "the clear is blue";
    EXPECT_LT(frame.At(170, 150)[0], 0x20) << "the message box's left border bar";
    EXPECT_EQ(frame.At(240, 140)[0], 0xFF) << "the white inset of the box";
}

}  // namespace
