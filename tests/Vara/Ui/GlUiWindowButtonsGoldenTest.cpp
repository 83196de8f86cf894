// The window buttons in the screen's top-right corner drawn through the
// OpenGL back end, read back and compared with a PNG golden at 2/255 a
// channel (VL_UPDATE_GOLDENS=1 writes it again): the row's dark backdrop,
// quit's cross, leave-the-full-screen's window frame and minimise's bar,
// minimise held down in its lighter pushed tone.

#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Ui/Widgets/WorldMap/WmWindowButtons.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace GlUiWindowButtonsTests {

using namespace Ui::WorldMap;

namespace {

class GlUiWindowButtonsGolden : public GlUiArtGoldenTest {
protected:
    void StopArtUi() override {
        FrameDestroyIfValid(m_row);
        FrameUpdate(0, 0, 0);
        WmWindowButtonsSetActions({});
    }
    uint32_t m_row = 0;
};

int s_minimised = 0;

TEST_F(GlUiWindowButtonsGolden, TheRowWithMinimiseHeldDown) {
    WmWindowActions actions;
    actions.minimise = [] { ++s_minimised; };
    WmWindowButtonsSetActions(actions);
    m_row = FrameCreate(FrameGetRootId(), 16, 45, WmWindowButtonsProc, nullptr);
    const Coord2f size = FrameGetNativeSize(m_row);
    FrameSetPosSize(m_row, {float(WIDTH) - size.x - 6, float(HEIGHT) - size.y - 6}, size);
    FrameUpdate(0, 0, 0);
    const Rect2f r = FrameGetScreenRect(FrameGetChild(m_row, WM_WINDOW_BUTTON_MINIMISE));
    FrameMouseEvent e{20, 0, (r.x0 + r.x1) / 2 / float(WIDTH), (r.y0 + r.y1) / 2 / float(HEIGHT), 0, 0};
    FrameDispatchInput(EVENT_MOUSE_MOVE, &e, sizeof(e));
    FrameMouseEvent down{0, 0, e.x, e.y, 1, 0};
    FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof(down));
    for (int i = 0; i < 4; ++i)
        FrameUpdate(0.05f, 0, 0);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-window-buttons"));
    // Released over it: the one click minimises.
    FrameMouseEvent up{0, 0, e.x, e.y, 0, 0};
    FrameDispatchInput(EVENT_MOUSE_UP, &up, sizeof(up));
    FrameUpdate(0.05f, 0, 0);
    EXPECT_EQ(s_minimised, 1);
}

}  // namespace
}  // namespace GlUiWindowButtonsTests
