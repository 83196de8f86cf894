// The looking-for-group tab drawn through the OpenGL back end (Mesa's
// software rasteriser) with the generated interface art, read back and
// compared with PNG goldens at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes
// them again).
//
// The dialog "Group finding" on the dark blue clear: on the left the
// sections "Dungeons" (open: "Coast patrol" chosen, "The old mine" greyed,
// above the group's level) and "World versus World"; on the right the
// heading "Coast patrol", the search box and "Refresh", the four rows (the
// own party's with "Your group", then three with "Join"), and "Advertise"
// along the bottom. The second picture adds the advertisement dialog.
// Each row shows its members' profession icons tinted by their kind (a
// gap where a slot is empty) and its language's flag; the sections' bands
// carry their category's icon. The third picture has the pointer over the
// stranger's row: its tooltip lists the advertisement, the three members
// with their icons (Bram's the grey "?") and "English". The fourth has it
// over "Coast patrol": the coast's picture on top, its description, and the
// rank lines of Tamsyn and Orla.

#include "Engine/Frame/FrameInt.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Lfg/Cli/LfgCliContext.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpLfgScene.h"

namespace gl_lfg_golden {

uint32_t g_clock = 1000;

class GlUiLfgGolden : public GlUiArtGoldenTest {
protected:
    static constexpr uint32_t W = 960, H = 560;
    Coord2u DeviceSize() const override { return Coord2u{W, H}; }
    void SetUp() override {
        ContentTestStartup();
        UiLfgSceneStartup();
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        FrameSetTweenClock([] { return g_clock; });
        for (size_t i = 0; i < UI_LFG_TEXT_COUNT; ++i)
            m_strings.Set(0, UI_LFG_TEXTS[i].id, UI_LFG_TEXTS[i].text);
        ASSERT_TRUE(m_content.Open(m_root + "/Lfg.dat"));
        CContentPackBuilder pack(0);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        (void)pack.AddBytes(8);
        UiLfgFillContent(&pack, global);
        ASSERT_TRUE(m_content.Write(7000, pack));
        ASSERT_TRUE(CTestContentArchive::Load(7000));
        ASSERT_TRUE(UiLfgSceneBuild(&m_scene));
    }
    void StopArtUi() override {
        UiLfgSceneDestroy(&m_scene);
        FrameUpdate(0, 0, 0);
        FrameSetTweenClock(nullptr);
    }
    void TearDown() override {
        GlUiArtGoldenTest::TearDown();
        ContentReleaseCommon();
        m_content.Close();
    }
    static void Run(float seconds) {
        for (float t = 0; t < seconds; t += 0.05f) {
            g_clock += 50;
            UiLfgSceneAdvance(0.05f);
            FrameUpdate(0.05f, 0, 0);
        }
    }
    CTestContentArchive m_content;
    UiLfgScene m_scene;
};

TEST_F(GlUiLfgGolden, TheReasonsTheListingsAndTheAdvertisementDialog) {
    Run(2.0f);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-lfg-listings"));
    UiLfgSceneOpenPost(m_scene);
    Run(0.5f);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-lfg-post"));
}

TEST_F(GlUiLfgGolden, TheRowsMemberTooltipAndTheReasonsTooltip) {
    Run(2.0f);
    UiLfgSceneHoverRow(m_scene, 4);
    Run(0.5f);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-lfg-member-tip"));
    UiLfgSceneHoverReason(m_scene, 0);
    Run(0.5f);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-lfg-reason-tip"));
}

// The pointer over the chosen reason's category band: its tooltip; a click
// on the band closes the section, and the band carries the chosen mark.
TEST_F(GlUiLfgGolden, TheCategorysTooltipAndTheMarkOfAClosedSection) {
    Run(2.0f);
    UiLfgSceneHoverCategory(m_scene, LfgClient::LFG_REASON_KIND_SCALED_DUNGEON);
    Run(0.5f);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-lfg-category-tip"));
    UiLfgSceneClickCategory(m_scene, LfgClient::LFG_REASON_KIND_SCALED_DUNGEON);
    UiLfgSceneHoverCategory(m_scene, LfgClient::LFG_REASON_KIND_WVW);
    Run(0.5f);
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-lfg-category-closed"));
}

}  // namespace gl_lfg_golden
