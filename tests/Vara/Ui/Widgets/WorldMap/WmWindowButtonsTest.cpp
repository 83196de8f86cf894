// The window buttons: three 20-unit buttons right-aligned 5 apart at the
// row's top, each click doing its own action (quit, windowed, minimise)
// and nothing else.

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlBtn.h"
#include "Vara/Ui/Widgets/WorldMap/WmWindowButtons.h"
#include "tests/Engine/Controls/CtlTestSupport.h"

namespace {

using namespace Ui::WorldMap;

// Each action appends its own name and a space, so one string shows which actions ran and in what
// order; a click that ran two, or none, would change it.
std::string g_done;

class WmWindowButtonsTest : public CtlTest {
protected:
    void SetUp() override {
        CtlTest::SetUp();
        g_done.clear();
        WmWindowActions actions;
        actions.quit = [] { g_done += "quit "; };
        actions.windowed = [] { g_done += "windowed "; };
        actions.minimise = [] { g_done += "minimise "; };
        WmWindowButtonsSetActions(actions);
    }
    // An empty set replaces the test's actions, so the lambdas set here don't stay installed for a
    // later test.
    void TearDown() override {
        WmWindowButtonsSetActions({});
        CtlTest::TearDown();
    }
};

TEST_F(WmWindowButtonsTest, EachButtonDoesItsOwnActionFromTheRowsTopRight) {
    const uint32_t row = FrameCreate(m_parent, 0x10, 45, WmWindowButtonsProc, nullptr);
    FrameSetPosSize(row, {0, 0}, {300, 100});
    FrameUpdate(0, 0, 0);
    EXPECT_EQ(FrameGetNativeSize(row).x, 70.0f);
    // The row's native width is 3 * 20 + 2 * 5 = 70, so in a row 300 wide the first button starts
    // at 300 - 70 = 230 and each next one 25 further right; the last ends at 300.
    const float lefts[] = {230, 255, 280};
    for (uint32_t b = 0; b < WM_WINDOW_BUTTONS; ++b) {
        const Rect2f r = FrameGetRect(FrameGetChild(row, b));
        EXPECT_EQ(r.x0, lefts[b]) << b;
        EXPECT_EQ(r.x1 - r.x0, 20.0f);
        // Frame y runs upward, so y1 at the row's full height of 100 means the button touches its
        // top.
        EXPECT_EQ(r.y1, 100.0f);
    }
    FrameSendMsg(FrameGetChild(row, WM_WINDOW_BUTTON_MINIMISE), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    FrameSendMsg(FrameGetChild(row, WM_WINDOW_BUTTON_WINDOWED), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    FrameSendMsg(FrameGetChild(row, WM_WINDOW_BUTTON_QUIT), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(g_done, "minimise windowed quit ");
    FrameDestroy(row);
}

}  // namespace
