// The progression states the other progression contexts read: the PvP
// manager's life (375 makes it, 376 drops it), surveys by the
// dispatch word, and what the handlers refuse.

#include <bit>
#include <cmath>
#include <limits>

#include "Engine/Agent/AgTimer.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"

namespace {

using namespace CharClient;

class CharCliProgressStates : public CharCliContentTest {
protected:
    void SetUp() override {
        CharCliContentTest::SetUp();
        for (uint32_t id : {1u, 2u, 3u})
            m_content.Record(Content::CONTENT_TYPE_ITEM, id, ContentSchema::RECORD_HEADER_BYTES);
        m_content.Record(CONTENT_TYPE_PVP_RECORD, 9, ContentSchema::RECORD_HEADER_BYTES);
        m_content.Record(Content::CONTENT_TYPE_REWARD, 4, ContentSchema::RECORD_HEADER_BYTES);
        ASSERT_TRUE(LoadContent());
        JoinLocalPlayer(1, 40);
        EXPECT_TRUE(Feed(Player(2, u"Friend")));
        m_states = &Context()->GetControlledPlayer()->GetProgressStates();
    }
    static const void* Item(uint32_t id) { return ContentContext()->FindByDataId(Content::CONTENT_TYPE_ITEM, id); }
    static std::string Pvp(uint32_t playerId) {
        return MsgPeerWriter(375).Packed(playerId).Packed(5).Packed(6).Byte(7).Packed(1).Packed(9).Packed(2).Packed(0)
            .Packed(3).Packed(77);
    }

    CProgressStates* m_states = nullptr;
};

TEST_F(CharCliProgressStates, ThePvpManagerLivesFromItsCreationToItsRemoval) {
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(377).Packed(1).Packed(4))); }), 1u);  // none yet
    ASSERT_TRUE(Feed(Pvp(1)));
    const CPvpMgr* pvp = m_states->GetPvpMgr();
    ASSERT_NE(pvp, nullptr);
    EXPECT_EQ(pvp->GetStateWord(0), 6u);  // (b, a, c)
    ASSERT_NE(Item(1), nullptr);
    EXPECT_EQ(pvp->GetFirstRecord(), Item(1));
    EXPECT_NE(pvp->GetSecondRecord(), nullptr);
    // Upgrades 0 to 3 in order; ids 0 and 77 name no record.
    EXPECT_EQ(pvp->GetWeaponUpgrade(0), Item(2));
    EXPECT_EQ(pvp->GetWeaponUpgrade(1), nullptr);
    EXPECT_EQ(pvp->GetWeaponUpgrade(2), Item(3));
    const struct {
        std::string message;
        uint32_t drops;
    } steps[] = {
        {MsgPeerWriter(381).Packed(1).Byte(4).Packed(1), 1},  // a fifth upgrade
        {MsgPeerWriter(381).Packed(1).Byte(3).Packed(1), 0},
        {MsgPeerWriter(377).Packed(1).Packed(4), 0},
        {MsgPeerWriter(380), 0},
    };
    for (const auto& step : steps)
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(step.message)); }), step.drops) << VaraCharHex(step.message);
    EXPECT_EQ(pvp->GetWeaponUpgrade(3), Item(1));
    EXPECT_EQ(pvp->GetValue(), 4u);
    EXPECT_EQ(pvp->GetOperationCount(), 1u);
    // After its removal the manager's messages are dropped.
    ASSERT_TRUE(Feed(MsgPeerWriter(376).Packed(1)));
    for (const std::string& late : {std::string(MsgPeerWriter(377).Packed(1).Packed(5)),
                                    std::string(MsgPeerWriter(376).Packed(1)), std::string(MsgPeerWriter(380))})
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(late)); }), 1u) << VaraCharHex(late);
    EXPECT_EQ(m_states->GetPvpMgr(), nullptr);
    ASSERT_TRUE(Feed(Pvp(2)));  // another player's: freed with that player
}

TEST_F(CharCliProgressStates, ASurveyGoesToThePlayerOfTheDispatchWord) {
    const std::string survey = MsgPeerWriter(472).Packed(3).Packed(4).String(u"Why?");
    ASSERT_TRUE(Feed(survey));  // word 0: the controlled player
    EXPECT_EQ(m_states->Surveys().GetSurveyCount(), 1u);
    EXPECT_EQ(m_states->Surveys().GetLastB(), 4u);
    EXPECT_TRUE(m_states->Surveys().HasText());
    *m_conn->Value() = reinterpret_cast<MsgDispatchValue>(uintptr_t{2});
    ASSERT_TRUE(Feed(MsgPeerWriter(472).Packed(5).Packed(6).String(u"")));
    const CSurveyMgr& friendSurveys = Context()->PlayerFind(2)->GetProgressStates().Surveys();
    EXPECT_EQ(friendSurveys.GetSurveyCount(), 1u);
    EXPECT_FALSE(friendSurveys.HasText());  // an empty text is none
    *m_conn->Value() = reinterpret_cast<MsgDispatchValue>(uintptr_t{9});
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(survey)); }), 1u);  // no such player
    *m_conn->Value() = nullptr;
    EXPECT_EQ(m_states->Surveys().GetSurveyCount(), 1u);
}

}  // namespace
