// The HUD's quick-launch tray drawn through the OpenGL back end with the
// generated interface art, read back and compared with a PNG golden at
// 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again): the backdrop along
// the top, the eleven buttons of the gameplay view side by side at the
// 0.3 opacity of a pointer that has not moved yet, the guild button disabled (the character
// below its level) and the WvW button with its pending-map marker at full
// opacity.

#include "Vara/Ui/Widgets/Hud/HudTrayHost.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlButtons.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlTray.h"
#include "Vara/View/ViewTypes.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"

namespace GlUiTrayTests {

using namespace Ui;

namespace {

void Facts(QlTrayFacts* facts) {
    *facts = QlTrayFacts{};
    facts->view = View::VIEW_GAMEPLAY;
    facts->hasCharacter = true;
    facts->restricted = uint64_t{1} << QL_RESTRICTION_GUILD;
}

class GlUiTrayGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (m_started)
            QlTraySetFactsHook(Facts);
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_host);
        FrameUpdate(0, 0, 0);
        QlTraySetFactsHook(nullptr);
    }
    uint32_t m_host = 0;
};

TEST_F(GlUiTrayGolden, TheGameplayRowOverItsBackdrop) {
    m_host = FrameCreate(FrameGetRootId(), 0, 24, HudTrayHostProc, nullptr);
    FrameSetPosSize(m_host, Coord2f{20, 40}, Coord2f{400, 48});
    const uint32_t tray = FrameGetChild(m_host, HUD_TRAY_HOST_CHILD_TRAY);
    auto* wvw = static_cast<CQlButtonWvw*>(FrameGetInstance(FrameGetChild(tray, QL_CHILD_WVW)));
    ASSERT_TRUE(wvw);
    wvw->SetPendingMap(38);
    for (int i = 0; i < 3; ++i)
        FrameUpdate(0.1f, 0, 0);
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-tray"));
}

}  // namespace

}  // namespace GlUiTrayTests
