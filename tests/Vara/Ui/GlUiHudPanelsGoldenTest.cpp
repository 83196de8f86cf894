// The other panels' parts of vl2-ui-dump --hud drawn through the OpenGL
// back end (Mesa's software rasteriser) with the generated interface art,
// read back and compared with PNG goldens at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes them again): the Delvane score rows of a
// second breakdown, revealed; the personal-rank page over the running
// season after the ladder message; the adventure prompt's mastery tab at 1/1;
// the credits entries held in place; the guild message editor over the
// guild overview with a short and with a wide save label.

#include <string>

#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpHudPanelsScene.h"

namespace GlUiHudPanelsGoldenTestFile {

class GlUiHudPanelsGolden : public GlUiArtGoldenTest, public testing::WithParamInterface<UiHudPanelsState> {
protected:
    Coord2u DeviceSize() const override {
        uint32_t w = 0, h = 0;
        UiHudPanelsPageSize(GetParam(), &w, &h);
        return Coord2u{w, h};
    }
    void SetUp() override {
        UiHudPanelsStartup();
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        size_t count = 0;
        const UiHudPanelsText* texts = UiHudPanelsTexts(GetParam(), &count);
        for (size_t i = 0; i < count; ++i)
            m_strings.Set(0, texts[i].id, texts[i].text);
    }
    void StopArtUi() override { UiHudPanelsSceneDestroy(&m_scene); }
    UiHudPanelsScene m_scene;
};

TEST_P(GlUiHudPanelsGolden, MatchesItsGolden) {
    const UiHudPanelsState state = GetParam();
    m_scene = UiHudPanelsSceneBuild(state);
    ASSERT_NE(m_scene.frame, 0u) << UiHudPanelsStateName(state);
    GlUiGeneratedArt::Settle();
    UiHudPanelsRun(1.0f);
    GlUiGeneratedArt::Settle();
    const Coord2u size = DeviceSize();
    const std::string name = std::string("gl-ui-hud-panels-") + UiHudPanelsStateName(state);
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(size.x, size.y), name.c_str())) << UiHudPanelsStateCaption(state);
}

INSTANTIATE_TEST_SUITE_P(States, GlUiHudPanelsGolden,
                         testing::Values(UI_HUD_PANELS_RESULT_ROWS, UI_HUD_PANELS_RESULT_RANK, UI_HUD_PANELS_MASTERY_TAB, UI_HUD_PANELS_CREDITS,
                                         UI_HUD_PANELS_MOTD, UI_HUD_PANELS_MOTD_WIDE),
                         [](const testing::TestParamInfo<UiHudPanelsState>& info) {
                             std::string name = UiHudPanelsStateName(info.param);
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

}  // namespace GlUiHudPanelsGoldenTestFile
