// The party popup and the popup notice drawn through the OpenGL back end
// (Mesa's software rasteriser) with the generated interface art, read back
// and compared with PNG goldens at 2/255 a channel (VL_UPDATE_GOLDENS=1
// writes them again): the states of vl2-ui-dump --tray.

#include "Engine/Text/TextApi.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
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

}  // namespace GlUiTrayPartyGoldenTestFile
