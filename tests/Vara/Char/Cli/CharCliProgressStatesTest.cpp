// The progression states the other progression contexts read: the PvP
// manager's life (375 makes or replaces it, 376 drops it), rewards, surveys
// by the dispatch word, and what the handlers refuse.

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

class CharCliProgressStates : public CharCliContentTest {
protected:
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
    static std::string Pvp(uint32_t playerId) {
        return MsgPeerWriter(375).Packed(playerId).Packed(5).Packed(6).Byte(7).Packed(1).Packed(9).Packed(2).Packed(0)
            .Packed(3).Packed(77);
    }

    CProgressStates* m_states = nullptr;
};

TEST_F(CharCliProgressStates, ThePvpManagerLivesFromItsCreationToItsRemoval) {
    CPlayer* player = Context()->GetControlledPlayer();
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(377).Packed(1).Packed(4))); }), 1u);  // none yet
    ASSERT_TRUE(Feed(Pvp(1)));
    const CPvpMgr* first = player->GetPvpMgr();
    ASSERT_NE(first, nullptr);
    // A second full state replaces the manager, with a log line.
    const unsigned failures = DataCheckGetFailures();
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Pvp(1))); }), 0u);
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    const CPvpMgr* pvp = player->GetPvpMgr();
    ASSERT_NE(pvp, nullptr);
    // (second 5, first 6, flag 7): neither record exists, the flag is kept.
    EXPECT_EQ(pvp->GetPairFirst(), 0u);
    EXPECT_TRUE(pvp->GetPairFlag());
    EXPECT_EQ(pvp->GetChoiceA(), 1u);
    EXPECT_EQ(pvp->GetChoiceB(), 9u);
    // Upgrades 0 to 3 in order; ids 0 and 77 name no record.
    EXPECT_EQ(pvp->GetWeaponUpgrade(0), 2u);
    EXPECT_EQ(pvp->GetWeaponUpgrade(1), 0u);
    EXPECT_EQ(pvp->GetWeaponUpgrade(2), 3u);
    EXPECT_EQ(pvp->GetWeaponUpgrade(3), 0u);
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
    for (const auto& step : steps)
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(step.message)); }), step.drops) << VaraCharHex(step.message);
    EXPECT_EQ(pvp->GetWeaponUpgrade(3), 1u);
    EXPECT_EQ(pvp->GetRecordC(), 4u);
    EXPECT_EQ(pvp->GetRating(4), 50u);
    EXPECT_EQ(pvp->GetRating(5), 0u);
    // After its removal the manager's messages are dropped.
    ASSERT_TRUE(Feed(MsgPeerWriter(376).Packed(1)));
    for (const std::string& late : {std::string(MsgPeerWriter(377).Packed(1).Packed(5)),
                                    std::string(MsgPeerWriter(376).Packed(1)), std::string(MsgPeerWriter(380))})
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(late)); }), 1u) << VaraCharHex(late);
    EXPECT_EQ(player->GetPvpMgr(), nullptr);
    ASSERT_TRUE(Feed(Pvp(2)));  // another player's: freed with that player
}

