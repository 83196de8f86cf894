// The account page of the common widgets (vl2-ui-dump --widgets) drawn
// through the OpenGL back end with the generated interface art over the
// real character client, read back and compared with a PNG golden at 2/255
// a channel (VL_UPDATE_GOLDENS=1 writes it again). The client gets what the
// game peer tells the account over a socket to the page's peer on
// loopback; the content is the generated one.
//
// Along the top: the gem meter at 0 (the portal reports gems), karma 1,250,
// one Wolf Pelt and the bonus summary (+15% and +3%). Along the bottom, the
// coins-only tier's tooltip (the Laurel Chest, 50 silver) and the full
// tier's: the Laurel Chest, the title "Harbour Master", 250 karma and 3
// gems beside their 32-unit icons and 1 g 50 s between their dividers, the account bonuses and five tokens in two
// columns with "& " standing for the two more; the granted first token and
// the unlocked third are not listed. Under the coins-only tier, the bag
// the server filled: the Wolf Pelt's slot (a single: no count), the three
// megaphones' slot and the megaphone's definition slot (both "3"), and the
// wallet's 180 coins as 1 silver 80 copper; beside them the player's two
// task icons: the task the server completed ticked, the open one filling.

#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Item/ItCliMsg.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/UiDump/UiDumpWidgetsAccountScene.h"

namespace {

constexpr uint32_t PACK_FILE = 7000;

class GlUiAccountWidgetsGolden : public CharCliLocalOn<GlUiArtGoldenTest> {
protected:
    static constexpr uint32_t W = 860, H = 440;
    Coord2u DeviceSize() const override { return Coord2u{W, H}; }
    void SetUp() override {
        ContentTestStartup();
        static const bool started = (ItemCliContextStartup(), true);
        (void)started;
        CharCliLocalOn<GlUiArtGoldenTest>::SetUp();
        if (!m_started)
            return;
        // The item messages join the character client's on the channel,
        // before the connection to the peer opens.
        m_conn.reset();
        MsgChannelUnregister(MSG_PROTOCOL_GAME, 0);
        CharCliMsgStartup();
        ItemCliMsgStartup();
        // The character client's property context takes the texts too.
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        for (size_t i = 0; i < UI_ACCOUNT_WIDGETS_TEXT_COUNT; ++i)
            m_strings.Set(0, UI_ACCOUNT_WIDGETS_TEXTS[i].id, UI_ACCOUNT_WIDGETS_TEXTS[i].text);
        ASSERT_TRUE(m_content.Open(m_root + "/Account.dat"));
        CContentPackBuilder pack(0);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        (void)pack.AddBytes(8);
        UiAccountWidgetsFillContent(&pack, global);
        ASSERT_TRUE(m_content.Write(PACK_FILE, pack));
        ASSERT_TRUE(CTestContentArchive::Load(PACK_FILE));
        ContentConfigSetTable(&m_wallet);
        m_peer = std::make_unique<UiAccountWidgetsPeer>();
        ASSERT_TRUE(m_peer->Join([] {
            chartest::CreateChar(UiAccountWidgetsPeer::HERO, CHAR_KEY_PLAYER | UiAccountWidgetsPeer::PLAYER);
        }));
        ASSERT_TRUE(UiAccountWidgetsSceneBuild(&m_scene));
    }
    void StopArtUi() override {
        UiAccountWidgetsSceneDestroy(&m_scene);
        FrameUpdate(0, 0, 0);
        ContentConfigSetTable(nullptr);
    }
    void TearDown() override {
        // The bag's slots let go of their items while the items live: the
        // character client's property context takes them down with it.
        UiAccountWidgetsSceneDestroy(&m_scene);
        FrameUpdate(0, 0, 0);
        m_peer.reset();
        CharCliLocalOn<GlUiArtGoldenTest>::TearDown();
        ContentReleaseCommon();
        m_content.Close();
    }
    CTestContentArchive m_content;
    UiAccountWidgetsWallet m_wallet;
    UiAccountWidgetsScene m_scene;
    std::unique_ptr<UiAccountWidgetsPeer> m_peer;
};

TEST_F(GlUiAccountWidgetsGolden, TheWalletBonusesAndRewardTiersTheServerGaveTheAccount) {
    ASSERT_NE(m_scene.tooltips[1], 0u);
    EXPECT_EQ(m_scene.masks[0], 0u);
    EXPECT_EQ(m_scene.masks[1], 1u) << "the first token granted";
    GlUiGeneratedArt::Settle();
    const TestImage frame = GlUiRenderFrame(W, H);
    EXPECT_TRUE(GlUiMatchesGolden(frame, "gl-ui-account-widgets"));
    EXPECT_TRUE(GlUiNear(frame, 256, 282, 242, 230, 179)) << "the completed task's icon is the complete art";
    EXPECT_FALSE(GlUiNear(frame, 256, 324, 242, 230, 179)) << "the open task's icon is not";
    bool handshake = false;
    size_t failures = 1;
    ASSERT_TRUE(m_peer->Finish(&handshake, &failures));
    EXPECT_TRUE(handshake);
    EXPECT_EQ(failures, 0u);
}

}  // namespace
