// The kennel's dialogs of vl2-ui-dump --kennel drawn through the OpenGL back
// end with the generated interface art (the companions' portraits among
// it), over the game server's Ranger, read back and compared with PNG
// goldens at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes them again): the
// kennel with Rex out and its details; a water slot's grid (the drake, the
// shark greyed as locked, the empty own tile); the rename dialog; the
// notice of the shark unlocked.

#include <string>

#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/Text.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpKennelScene.h"

namespace {

class GlUiKennelGolden : public CharCliLocalOn<GlUiArtGoldenTest> {
protected:
    static constexpr uint32_t PAGE_WIDTH = 640, PAGE_HEIGHT = 480;
    Coord2u DeviceSize() const override { return Coord2u{PAGE_WIDTH, PAGE_HEIGHT}; }
    void SetUp() override {
        CharCliLocalOn<GlUiArtGoldenTest>::SetUp();
        if (!m_started)
            return;
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        unsigned count = 0;
        const UiKennelText* texts = UiKennelSceneTexts(&count);
        for (unsigned i = 0; i < count; ++i)
            m_strings.Set(0, texts[i].id, texts[i].text);
        UiKennelSceneInstallContent(true);
        UiKennelSceneAgents();
        ASSERT_TRUE(Feed(UiKennelSceneMessages()));
        hero = CharClientContext()->CharacterGet(UiKennelSceneHeroAgent());
        ASSERT_NE(hero, nullptr);
    }
    void StopArtUi() override {
        UiKennelSceneDestroy(&m_scene);
        FrameUpdate(0, 0, 0);
    }
    void TearDown() override {
        UiKennelSceneInstallContent(false);
        CharCliLocalOn<GlUiArtGoldenTest>::TearDown();
    }
    TestImage Show(UiKennelState state) {
        UiKennelSceneDestroy(&m_scene);
        FrameUpdate(0, 0, 0);
        m_scene = UiKennelSceneBuild(state, hero, Coord2f{PAGE_WIDTH, PAGE_HEIGHT});
        for (int i = 0; i < 20; ++i)
            FrameUpdate(0.05f, 0, 0);
        GlUiGeneratedArt::Settle();
        return GlUiRenderFrame(PAGE_WIDTH, PAGE_HEIGHT);
    }
    CharClient::CCharacter* hero = nullptr;
    UiKennelScene m_scene;
};

TEST_F(GlUiKennelGolden, TheKennelItsGridTheRenameAndTheUnlockNotice) {
    for (uint32_t s = 0; s < UI_KENNEL_STATES; ++s) {
        const auto state = static_cast<UiKennelState>(s);
        if (state == UI_KENNEL_UNLOCKED) {
            ASSERT_TRUE(Feed(UiKennelSceneUnlock()));
        }
        const std::string name = std::string("gl-ui-") + UiKennelStateName(state);
        EXPECT_TRUE(GlUiMatchesGolden(Show(state), name.c_str())) << UiKennelStateCaption(state);
    }
}

}  // namespace