TEST_F(CharCliProgressStates, RewardsTakeTheirRecordsAndRefuseATimeOffTheClock) {
    // 410 with empty lists and every optional group absent is still handed on.
    std::string bare = MsgPeerWriter(410).Packed(1).Byte(2).Packed(3).Byte(0).Byte(0).Byte(0);
    bare += std::string(19, '\0');
    ASSERT_TRUE(Feed(bare));
    CRewardState& rewards = m_states->Rewards();
    EXPECT_EQ(rewards.GetRecordCount(), 1u);
    EXPECT_EQ(rewards.GetRecord().c, 3u);
    EXPECT_EQ(rewards.GetRecord().presentGroups, 0u);
    EXPECT_EQ(rewards.GetRecord().listCounts[0], 0u);

    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        std::string message;
        uint32_t drops;
    } steps[] = {
        {MsgPeerWriter(411).Byte(4).Dword(0x3F800000), 0},
        {MsgPeerWriter(411).Byte(5).Dword(0), 1},     // no such rewards record
        {MsgPeerWriter(414).Packed(99).Byte(1), 1},  // no such item
        {MsgPeerWriter(416).Packed(4), 0},
        {MsgPeerWriter(417).Dword(0x40000000).Packed(8), 0},  // 2 s
        {MsgPeerWriter(417).Dword(std::bit_cast<uint32_t>(infinity)).Packed(8), 1},
        {MsgPeerWriter(417).Dword(std::bit_cast<uint32_t>(-1.0f)).Packed(8), 1},
        {MsgPeerWriter(417).Dword(std::bit_cast<uint32_t>(1e10f)).Packed(8), 1},
        {MsgPeerWriter(417).Dword(std::bit_cast<uint32_t>(std::nanf(""))).Packed(8), 1},
    };
    const uint32_t start = AgentWorldGetTime();
    for (const auto& step : steps)
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(step.message)); }), step.drops) << VaraCharHex(step.message);
    EXPECT_FLOAT_EQ(rewards.GetRewardsValue(), 1.0f);
    EXPECT_NE(rewards.GetReward(), nullptr);
    EXPECT_EQ(rewards.GetTimeMs(), start + 2000u);
}

TEST_F(CharCliProgressStates, ASurveyGoesToThePlayerOfTheDispatchWord) {
    const uint32_t kinds[1] = {SURVEY_QUESTION_NUMBERED};
    const SurveyDef def = {4, 1, kinds, 60000};
    struct CContent final : public ISurveyContent {
        const SurveyDef* FindSurvey(uint32_t id) override { return id == 4 ? def : nullptr; }
        uint32_t GetTimeMs() override { return 0; }
        const SurveyDef* def = nullptr;
    } content;
    content.def = &def;
    CharSetSurveyContent(&content);
    CSurveyMgr& surveys = Context()->GetControlledPlayer()->GetSurveyMgr();
    const std::string survey = MsgPeerWriter(472).Packed(3).Packed(4).String(u"Why?");
    ASSERT_TRUE(Feed(survey));  // word 0: the controlled player
    EXPECT_EQ(surveys.GetSurveyCount(), 1u);
    ASSERT_NE(surveys.FindSurvey(3), nullptr);
    EXPECT_EQ(surveys.FindSurvey(3)->GetDefinitionId(), 4u);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(survey)); }), 1u);  // offered twice
    *m_conn->Value() = reinterpret_cast<MsgDispatchValue>(uintptr_t{2});
    ASSERT_TRUE(Feed(MsgPeerWriter(472).Packed(5).Packed(4).String(u"")));
    EXPECT_EQ(Context()->PlayerFind(2)->GetSurveyMgr().GetSurveyCount(), 1u);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(MsgPeerWriter(472).Packed(6).Packed(8).String(u""))); }), 1u);
    *m_conn->Value() = reinterpret_cast<MsgDispatchValue>(uintptr_t{9});
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(survey)); }), 1u);  // no such player
    *m_conn->Value() = nullptr;
    EXPECT_EQ(surveys.GetSurveyCount(), 1u);
    CharSetSurveyContent(nullptr);
}

}  // namespace

namespace {

using namespace CharClient;

class CQuestListener : public IPlayerNotify {
public:
    void OnQuestStateChanged(CPlayer*) override { ++changes; }
    void OnPlayerDeleted(CPlayer* player) override { player->RemoveNotify(this); }
    unsigned changes = 0;
};

class CharCliQuestState : public CharCliContentTest {
protected:
    void SetUp() override {
        CharCliContentTest::SetUp();
        for (uint32_t id : {1u, 2u, 3u})
            m_content.Record(CONTENT_TYPE_QUEST, id, ContentSchema::RECORD_HEADER_BYTES);
        ASSERT_TRUE(LoadContent());
        JoinLocalPlayer(1, 40);
        Context()->GetControlledPlayer()->AddNotify(&m_listener);
        m_quests = &Context()->GetControlledPlayer()->GetProgressStates().Quests();
    }
    static std::string Quest(uint16_t id, uint32_t questId) { return MsgPeerWriter(id).Packed(1).Packed(questId); }
    static const void* QuestDef(uint32_t id) { return ContentContext()->FindByDataId(CONTENT_TYPE_QUEST, id); }

