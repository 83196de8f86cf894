// The party popup and the popup notice drawn through the OpenGL back end
// (Mesa's software rasteriser) with the generated interface art, read back
// and compared with PNG goldens at 2/255 a channel (VL_UPDATE_GOLDENS=1
// writes them again): the states of vl2-ui-dump --tray, the quick-launch
// row among them.

#include "Engine/Text/TextApi.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "Vara/Ui/Widgets/Hud/HudTrayHost.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlTray.h"
#include "tools/UiDump/UiDumpTrayScene.h"

namespace GlUiTrayPartyGoldenTestFile {

uint32_t g_trayMs = 1000;

class GlUiTrayPartyGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        // The hint's burst starts at a random phase.
        TestRandomStartup();
        ContentTestStartup();
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        // The squad section's commander icon.
        CContentPackBuilder pack(0);
        UiTrayFillContent(&pack, pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET));
        ASSERT_TRUE(m_archive.Open(m_root + "/GlTray.dat") && m_archive.Write(PACK_FILE, pack) &&
                    CTestContentArchive::Load(PACK_FILE));
        m_content = true;
        size_t count = 0;
        const UiTrayText* texts = UiTrayTexts(&count);
        for (size_t i = 0; i < count; ++i)
            m_strings.Set(0, texts[i].id, texts[i].text);
        FrameSetTweenClock([] { return g_trayMs; });
    }
    void StopArtUi() override {
        UiTraySceneDestroy(&m_scene);
        FrameSetTweenClock(nullptr);
    }
    void TearDown() override {
        GlUiArtGoldenTest::TearDown();
        if (m_content)
            m_archive.Close();
    }
    void Build(UiTrayState state) {
        m_scene = UiTraySceneBuild(state);
        ASSERT_NE(m_scene.frame, 0u) << UiTrayStateName(state);
        GlUiGeneratedArt::Settle();
        for (int i = 0; i < 40; ++i) {
            g_trayMs += 50;
            FrameUpdate(0.05f, 0, 0);
        }
    }
    static constexpr uint32_t PACK_FILE = 7161;
    UiTrayScene m_scene;
    CTestContentArchive m_archive;
    bool m_content = false;
};

TEST_F(GlUiTrayPartyGolden, ThePopupOfAPlayerInNoPartyOverTheSquadSectionsCreate) {
    Build(UI_TRAY_PARTY_ALONE);
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-party-alone"));
}

TEST_F(GlUiTrayPartyGolden, ThePopupOfASquadsCommanderWithTheSquadsSettings) {
    Build(UI_TRAY_PARTY_COMMANDER);
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-party-commander"));
}

TEST_F(GlUiTrayPartyGolden, ThePopupNoticeWrapsItsText) {
    Build(UI_TRAY_NOTICE);
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-popup-notice"));
}

TEST_F(GlUiTrayPartyGolden, AFloatingHintWithItsTitleTextAndCloseButton) {
    Build(UI_TRAY_HINT);
    const TestImage frame = GlUiRenderFrame();
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-hint-floating"));
    // The hint's backdrop (the list background, revealed from its top-left
    // corner) greys the clear behind the text and below it; beyond the
    // hint the clear shows.
    for (const auto& [x, y] : {std::pair{60, 100}, std::pair{200, 120}})
        EXPECT_LT(frame.At(x, y)[2], 64 - 2) << x << ", " << y;
    EXPECT_TRUE(GlUiNear(frame, 420, 220, 16, 32, 64));
}

// The row over its backdrop: every button of the gameplay view, then the
// row of a hero below every button's level, where the hints button is gone,
// guild, WvW and dailies stand disabled and PvP progress keeps PvP enabled.
TEST_F(GlUiTrayPartyGolden, TheQuickLaunchRowWithEveryButtonAndBelowTheButtonsLevels) {
    Build(UI_TRAY_ROW_ALL);
    uint32_t row = FrameGetChild(m_scene.frame, Ui::HUD_TRAY_HOST_CHILD_TRAY);
    for (uint32_t child = 0; child < Ui::QL_TRAY_BUTTONS; ++child)
        EXPECT_TRUE(FrameIsEnabled(FrameGetChild(row, child))) << child;
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-tray-row-all"));
    UiTraySceneDestroy(&m_scene);

    Build(UI_TRAY_ROW_LEVEL);
    row = FrameGetChild(m_scene.frame, Ui::HUD_TRAY_HOST_CHILD_TRAY);
    EXPECT_FALSE(FrameGetChild(row, Ui::QL_CHILD_HINTS));
    for (const uint32_t child : {Ui::QL_CHILD_GUILD, Ui::QL_CHILD_WVW, Ui::QL_CHILD_DAILIES})
        EXPECT_FALSE(FrameIsEnabled(FrameGetChild(row, child))) << child;
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(row, Ui::QL_CHILD_PVP)));
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-tray-row-level"));
}

TEST_F(GlUiTrayPartyGolden, TheMovementHintNamesTheKeysAndLaysTheirOverlayOverItsPicture) {
    Build(UI_TRAY_HINT_KEYS);
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-hint-keys"));
}

}  // namespace GlUiTrayPartyGoldenTestFile
