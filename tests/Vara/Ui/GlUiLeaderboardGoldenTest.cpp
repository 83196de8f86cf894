// The adventure prompt over the gull race's leaderboard as the content
// server writes it, drawn through the OpenGL back end (Mesa's software
// rasteriser) with the generated interface art and read back against a PNG
// golden at 2/255 a channel (VL_UPDATE_GOLDENS=1 writes it again): the
// description, the two boards' tabs (the first a mastery tab, "1/1" once
// the player holds the mastery), the table's header over its divider
// before the portal's standings arrive, and the first board's two reward
// tiles, each a pelt in its slot: the mastery reward's with its coins at
// level 50 and the button of its achievement at the slot's corner.

#include <string>

#include "Engine/Frame/FrameInt.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Adventure/Adventure.h"
#include "Vara/Ui/Widgets/Leaderboard/LbInt.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/GlUiGoldenFixture.h"
#include "tools/ContentServer/ContentSet.h"

namespace Ui {
namespace {

constexpr uint32_t LB_GOLDEN_PACK = 7141;
uint32_t s_lbTweenMs = 0;

class GlUiLeaderboardGolden : public CharCliLocalOn<GlUiArtGoldenTest> {
protected:
    static constexpr uint32_t W = 720, H = 560;
    Coord2u DeviceSize() const override { return Coord2u{W, H}; }
    void SetUp() override {
        ContentTestStartup();
        static const bool started = (LbCliContextStartup(), true);
        (void)started;
        CharCliLocalOn<GlUiArtGoldenTest>::SetUp();
        if (!m_started)
            return;
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        const std::pair<uint32_t, std::u16string> texts[] = {
            {UI_TEXT_LITERAL_LINE, u"%str1%"},
            {LB_TEXT_NUMBER, u"%num1%"},
            {LB_TEXT_PERCENT, u"%str1%%%"},
            {LB_TEXT_RANK, u"Rank"},
            {LB_TEXT_NAME, u"Name"},
            {ADV_TEXT_CLOSE, u"Close"},
            {ADV_TEXT_JOIN, u"Join"},
            {CONTENT_SET_TEXT_GULL_DESCRIPTION, u"Race the gulls around the harbour buoys."},
            {CONTENT_SET_TEXT_GULL_FASTEST, u"Fastest"},
            {CONTENT_SET_TEXT_GULL_WEEK, u"This Week"},
            {CONTENT_SET_TEXT_GULL_TIME, u"Time"},
            {CONTENT_SET_TEXT_GULL_LAPS, u"Laps"},
        };
        for (const auto& [id, text] : texts)
            m_strings.Set(0, id, text);
        ASSERT_TRUE(m_content.Open(m_root + "/Leaderboard.dat"));
        CContentPackBuilder pack(0);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        (void)pack.AddBytes(8);
        ContentSetFillItems(&pack, global);
        ContentSetFillAdventureLeaderboard(&pack, global);
        ASSERT_TRUE(m_content.Write(LB_GOLDEN_PACK, pack));
        ASSERT_TRUE(CTestContentArchive::Load(LB_GOLDEN_PACK));
        CharClient::CCharacter* hero = JoinLocalPlayer(1, 50);
        ASSERT_NE(hero, nullptr);
        ASSERT_TRUE(hero->CreateCoreStats()->SetLevel(50));
        ASSERT_TRUE(hero->GetPlayer()->GetAchievementMgr().SetDoneBit(CONTENT_SET_ACHIEVEMENT_GULL_MASTER));
        s_lbTweenMs = 1000;
        FrameSetTweenClock([] { return s_lbTweenMs; });
    }
    void StopArtUi() override {
        FrameDestroyIfValid(m_prompt);
        FrameUpdate(0, 0, 0);
        FrameSetTweenClock(nullptr);
    }
    void TearDown() override {
        // The prompt goes while the leaderboard context it listens to lives.
        FrameDestroyIfValid(m_prompt);
        m_prompt = 0;
        CharCliLocalOn<GlUiArtGoldenTest>::TearDown();
        ContentReleaseCommon();
        m_content.Close();
    }
    CTestContentArchive m_content;
    CTestStrings m_strings;
    uint32_t m_prompt = 0;
};

TEST_F(GlUiLeaderboardGolden, TheAdventurePromptShowsItsLeaderboard) {
    const void* def = ContentContext()->FindByDataId(ContentSchema::CONTENT_TYPE_LEADERBOARD,
                                                     CONTENT_SET_LEADERBOARD_GULL_RACE);
    ASSERT_NE(def, nullptr);
    m_prompt = AdvPromptOpen(FrameGetRootId(), 25, ADV_MODE_OFFER, nullptr, def);
    ASSERT_NE(m_prompt, 0u);
    for (int i = 0; i < 30; ++i) {
        s_lbTweenMs += 50;
        TextAdvance(1);
        FrameUpdate(0.05f, 0, 0);
    }
    GlUiGeneratedArt::Settle();
    EXPECT_TRUE(GlUiMatchesGolden(GlUiRenderFrame(W, H), "gl-ui-adventure-leaderboard"));
}

}  // namespace
}  // namespace Ui