    CQuestState* m_quests = nullptr;
    CQuestListener m_listener;
};

TEST_F(CharCliQuestState, QuestMessagesRefuseWhatTheStateDoesNotAllow) {
    std::string list = MsgPeerWriter(393).Packed(1).Byte(3).Word(1).Word(99).Word(2);  // 99 is no quest
    const struct {
        std::string message;
        uint32_t drops;
    } steps[] = {
        {MsgPeerWriter(399).Packed(1), 1},  // not initialized
        {MsgPeerWriter(396).Packed(1), 0},
        {MsgPeerWriter(396).Packed(1), 0},  // once only: no second notification
        {Quest(385, 3), 0},
        {Quest(385, 3), 1},                 // complete already
        {Quest(385, 7), 1},                 // no such quest
        {Quest(389, 3), 1},                 // no active quest
        {MsgPeerWriter(387).Packed(1), 1},
        {MsgPeerWriter(390).Packed(1).Byte(1).Packed(2), 0},
        {MsgPeerWriter(390).Packed(1).Byte(1).Packed(2), 0},  // unchanged: no notification
        {MsgPeerWriter(390).Packed(1).Byte(1).Packed(8), 1},  // no such successor
        {list, 1},
        {Quest(405, 1), 0},
        {MsgPeerWriter(399).Packed(1), 0},
    };
    for (const auto& step : steps)
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(step.message)); }), step.drops) << VaraCharHex(step.message);
    EXPECT_EQ(m_listener.changes, 2u);  // the initialization and the first availability
    EXPECT_FALSE(m_quests->IsInitialized());
    EXPECT_EQ(m_quests->GetCompletedCount(), 0u);  // emptied by the shutdown
    EXPECT_TRUE(m_quests->IsGuestCompletionAvailable());
}

}  // namespace

