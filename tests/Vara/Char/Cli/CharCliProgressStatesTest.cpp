// The progression states the other progression contexts read: the PvP
// manager's life (375 makes or replaces it, 376 drops it), surveys by the
// dispatch word, and what the handlers refuse.

#include <bit>
#include <cmath>
#include <limits>

#include "Core/Basics/DataCheck.h"
#include "Engine/Agent/AgTimer.h"
#include "Vara/Char/Cli/CharCliPvp.h"
#include "Vara/Char/Cli/CharCliSurvey.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"

namespace {

using namespace CharClient;

// Feeds hand-written peer messages to a joined client and checks both the state they leave behind
// and how many of them were dropped. The fixture loads a few content records and joins player 1 as
// the controlled player, with player 2 beside it. The PvP test creates, replaces, updates and
// removes one manager in sequence, so its steps depend on their order. The survey test instead
// steers one message type to different players by changing the connection's dispatch value between
// feeds.
class CharCliProgressStates : public CharCliContentTest {
protected:
    // The records are written before LoadContent, and the players join after it. Ids 5, 6 and 77
    // get no record at all, which the PvP message relies on for its unresolved fields.
    void SetUp() override {
        CharCliContentTest::SetUp();
        for (uint32_t id : {1u, 2u, 3u})
            m_content.Record(Content::CONTENT_TYPE_ITEM, id, ContentSchema::RECORD_HEADER_BYTES);
        for (uint32_t id : {4u, 9u})
            m_content.Record(CONTENT_TYPE_PVP_CHOICE, id, ContentSchema::RECORD_HEADER_BYTES);
        m_content.Record(Content::CONTENT_TYPE_REWARD, 4, ContentSchema::RECORD_HEADER_BYTES);
        ASSERT_TRUE(LoadContent());
        JoinLocalPlayer(1, 40);
        EXPECT_TRUE(Feed(Player(2, u"Friend")));
        m_states = &Context()->GetControlledPlayer()->GetProgressStates();
    }
    static const void* Item(uint32_t id) { return ContentContext()->FindByDataId(Content::CONTENT_TYPE_ITEM, id); }
    // The fields after the player are the pair's second (5) and first (6), the flag byte, the two
    // choices 1 and 9, and then the four weapon upgrades 2, 0, 3 and 77.
    static std::string Pvp(uint32_t playerId) {
        return MsgPeerWriter(375).Packed(playerId).Packed(5).Packed(6).Byte(7).Packed(1).Packed(9).Packed(2).Packed(0)
            .Packed(3).Packed(77);
    }

    CProgressStates* m_states = nullptr;
};

TEST_F(CharCliProgressStates, ThePvpManagerLivesFromItsCreationToItsRemoval) {
    CPlayer* player = Context()->GetControlledPlayer();
    // An update such as 377 does not create a manager; it is counted as one drop until a 375 has
    // arrived.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(377).Packed(1).Packed(4))); }), 1u);  // none yet
    ASSERT_TRUE(Feed(Pvp(1)));
    const CPvpMgr* first = player->GetPvpMgr();
    ASSERT_NE(first, nullptr);
    // A second full state replaces the manager, with a log line.
    const unsigned failures = DataCheckGetFailures();
    // Replacing counts as a data check failure but not as a drop, so the two counters are compared
    // separately. The manager is fetched again below because the pointer taken before the
    // replacement may no longer be used.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Pvp(1))); }), 0u);
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    const CPvpMgr* pvp = player->GetPvpMgr();
    ASSERT_NE(pvp, nullptr);
    // (second 5, first 6, flag 7): neither record exists, the flag is kept.
    EXPECT_EQ(pvp->GetPairFirst(), 0u);
    // The flag byte is 7, and a nonzero value reads as true.
    EXPECT_TRUE(pvp->GetPairFlag());
    EXPECT_EQ(pvp->GetChoiceA(), 1u);
    EXPECT_EQ(pvp->GetChoiceB(), 9u);
    // Upgrades 0 to 3 in order; ids 0 and 77 name no record.
    EXPECT_EQ(pvp->GetWeaponUpgrade(0), 2u);
    EXPECT_EQ(pvp->GetWeaponUpgrade(1), 0u);
    EXPECT_EQ(pvp->GetWeaponUpgrade(2), 3u);
    EXPECT_EQ(pvp->GetWeaponUpgrade(3), 0u);
    // The steps run in order on the replacement manager. Upgrade slots are 0 to 3, so slot 4 is
    // refused while slot 3 takes item 1 in place of its empty value. Message 380 carries no player
    // id.
    const struct {
        std::string message;
        uint32_t drops;
    } steps[] = {
        {MsgPeerWriter(381).Packed(1).Byte(4).Packed(1), 1},  // a fifth upgrade
        {MsgPeerWriter(381).Packed(1).Byte(3).Packed(1), 0},
        {MsgPeerWriter(377).Packed(1).Packed(4), 0},
        {MsgPeerWriter(379).Packed(1).Packed(10).Packed(20).Packed(30).Packed(40).Packed(50), 0},
        {MsgPeerWriter(380), 0},
    };
    // Feed returns true even for a dropped message, so the refusal shows in the drop count alone.
    for (const auto& step : steps)
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(step.message)); }), step.drops) << VaraCharHex(step.message);
    EXPECT_EQ(pvp->GetWeaponUpgrade(3), 1u);
    EXPECT_EQ(pvp->GetRecordC(), 4u);
    EXPECT_EQ(pvp->GetRating(4), 50u);
    // Message 379 brought five ratings, indexes 0 to 4; an index past them reads 0.
    EXPECT_EQ(pvp->GetRating(5), 0u);
    // After its removal the manager's messages are dropped.
    ASSERT_TRUE(Feed(MsgPeerWriter(376).Packed(1)));
    // A second removal is a drop as well, just like an update without a manager.
    for (const std::string& late : {std::string(MsgPeerWriter(377).Packed(1).Packed(5)),
                                    std::string(MsgPeerWriter(376).Packed(1)), std::string(MsgPeerWriter(380))})
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(late)); }), 1u) << VaraCharHex(late);
    EXPECT_EQ(player->GetPvpMgr(), nullptr);
    ASSERT_TRUE(Feed(Pvp(2)));  // another player's: freed with that player
}

