// The appearance pages of vl2-ui-dump --appearance drawn through the OpenGL
// back end with the generated interface art, over the game server's hero
// and the look it sends, read back and compared with PNG goldens at 2/255
// a channel (VL_UPDATE_GOLDENS=1 writes them again): the change dialog at
// Body, Head and Hair, creation's editor in dye mode, the hair dolls
// scrolled half a column, the paper doll full length and close up, the
// random-appearance dialog with the ticket from the hero's bags (one left,
// Roll on) and the name-change dialog with a free name. The pages read the
// game's item records and dye colours, loaded as the game's content.
// The doll buttons and the paper doll show the game's composited
// characters, lit as their art was made.

#include <string>

#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/Text.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Item/ItCliMsg.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpAppearanceScene.h"

namespace {

class GlUiAppearanceGolden : public CharCliLocalOn<GlUiArtGoldenTest> {
protected:
    static constexpr uint32_t PAGE_WIDTH = 1024, PAGE_HEIGHT = 768;
    Coord2u DeviceSize() const override { return Coord2u{PAGE_WIDTH, PAGE_HEIGHT}; }
    void SetUp() override {
        ContentTestStartup();
        static const bool started = (ItemCliContextStartup(), true);
        (void)started;
        CharCliLocalOn<GlUiArtGoldenTest>::SetUp();
        if (!m_started)
            return;
        // The item messages join the character client's on the channel
        // (the ticket lies in the hero's bags), before the connection opens.
        m_conn.reset();
        MsgChannelUnregister(MSG_PROTOCOL_GAME, 0);
        CharCliMsgStartup();
        ItemCliMsgStartup();
        m_conn = std::make_unique<CMsgLocalConn>(MSG_PROTOCOL_GAME);
        ASSERT_TRUE(m_conn->Setup().IsSuccess());
        ItemCliInstallForInventory();
        ASSERT_TRUE(m_content.Open(m_root + "/Appearance.dat"));
        CContentPackBuilder pack(0);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        (void)pack.AddBytes(8);
        UiAppearanceSceneFillContent(&pack, global);
        ASSERT_TRUE(m_content.Write(PACK_FILE, pack));
        ASSERT_TRUE(CTestContentArchive::Load(PACK_FILE));
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        unsigned count = 0;
        const UiAppearanceText* texts = UiAppearanceSceneTexts(&count);
        for (unsigned i = 0; i < count; ++i)
            m_strings.Set(0, texts[i].id, texts[i].text);
        UiAppearanceSceneInstall(true);
        // The dolls draw the game's composited characters.
        ASSERT_TRUE(UiAppearanceSceneCharactersStart([](uint32_t fileId, const std::string& bytes) {
            CTexAssets::s_files[GrTestIdPath(fileId)].assign(bytes.begin(), bytes.end());
        }));
        UiAppearanceSceneAgents();
        ASSERT_TRUE(Feed(UiAppearanceSceneMessages()));
        hero = CharClientContext()->CharacterGet(UiAppearanceSceneHeroAgent());
        ASSERT_NE(hero, nullptr);
    }
    void StopArtUi() override {
        UiAppearanceSceneDestroy(&m_scene);
        FrameUpdate(0, 0, 0);
        UiAppearanceSceneCharactersStop();
    }
    void TearDown() override {
        // The page lets go of its item before the item goes.
        if (m_started) {
            UiAppearanceSceneDestroy(&m_scene);
            FrameUpdate(0, 0, 0);
        }
        UiAppearanceSceneInstall(false);
        CharCliLocalOn<GlUiArtGoldenTest>::TearDown();
        ContentReleaseCommon();
        m_content.Close();
    }
    static constexpr uint32_t PACK_FILE = 7000;
    CTestContentArchive m_content;
    TestImage Show(UiAppearanceState state) {
        UiAppearanceSceneDestroy(&m_scene);
        FrameUpdate(0, 0, 0);
        m_scene = UiAppearanceSceneBuild(state, hero, Coord2f{PAGE_WIDTH, PAGE_HEIGHT});
        EXPECT_TRUE(UiAppearanceSceneCharactersSettle(m_scene, [] { CTexAssets::DeliverAll(); }, TestScaledMs(20000)))
            << "the dolls' figures load";
        for (int i = 0; i < 40; ++i)
            FrameUpdate(0.05f, 0, 0);
        GlUiGeneratedArt::Settle();
        return GlUiRenderFrame(PAGE_WIDTH, PAGE_HEIGHT);
    }
    CharClient::CCharacter* hero = nullptr;
    UiAppearanceScene m_scene;
};

TEST_F(GlUiAppearanceGolden, TheEditorPerGroupTheDyesTheDollsThePaperDollAndTheDialogs) {
    for (uint32_t s = 0; s < UI_APPEARANCE_STATES; ++s) {
        const auto state = static_cast<UiAppearanceState>(s);
        const std::string name = std::string("gl-ui-") + UiAppearanceStateName(state);
        // A figure's outline may fall a pixel apart from run to run (the
        // round its composite finishes in), so a few pixels in a thousand
        // may differ.
        const std::string golden = std::string(VL_SOURCE_DIR) + "/tests/Vara/Ui/Golden/" + name + ".png";
        EXPECT_TRUE(TestMatchesGolden(Show(state), golden, GlUiGoldenTest::TOLERANCE, 0.001,
                                      ("/tmp/vl-" + name + "-seen.png").c_str()))
            << UiAppearanceStateCaption(state);
    }
}

}  // namespace
