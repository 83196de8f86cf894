// The tooltips' pages of vl2-ui-dump --tooltips drawn through the OpenGL
// back end with the generated interface art over the generated content,
// read back and compared with PNG goldens at 2/255 a channel
// (VL_UPDATE_GOLDENS=1 writes them again): the five pelts; the sword beside
// the equipped spear; the schematic's infusion with its build time; the
// shrine short of coins; the waypoint marker; the locked outfit new in the
// store; the VIP skill's badge; the
// guild's card with the crest's placeholder.

#include <string>

#include "Engine/Frame/Frame.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Item/ItCliContext.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpTooltipsScene.h"

namespace gl_ui_tooltips_test {

constexpr uint32_t PACK_FILE = 7000;

class GlUiTooltipsGolden : public GlUiArtGoldenTest {
protected:
    static constexpr uint32_t PAGE_WIDTH = 480, PAGE_HEIGHT = 320;
    Coord2u DeviceSize() const override { return Coord2u{PAGE_WIDTH, PAGE_HEIGHT}; }
    void SetUp() override {
        ContentTestStartup();
        GlUiArtGoldenTest::SetUp();
        if (!m_started)
            return;
        unsigned count = 0;
        const UiTooltipsText* texts = UiTooltipsSceneTexts(&count);
        for (unsigned i = 0; i < count; ++i)
            m_strings.Set(0, texts[i].id, texts[i].text);
        ASSERT_TRUE(m_content.Open(m_root + "/Tooltips.dat"));
        m_open = true;
        CContentPackBuilder pack(0);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        (void)pack.AddBytes(8);
        UiTooltipsSceneFillContent(&pack, global);
        ASSERT_TRUE(m_content.Write(PACK_FILE, pack));
        ASSERT_TRUE(CTestContentArchive::Load(PACK_FILE));
        m_loaded = true;
    }
    void StopArtUi() override {
        UiTooltipsSceneDestroy(&m_scene);
        FrameUpdate(0, 0, 0);
    }
    void TearDown() override {
        GlUiArtGoldenTest::TearDown();
        if (m_loaded)
            ContentReleaseCommon();
        if (m_open)
            m_content.Close();
    }
    TestImage Show(UiTooltipsState state) {
        UiTooltipsSceneDestroy(&m_scene);
        FrameUpdate(0, 0, 0);
        m_scene = UiTooltipsSceneBuild(state);
        for (int i = 0; i < 20; ++i)
            FrameUpdate(0.05f, 0, 0);
        GlUiGeneratedArt::Settle();
        return GlUiRenderFrame(PAGE_WIDTH, PAGE_HEIGHT);
    }
    CTestContentArchive m_content;
    bool m_open = false, m_loaded = false;
    UiTooltipsScene m_scene;
};

TEST_F(GlUiTooltipsGolden, EveryTooltipKindOverTheGeneratedContent) {
    for (uint32_t s = 0; s < UI_TOOLTIPS_STATES; ++s) {
        const auto state = static_cast<UiTooltipsState>(s);
        // The trait dialogs' pixels are GlTraitDialogsGolden's and the skin
        // tooltip's GlTtSkinGolden's (it follows a player character, which
        // here only the dump's game server announces).
        if (state == UI_TOOLTIPS_TRAIT_UNLOCK || state == UI_TOOLTIPS_TRAIT_PREVIEW || state == UI_TOOLTIPS_SKIN)
            continue;
        const TestImage image = Show(state);
        ASSERT_TRUE(m_scene.tooltip) << UiTooltipsStateName(state);
        const std::string name = std::string("gl-ui-") + UiTooltipsStateName(state);
        EXPECT_TRUE(GlUiMatchesGolden(image, name.c_str())) << UiTooltipsStateCaption(state);
    }
}

}  // namespace gl_ui_tooltips_test
