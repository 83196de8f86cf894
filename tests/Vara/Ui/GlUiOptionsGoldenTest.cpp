// The options dialog's four pages drawn through the OpenGL back end (Mesa's
// software rasteriser) with the generated interface art, read back and
// compared with PNG goldens at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes
// them again): the pages vl2-ui-dump --options prints, and the controls
// page's key capture after a key of its own group, of another group and a
// free one.

#include <string>

#include "Engine/Text/TextApi.h"
#include "Vara/World/Input/IbConst.h"
#include "Vara/Ui/UiConst.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpOptionsScene.h"

namespace GlUiOptionsGoldenTestFile {

// The graphics page, then the other three, then the captures (the match
// after the page's index); the device holds a whole page.
constexpr uint32_t GRAPHICS = UI_OPTIONS_PAGES;
constexpr uint32_t CAPTURE = GRAPHICS + 1;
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
    using namespace InputBinding;
    if (page >= CAPTURE)
        return page - CAPTURE == MATCH_CONFLICT_GROUP   ? "capture-group"
               : page - CAPTURE == MATCH_CONFLICT_OTHER ? "capture-other"
                                                        : "capture-free";
    return page == GRAPHICS ? "graphics" : UiOptionsPageName(static_cast<UiOptionsPage>(page));
}

TEST_P(GlUiOptionsGolden, MatchesItsGolden) {
    const uint32_t page = GetParam();
    if (page == GRAPHICS) {
        m_graphics = UiOptionsSceneBuild([](const char*) {});
        ASSERT_NE(m_graphics.page, 0u);
    } else {
        const auto built = page >= CAPTURE ? UI_OPTIONS_CONTROLS : static_cast<UiOptionsPage>(page);
        m_page = UiOptionsPageBuild(built, [](const char*) {});
        ASSERT_NE(m_page, 0u) << PageName(page);
        if (page >= CAPTURE) {
            ASSERT_TRUE(UiOptionsCapture(page - CAPTURE)) << PageName(page);
        }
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
                                           uint32_t{UI_OPTIONS_SOUND}, CAPTURE + InputBinding::MATCH_CONFLICT_GROUP,
                                           CAPTURE + InputBinding::MATCH_CONFLICT_OTHER,
                                           CAPTURE + InputBinding::MATCH_FREE),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             std::string name = PageName(info.param);
                             for (char& c : name)
                                 c = c == '-' ? '_' : c;
                             return name;
                         });

}  // namespace GlUiOptionsGoldenTestFile
