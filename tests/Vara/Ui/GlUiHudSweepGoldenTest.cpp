// The HUD's sweep drawn through the OpenGL back end, read back and compared
// with a PNG golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it
// again): a moment after the hero entered its timed movement state (state
// 1: the first pair's pale gold bands on their way across from the left)
// and then left it (state 2: the second pair's bands starting behind them,
// brightest at the left edge).

#include "Vara/Ui/Widgets/Hud/HudRoot.h"
#include "Vara/Ui/Widgets/Hud/HudSide.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace GlUiHudSweepTests {

using namespace Ui;

namespace {

class GlUiHudSweepGolden : public GlUiArtGoldenTest {
protected:
    void StopArtUi() override {
        FrameDestroyIfValid(m_overlay);
        FrameUpdate(0, 0, 0);
    }
    uint32_t m_overlay = 0;
};

TEST_F(GlUiHudSweepGolden, BothPairsOfBandsOnTheirWay) {
    m_overlay = FrameCreate(FrameGetRootId(), 16, HUD_CHILD_ANIM_OVERLAY, HudAnimOverlayProc, nullptr);
    FrameSetPosSize(m_overlay, Coord2f{0, 30}, Coord2f{480, 120});
    auto* sweep = static_cast<CHudAnimOverlay*>(FrameGetInstance(m_overlay));
    ASSERT_NE(sweep, nullptr);
    GlUiGeneratedArt::Settle();
    // At rest nothing of it is drawn: the frame shows the clear colour.
    const TestImage rest = GlUiRenderFrame();
    EXPECT_TRUE(GlUiNear(rest, 240, 90, 0x10, 0x20, 0x40));
    sweep->OnHudAnimationState(0, 1);
    sweep->Advance(0.25f);
    sweep->OnHudAnimationState(1, 2);
    sweep->Advance(0.25f);
    ASSERT_TRUE(HudSweepBandOf(sweep->GetSpring(CHudAnimOverlay::SPRING_A).value, 0.5f, 0.25f).drawn);
    ASSERT_TRUE(HudSweepBandOf(sweep->GetSpring(CHudAnimOverlay::SPRING_C).value, 0.75f, 0.5f).drawn);
    // The bands' art loads as the drawing asks for it; the frame's updates
    // run with no time, leaving the springs where they are.
    for (int i = 0; i < 16 && (i < 6 || GrTex2dGetPendingLoadCount()); ++i) {
        FrameUpdate(0, 0, 0);
        GlUiRenderFrame();
        CTexAssets::DeliverAll();
        GrTex2dAdvance();
    }
    FrameUpdate(0, 0, 0);
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-hud-sweep"));
}

}  // namespace
}  // namespace GlUiHudSweepTests