TEST_F(CharCliProgressStates, ASurveyGoesToThePlayerOfTheDispatchWord) {
    const uint32_t kinds[1] = {SURVEY_QUESTION_NUMBERED};
    const SurveyDef def = {4, 1, kinds, 60000};
    struct CContent final : public ISurveyContent {
        const SurveyDef* FindSurvey(uint32_t id) override { return id == 4 ? def : nullptr; }
        // The clock stands still at 0, so no time passes for a survey during the test.
        uint32_t GetTimeMs() override { return 0; }
        const SurveyDef* def = nullptr;
    } content;
    content.def = &def;
    CharSetSurveyContent(&content);
    CSurveyMgr& surveys = Context()->GetControlledPlayer()->GetSurveyMgr();
    // The first number is the survey's own id (3), the second its definition (4). Lookups go by
    // the former, and a repeated id is refused.
    const std::string survey = MsgPeerWriter(472).Packed(3).Packed(4).String(u"Why?");
    ASSERT_TRUE(Feed(survey));  // word 0: the controlled player
    EXPECT_EQ(surveys.GetSurveyCount(), 1u);
    ASSERT_NE(surveys.FindSurvey(3), nullptr);
    EXPECT_EQ(surveys.FindSurvey(3)->GetDefinitionId(), 4u);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(survey)); }), 1u);  // offered twice
    *m_conn->Value() = reinterpret_cast<MsgDispatchValue>(uintptr_t{2});
    ASSERT_TRUE(Feed(MsgPeerWriter(472).Packed(5).Packed(4).String(u"")));
    EXPECT_EQ(Context()->PlayerFind(2)->GetSurveyMgr().GetSurveyCount(), 1u);
    // Definition 8 is unknown to the content, so this survey is dropped even though player 2
    // exists.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(472).Packed(6).Packed(8).String(u""))); }), 1u);
    *m_conn->Value() = reinterpret_cast<MsgDispatchValue>(uintptr_t{9});
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(survey)); }), 1u);  // no such player
    // The game connection's own word (a pointer) is no player id.
    *m_conn->Value() = static_cast<MsgDispatchValue>(m_conn.get());
    ASSERT_TRUE(Feed(MsgPeerWriter(472).Packed(7).Packed(4).String(u"")));
    *m_conn->Value() = nullptr;
    // Surveys 3 and 7: the one sent under the pointer word went to the controlled player, as with
    // word 0.
    EXPECT_EQ(surveys.GetSurveyCount(), 2u);
    // The content object is a local of this test, so it is taken out of use before it goes out of
    // scope.
    CharSetSurveyContent(nullptr);
}

}  // namespace
