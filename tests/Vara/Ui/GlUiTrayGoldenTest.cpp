// The HUD's quick-launch tray drawn through the OpenGL back end with the
// generated interface art, read back and compared with a PNG golden at
// 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again): the backdrop along
// the top, the eleven buttons of the gameplay view side by side at the
// 0.3 opacity of a pointer that has not moved yet, the guild button disabled (the character
// below its level) and the WvW button with its pending-map marker at full
// opacity.

#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Widgets/Common/AlertIcon/AlertIcon.h"
#include "Vara/Ui/Widgets/Hud/HudTrayHost.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlButtons.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlTray.h"
#include "Vara/View/ViewTypes.h"
#include "Vara/World/Config/CfgTable.h"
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
        // The mail button reads its cap from the configuration table once a
        // mail context stands (an earlier test of the program may leave one).
        static const bool configured = (ContentStartup(), CfgTableStartup(), true);
        (void)configured;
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

// A button's alert badge: the disc art the generated interface art holds,
// tinted red, with its count; neither the missing art's magenta nor the
// clear shows in its middle.
TEST_F(GlUiTrayGolden, AButtonsBadgeIsARedDiscWithItsCount) {
    m_strings.Set(0, ALERT_ICON_TEXT_NUMBER, u"%num1%");
    m_strings.Set(0, ALERT_ICON_TEXT_EMPTY, u"");
    m_host = FrameCreate(FrameGetRootId(), 0, 24, AlertIconProc, nullptr);
    FrameSetPosSize(m_host, Coord2f{100, 100}, Coord2f{ALERT_ICON_SIZE, ALERT_ICON_SIZE});
    AlertIcon* badge = AlertIconGet(m_host);
    ASSERT_TRUE(badge);
    badge->SetCount(3);
    for (int i = 0; i < 3; ++i)
        FrameUpdate(0.1f, 0, 0);
    GlUiGeneratedArt::Settle();
    EXPECT_EQ(MaterialCacheGet()->FailedFileCount(), 0u);
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-alert-badge"));
    // The disc's left part beside the number (y counted from the top).
    const int y = static_cast<int>(HEIGHT) - 100 - 12;
    const uint8_t* p = frame.At(104, y);
    EXPECT_GT(p[0], 180) << "red";
    EXPECT_LT(p[1], 40);
    EXPECT_LT(p[2], 40) << "not the missing art's magenta";
}

}  // namespace

}  // namespace GlUiTrayTests