namespace {

using namespace CharClient;

// A quest panel: it records what it heard and leaves at the shutdown.
class CQuestPanel : public IQuestNotify {
public:
    void OnActiveQuestChanged(CQuestState*, const void* previous) override {
        events.push_back("changed");
        lastPrevious = previous;
    }
    void OnActiveQuestUpdated(CQuestState*) override { events.push_back("updated"); }
    void OnActiveQuestCompleted(CQuestState*) override { events.push_back("completed"); }
    void OnQuestStateShutdown(CQuestState* quests) override {
        events.push_back("shutdown");
        quests->RemoveNotify(this);
    }
    std::vector<std::string> events;
    const void* lastPrevious = nullptr;
};

class CQuestMarkers : public IQuestMarkers {
public:
    void AddQuestState(CQuestState* quests) override { added.push_back(quests); }
    void RemoveQuestState(CQuestState* quests) override { removed.push_back(quests); }
    std::vector<CQuestState*> added, removed;
};

struct QuestContextCalls {
    static inline std::vector<std::pair<uint32_t, uint8_t>> calls;
    static void Record(uint32_t value, uint8_t flag) { calls.emplace_back(value, flag); }
};

using CharCliActiveQuest = CharCliQuestState;

TEST_F(CharCliActiveQuest, TheActiveQuestTakesItsMessagesAndCompletesWithTheServersTwoSteps) {
    CQuestPanel panel;
    m_quests->AddNotify(&panel);
    const void* quest2 = QuestDef(2);
    m_quests->SetActiveQuest(quest2);  // the story context's choice
    ASSERT_NE(m_quests->GetActiveQuest(), nullptr);
    const struct {
        std::string message;
        uint32_t drops;
    } steps[] = {
        {MsgPeerWriter(387).Packed(1), 0},
        {MsgPeerWriter(400).Packed(1).Packed(5), 0},
        {MsgPeerWriter(404).Packed(1).Packed(6), 0},
        {MsgPeerWriter(401).Packed(1).Packed(7).Byte(8), 0},
        {MsgPeerWriter(402).Packed(1).Packed(9).Byte(10).Packed(11), 0},
        {Quest(385, 2), 1},  // the active quest has not reported complete
        {Quest(389, 3), 1},  // not the active quest
        {Quest(389, 2), 0},
        {Quest(385, 2), 0},
        {Quest(385, 2), 1},  // listed already
    };
    for (const auto& step : steps)
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(step.message)); }), step.drops) << VaraCharHex(step.message);
    const CActiveQuest* active = m_quests->GetActiveQuest();
    EXPECT_EQ(active->GetStep(), 5u);
    EXPECT_EQ(active->GetSecondStep(), 6u);
    EXPECT_EQ(active->GetValue(0), 9u);
    EXPECT_EQ(active->GetValue(1), 10u);
    EXPECT_EQ(active->GetValue(2), 11u);
    EXPECT_TRUE(active->IsComplete());
    EXPECT_TRUE(m_quests->IsCompleted(quest2));
    EXPECT_EQ(panel.events, (std::vector<std::string>{"changed", "updated", "completed"}));

    // 391 and a new choice; then the shutdown tells the panel and drops the quest.
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(MsgPeerWriter(391).Packed(1).Packed(12))); }), 0u);
    EXPECT_EQ(m_quests->GetActiveQuest()->GetValue(0), 12u);
    m_quests->SetActiveQuest(QuestDef(1));
    EXPECT_EQ(panel.lastPrevious, quest2);
    ASSERT_TRUE(Feed(std::string(MsgPeerWriter(396).Packed(1)) + std::string(MsgPeerWriter(399).Packed(1))));
    EXPECT_EQ(panel.events.back(), "shutdown");
    EXPECT_EQ(m_quests->GetActiveQuest(), nullptr);
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(MsgPeerWriter(387).Packed(1))); }), 1u);
}

TEST_F(CharCliActiveQuest, InitializationRegistersOnceAndTheQuestContextTakesMessage395) {
    CQuestMarkers markers;
    ASSERT_TRUE(Feed(MsgPeerWriter(396).Packed(1)));  // no marker context yet
    EXPECT_TRUE(m_quests->IsRegisteredWithContext());
    EXPECT_FALSE(m_quests->IsRegisteredWithMarkers());
    CharCliSetQuestMarkers(&markers);
    ASSERT_TRUE(Feed(std::string(MsgPeerWriter(396).Packed(1)) + std::string(MsgPeerWriter(396).Packed(1))));
    CharCliSetQuestMarkers(nullptr);
    EXPECT_EQ(markers.added, (std::vector<CQuestState*>{m_quests}));
    EXPECT_EQ(m_listener.changes, 1u);  // the player heard the first initialization only

    // 395 without a quest context is read and changes nothing; with one it arrives.
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(MsgPeerWriter(395).Packed(70000).Byte(3))); }), 0u);
    CharCliSetQuestContextOperation(&QuestContextCalls::Record);
    ASSERT_TRUE(Feed(MsgPeerWriter(395).Packed(70001).Byte(4)));
    CharCliSetQuestContextOperation(nullptr);
    EXPECT_EQ(QuestContextCalls::calls, (std::vector<std::pair<uint32_t, uint8_t>>{{70001, 4}}));

    // The player's removal ends both registrations.
    Context()->PlayerRemove(Context()->PlayerFind(1));
    EXPECT_EQ(markers.removed, (std::vector<CQuestState*>{m_quests}));
}

}  // namespace
