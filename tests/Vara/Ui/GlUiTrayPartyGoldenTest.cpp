// The party popup and the popup notice drawn through the OpenGL back end
// (Mesa's software rasteriser) with the generated interface art, read back
// and compared with PNG goldens at 2/255 a channel (VL_UPDATE_GOLDENS=1
// writes them again): the states of vl2-ui-dump --tray.

#include "Engine/Text/TextApi.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpTrayScene.h"

namespace GlUiTrayPartyGoldenTestFile {

uint32_t g_trayMs = 1000;

class GlUiTrayPartyGolden : public GlUiArtGoldenTest {
protected:
    void SetUp() override {
        // The hint's burst starts at a random phase.
        TestRandomStartup();
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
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
    void Build(UiTrayState state) {
        m_scene = UiTraySceneBuild(state);
        ASSERT_NE(m_scene.frame, 0u) << UiTrayStateName(state);
        GlUiGeneratedArt::Settle();
        for (int i = 0; i < 40; ++i) {
            g_trayMs += 50;
            FrameUpdate(0.05f, 0, 0);
        }
    }
    UiTrayScene m_scene;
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

TEST_F(GlUiTrayPartyGolden, TheMovementHintNamesTheKeysAndLaysTheirOverlayOverItsPicture) {
    Build(UI_TRAY_HINT_KEYS);
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(), "gl-ui-hint-keys"));
}

}  // namespace GlUiTrayPartyGoldenTestFile
