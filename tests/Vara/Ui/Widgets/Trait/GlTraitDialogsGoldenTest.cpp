// The trait dialogs as a player sees them, drawn through the OpenGL back
// end with the generated interface art, read back and compared with a PNG
// golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again): on the
// left the unlock dialog of Quick Strike for a ranger of level 30 (its
// button, name, description with tier and line, the line's artwork over
// the ranger's background, Unlock and Close); on the right the preview with
// the trait's tooltip (the trait shown as a buff skill).

#include <string>
#include <utility>

#include "Engine/Text/Text.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Widgets/Trait/TraitUnlock.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tests/Vara/Ui/Widgets/Trait/TraitTestContent.h"

namespace gl_trait_dialogs_test {

using namespace Ui;
using namespace trait_test;

class GlTraitDialogsGolden : public CharCliLocalOn<GlUiArtGoldenTest> {
protected:
    static constexpr uint32_t WIDTH = 900, HEIGHT = 480;
    Coord2u DeviceSize() const override { return Coord2u{WIDTH, HEIGHT}; }
    void SetUp() override {
        ContentTestStartup();
        CharCliLocalOn<GlUiArtGoldenTest>::SetUp();
        if (!m_started)
            return;
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        for (const auto& [id, text] : std::initializer_list<std::pair<uint32_t, const char16_t*>>{
                 {NAME_STRIKE, u"Quick Strike"}, {TEXT_STRIKE, u"Your strikes come faster."},
                 {300442, u"Trait: %str1%"}, {300449, u"Tier: %str1%"}, {300451, u"Line: %str1%"},
                 {300456, u"Unlock it in the Hero panel."}, {49787, u"%str1%"}, {49800, u""}, {191358, u"Adept"},
                 {530904, u"Skirmishing"}, {47921, u"Unlock"}, {49370, u"Close"}})
            m_strings.Set(0, id, text);
        ASSERT_TRUE(ContentArenaStartup());
        m_archive = TraitTestWriteContent(m_root + "/GlTraitContent.dat");
        ASSERT_NE(m_archive, nullptr);
        CharClient::CCharacter* hero = JoinLocalPlayer(1, 40);
        ASSERT_NE(hero, nullptr);
        CharClient::CCoreStats* stats = hero->CreateCoreStats();
        ASSERT_NE(stats, nullptr);
        stats->SetProfession(RANGER);
        ASSERT_TRUE(stats->SetLevel(30));
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_unlock);
        FrameDestroyIfValid(m_preview);
        FrameUpdate(0, 0, 0);
    }
    void TearDown() override {
        CharCliLocalOn<GlUiArtGoldenTest>::TearDown();
        ContentReleaseCommon();
        FileSetDefaultArchive(nullptr);
        if (m_archive)
            m_archive->Release();
        JmShutdown();
    }
    IFileSystem* m_archive = nullptr;
    uint32_t m_unlock = 0, m_preview = 0;
};

TEST_F(GlTraitDialogsGolden, TheUnlockDialogAndThePreviewOfATrait) {
    if (!m_started)
        GTEST_SKIP();
    const void* trait = ContentContext()->FindByDataId(BS::CONTENT_TYPE_TRAIT, TRAIT_STRIKE);
    ASSERT_NE(trait, nullptr);
    m_unlock = CtlDialogCreate(FrameGetRootId(), 4, TRAIT_UNLOCK_DIALOG, 0, TraitUnlockProc, nullptr);
    FrameResize(m_unlock, FrameGetNativeSize(m_unlock));
    FrameSetPosTopLeft(m_unlock, Coord2f{20, 30});
    FrameSendMsg(m_unlock, TRAIT_UNLOCK_MSG_SET_TRAIT, const_cast<void*>(trait), nullptr);
    m_preview = CtlDialogCreate(FrameGetRootId(), 0x34, TRAIT_PREVIEW_DIALOG, 0x30, TraitPreviewProc, nullptr);
    if (auto* preview = static_cast<TraitPreview*>(FrameGetInstance(CtlDialogGetPageFrame(m_preview))))
        preview->SetTrait(trait, nullptr);
    for (int i = 0; i < 20; ++i) {
        FrameResize(m_preview, FrameGetNativeSize(m_preview));
        FrameSetPosTopLeft(m_preview, Coord2f{520, 30});
        FrameUpdate(0.05f, 0, 0);
        TextAdvance(1);
    }
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(WIDTH, HEIGHT), "gl-trait-dialogs"));
}

}  // namespace gl_trait_dialogs_test
