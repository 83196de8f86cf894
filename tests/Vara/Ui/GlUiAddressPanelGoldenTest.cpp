// The web view's address panel drawn through the OpenGL back end with the
// generated interface art, read back and compared with a PNG golden at
// 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again).
//
// On the dark blue clear, along one row: the framed edit box, 400 wide,
// holding the typed "news.vorlane.test/patch", and right beside it the
// "GO" button at its own width, its top level with the box's.

#include <algorithm>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Ui/Widgets/WebView/WbAddressPanel.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace {

class GlUiAddressPanelGolden : public GlUiArtGoldenTest {
protected:
    void StopArtUi() override { FrameDestroyIfValid(m_panel); }
    uint32_t m_panel = 0;
};

TEST_F(GlUiAddressPanelGolden, TheBoxWithItsAddressAndTheGoButtonOnOneRow) {
    m_panel = FrameCreate(FrameGetRootId(), 0x30, 3, WbAddressPanelProc, nullptr);
    FrameSetPosSize(m_panel, Coord2f{8, 200}, Coord2f{470, 40});
    const uint32_t box = FrameGetChild(m_panel, WB_ADDRESS_PANEL_CHILD_EDIT);
    const uint32_t go = FrameGetChild(m_panel, WB_ADDRESS_PANEL_CHILD_GO);
    ASSERT_TRUE(box && go);
    CtlEditSetText(box, u"news.vorlane.test/patch");
    GlUiGeneratedArt::Settle();
    const Rect2f b = FrameGetScreenRect(box), g = FrameGetScreenRect(go);
    EXPECT_FLOAT_EQ(b.x1 - b.x0, WB_ADDRESS_PANEL_EDIT_WIDTH);
    EXPECT_FLOAT_EQ(g.x0, b.x1);
    EXPECT_FLOAT_EQ(g.y1, b.y1);

    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-address-panel", GlUiGoldenTest::TOLERANCE));
    EXPECT_EQ(frame.At(300, 150)[2], 0x40) << "the clear below the row";
    EXPECT_LT(frame.At(300, 92)[2], 0x40) << "the box's dark inside past the text";
    int brightest = 0;
    for (int x = 14; x < 160; ++x)
        for (int y = 86; y < 98; ++y)
            brightest = std::max<int>(brightest, frame.At(x, y)[0]);
    EXPECT_GE(brightest, 0xC0) << "the typed address";
    const uint8_t* face = frame.At(425, 88);
    EXPECT_GT(face[0], 0x90) << "the button's light face";
    EXPECT_GT(face[0], face[2]) << "warm, not the clear's blue";
}

}  // namespace
