// The options dialog's four pages drawn through the OpenGL back end (Mesa's
// software rasteriser) with the generated interface art, read back and
// compared with PNG goldens at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes
// them again): the pages vl2-ui-dump --options prints.

#include <string>

#include "Engine/Text/TextApi.h"
#include "Vara/Ui/UiConst.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpOptionsScene.h"

namespace GlUiOptionsGoldenTestFile {

// The graphics page, then the other three; the device holds a whole page.
constexpr uint32_t GRAPHICS = UI_OPTIONS_PAGES;
constexpr uint32_t W = 460, H = 700;

class GlUiOptionsGolden : public GlUiArtGoldenTest, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        m_strings.Set(0, UI_TEXT_LITERAL_LINE, u"%str1%");
    }
    Coord2u DeviceSize() const override { return Coord2u{W, H}; }
    void StopArtUi() override {
        UiOptionsSceneDestroy(&m_graphics);
        UiOptionsPageDestroy(&m_page);
    }
    UiOptionsScene m_graphics;
    uint32_t m_page = 0;
};

std::string PageName(uint32_t page) {
    return page == GRAPHICS ? "graphics" : UiOptionsPageName(static_cast<UiOptionsPage>(page));
}

TEST_P(GlUiOptionsGolden, MatchesItsGolden) {
    const uint32_t page = GetParam();
    if (page == GRAPHICS) {
        m_graphics = UiOptionsSceneBuild([](const char*) {});
        ASSERT_NE(m_graphics.page, 0u);
    } else {
        m_page = UiOptionsPageBuild(static_cast<UiOptionsPage>(page), [](const char*) {});
        ASSERT_NE(m_page, 0u) << PageName(page);
    }
    GlUiGeneratedArt::Settle();
    for (int i = 0; i < 3; ++i) {
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    }
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), ("gl-ui-options-" + PageName(page)).c_str()));
}

INSTANTIATE_TEST_SUITE_P(Pages, GlUiOptionsGolden,
                         ::testing::Values(GRAPHICS, uint32_t{UI_OPTIONS_GENERAL}, uint32_t{UI_OPTIONS_CONTROLS},
                                           uint32_t{UI_OPTIONS_SOUND}),
                         [](const ::testing::TestParamInfo<uint32_t>& info) { return PageName(info.param); });

}  // namespace GlUiOptionsGoldenTestFile
