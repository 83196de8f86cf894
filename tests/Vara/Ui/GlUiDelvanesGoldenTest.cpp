// The Delvane panels and the gem purchase confirmation drawn through the
// OpenGL back end (Mesa's software rasteriser) with the generated interface
// art, read back and compared with PNG goldens at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes them again): each state of vl2-ui-dump
// --delvanes.

#include <string>

#include "Engine/Text/TextApi.h"
#include "Vara/Ui/UiConst.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpDelvanesScene.h"

namespace GlUiDelvanesGoldenTestFile {

// Milliseconds for the tween clock, at file scope because the lambdas that read and advance it
// capture nothing. No test resets it, so time only moves forward from one state to the next within
// a process.
uint32_t g_goldenMs = 1000;

class GlUiDelvanesGolden : public GlUiArtGoldenTest, public ::testing::WithParamInterface<UiDelvanesState> {
protected:
    void SetUp() override {
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        // Passes its argument through unchanged, so literal text reaches the picture as written.
        m_strings.Set(0, UI_TEXT_LITERAL_LINE, u"%str1%");
        m_strings.Set(0, 49780, u"%num1%");
        const UiDelvanesText* ladder = nullptr;
        for (uint32_t i = 0, n = UiDelvanesTexts(&ladder); i < n; ++i)
            m_strings.Set(0, ladder[i].id, ladder[i].text);
        FrameSetTweenClock([] { return g_goldenMs; });
    }
    // The tween clock is set through a free function, not held by the fixture, so it has to be
    // cleared here or it would stay installed after the test.
    void StopArtUi() override {
        UiDelvanesSceneDestroy(&m_scene);
        FrameSetTweenClock(nullptr);
    }
    // The same page size is asked for again when the frame is rendered, so device and picture
    // agree for each state.
    Coord2u DeviceSize() const override {
        uint32_t w = 0, h = 0;
        UiDelvanesPageSize(GetParam(), &w, &h);
        return Coord2u{w, h};
    }
    UiDelvanesScene m_scene;
};

TEST_P(GlUiDelvanesGolden, MatchesItsGolden) {
    const UiDelvanesState state = GetParam();
    m_scene = UiDelvanesSceneBuild(state);
    ASSERT_NE(m_scene.frame, 0u) << UiDelvanesStateName(state);
    GlUiGeneratedArt::Settle();
    // Each step moves both clocks by the same amount, 50 ms for the tweens and 0.05 s for the
    // frame update.
    UiDelvanesSceneRun([] {
        g_goldenMs += 50;
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    });
    // Settled a second time because the steps above may have changed what is shown since the
    // first.
    GlUiGeneratedArt::Settle();
    uint32_t w = 0, h = 0;
    UiDelvanesPageSize(state, &w, &h);
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(w, h), (std::string("gl-ui-delvanes-") + UiDelvanesStateName(state)).c_str()));
}

INSTANTIATE_TEST_SUITE_P(States, GlUiDelvanesGolden,
                         ::testing::Values(UI_DELVANES_DIALOG_SCALES, UI_DELVANES_HUD_STATUS, UI_DELVANES_HUD_BUTTON,
                                           UI_DELVANES_LAUNCHER, UI_DELVANES_HUB_ADJUSTER, UI_DELVANES_SUMMARY,
                                           UI_DELVANES_SUMMARY_ROWS,                                           UI_DELVANES_GEM, UI_DELVANES_GEM_RED),
                         [](const ::testing::TestParamInfo<UiDelvanesState>& info) {
                             // GoogleTest accepts only letters, digits and underscores in
                             // parameter names, so "a-b" becomes "a_b"; the golden's file name
                             // keeps its hyphens.
                             std::string name = UiDelvanesStateName(info.param);
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

}  // namespace GlUiDelvanesGoldenTestFile
