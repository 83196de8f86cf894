// The quest manager driven by the server's story messages (385-407) over
// quests the test writes: a quest run through two goals to its end, the
// storyline lists, the refusals that leave the state as it was, the goal
// markers and where the quest continues, and the story requests byte for
// byte at the loopback game peer.

#include <bit>
#include <utility>
#include <string>
#include <vector>

#include "Engine/Text/TextNotation.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliQuest.h"
#include "tests/Vara/Char/CharWorldQueryScope.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"
#include "tests/Vara/Char/Cli/CharCliQuestContent.h"
#include "tests/Vara/Char/Cli/CharCliRequestFixture.h"

namespace {

using namespace CharClient;
namespace QS = CharQuestSchema;

// Quest 10 (storyline 1, reward item 1): goal 1 with steps 101 and 102 (102
// shows its own place), goal 2 with steps 201 (ends the goal) and 202.
// Quest 11 (storyline 2, level 50) and quest 12 (storyline 3) share a
// storyline group; quest 13 has no reward.
void WriteStory(CContentPackBuilder& pack) {
    const uint32_t item = pack.RecordOffset(pack.AddStandardRecord(Content::CONTENT_TYPE_ITEM, 0, nullptr, 0, 1, nullptr,
                                                                   nullptr, ContentSchema::RECORD_HEADER_BYTES));
    const uint32_t group = pack.RecordOffset(pack.AddStandardRecord(QS::CONTENT_TYPE_STORYLINE_GROUP, 0, nullptr, 0, 1,
                                                                    nullptr, nullptr, ContentSchema::RECORD_HEADER_BYTES + 4));
    const uint32_t one = chartest::WriteStorylineRecord(pack, 1);
    const uint32_t two = chartest::WriteStorylineRecord(pack, 2, group);
    const uint32_t three = chartest::WriteStorylineRecord(pack, 3, group);
    chartest::WriteQuestRecord(pack, {.id = 10,
                                      .goals = {{1, {{101}, {102, QS::STEP_FLAG_OWN_LOCATION}}},
                                                {2, {{201, QS::STEP_FLAG_COMPLETES_GOAL}, {202}}}},
                                      .storyline = one,
                                      .rewardItems = {item}});
    chartest::WriteQuestRecord(pack, {.id = 11, .goals = {{3, {{301}}}}, .storyline = two, .level = 50});
    chartest::WriteQuestRecord(pack, {.id = 12, .goals = {{4, {{401}}}}, .storyline = three});
    chartest::WriteQuestRecord(pack, {.id = 13, .goals = {{5, {{501}}}}, .storyline = one});
}

const void* Quest(uint32_t id) { return ContentContext()->FindByDataId(QS::CONTENT_TYPE_QUEST, id); }
const void* Storyline(uint32_t id) { return ContentContext()->FindByDataId(QS::CONTENT_TYPE_STORYLINE, id); }

// A quest panel: it writes down what it heard and leaves when told.
class CStoryPanel final : public IQuestMgrNotify, public IQuestNotify {
public:
    explicit CStoryPanel(CQuestMgr* quests) : m_quests(quests) { quests->RegisterNotify(this); }
    ~CStoryPanel() {
        if (m_quests)
            m_quests->UnregisterNotify(this);
    }
    void OnActiveQuestChanged(CQuestMgr*, CQuest* previous) override {
        events.push_back(previous ? "quest gone" : "quest announced");
        if (CQuest* quest = m_quests->GetActiveQuest())
            quest->RegisterNotify(this);
    }
    void OnActiveStorylineChanged(CQuestMgr*, const void* previous) override {
        events.push_back("storyline after " + Id(previous));
    }
    void OnStorylineFinished(CQuestMgr*, const void* storyline) override { events.push_back("finished " + Id(storyline)); }
    void OnStorylineReset(CQuestMgr*, const void* storyline) override { events.push_back("reset " + Id(storyline)); }
    void OnQuestMgrReset(CQuestMgr* quests) override {
        events.push_back("manager reset");
        quests->UnregisterNotify(this);
        m_quests = nullptr;
    }
    void OnActiveGoalChanged(CQuest* quest, const void* previous) override {
        const void* goal = quest->GetActiveGoal();
        events.push_back("goal " + std::to_string(goal ? QuestGoalGetId(goal) : 0) + " after " +
                         std::to_string(previous ? QuestGoalGetId(previous) : 0));
    }
    void OnQuestCompletionRecorded(CQuest*) override { events.push_back("recorded"); }
    void OnGuestCompletionChanged(CQuest*, bool previous, const void*) override {
        events.push_back(std::string("guest offer was ") + (previous ? "on" : "off"));
    }
    void OnQuestCompleted(CQuest*) override { events.push_back("quest complete"); }
    void OnStepCompleted(CQuest*, const void* step) override { events.push_back("step " + std::to_string(QuestStepGetId(step))); }
    void OnStepChanged(CQuest*, const void* step) override { events.push_back("changed " + std::to_string(QuestStepGetId(step))); }
    void OnStepRevealed(CQuest*, const void* step) override { events.push_back("revealed " + std::to_string(QuestStepGetId(step))); }
    void OnQuestDestroyed(CQuest* quest) override {
        events.push_back("quest destroyed");
        quest->UnregisterNotify(this);
    }

    std::vector<std::string> events;

private:
    static std::string Id(const void* record) { return record ? std::to_string(ProgressContentId(record)) : "none"; }
    CQuestMgr* m_quests;
};

// The marker context: markers are numbered from 1; the controlled
// character stands at the origin unless there is none.
class CTestQuestMarkers final : public IQuestMarkers {
public:
    uint32_t AddQuestMarker(QuestMarkerKind kind, const QuestPoint& point, const void*, bool pointer) override {
        live.push_back({++last, kind, point.x, pointer});
        return last;
    }
    void RemoveQuestMarker(uint32_t handle) override {
        std::erase_if(live, [&](const Placed& placed) { return placed.handle == handle; });
    }
    bool GetControlledPoint(QuestPoint* point) const override {
        *point = {0, 0, 0, 1};
        return controlled;
    }
    void SetQuestPointer(const QuestPoint* point) override { pointerAt = point ? point->x : -1.0f; }

    struct Placed {
        uint32_t handle;
        QuestMarkerKind kind;
        float x;
        bool pointer;
    };
    std::vector<Placed> live;
    uint32_t last = 0;
    bool controlled = true;
    float pointerAt = -1.0f;
};

class CharCliQuest : public CharCliContentTest {
protected:
    void SetUp() override {
        CharCliContentTest::SetUp();
        WriteStory(m_content.pack);
        WriteStoryEnds();
        ASSERT_TRUE(LoadContent());
        m_character = JoinLocalPlayer(1, 40);
        m_quests = &Context()->GetControlledPlayer()->GetQuestMgr();
    }
    static std::string Msg(uint16_t id, std::initializer_list<uint32_t> words) { return PlayerMessage(id, words); }
    static std::string Points(float goalX, float secondX) {
        MsgPeerWriter writer(388);
        writer.Packed(1);
        for (float x : {goalX, secondX}) {
            const uint32_t far = std::bit_cast<uint32_t>(QUEST_POINT_FAR);
            if (x < 0)  // the invalid point
                writer.Dword(far).Dword(far).Dword(far).Packed(0);
            else
                writer.Dword(std::bit_cast<uint32_t>(x)).Dword(0).Dword(0).Packed(1);
        }
        return writer;
    }
    struct Step {
        std::string message;
        uint32_t drops;
    };
    void Run(const std::vector<Step>& steps) {
        for (const Step& step : steps)
            EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(step.message)); }), step.drops) << VaraCharHex(step.message);
    }

    // Storyline 4 (its group picks the first hint) and 5 show markers, 6
    // does not; the progress that ends the hints; quest 14 (storyline 4)
    // with texts: goal 7 with steps 701 and 702, goal 8 with step 801, and
    // items 2 and 1 as its rewards.
    void WriteStoryEnds() {
        CContentPackBuilder& pack = m_content.pack;
        const uint32_t group = m_content.Record(QS::CONTENT_TYPE_STORYLINE_GROUP, 2, QS::STORYLINE_GROUP_BYTES);
        pack.SetU32(group + QS::STORYLINE_GROUP_FLAGS, QS::STORYLINE_GROUP_FLAG_FIRST_HINT);
        const uint32_t four = chartest::WriteStorylineRecord(pack, 4, group, QS::STORYLINE_FLAG_MARKERS);
        chartest::WriteStorylineRecord(pack, 5, 0, QS::STORYLINE_FLAG_MARKERS);
        chartest::WriteStorylineRecord(pack, 6);
        WriteHintRecord(pack, 60, QS::STORY_END_HINT_GUIDS[0]);
        WriteHintRecord(pack, 61, QS::STORY_END_HINT_GUIDS[1]);
        Guid guid;
        GuidFromStr(QS::STORY_END_PROGRESS_GUID, &guid);
        Progress(STORY_GOES_ON, Content::PROGRESS_DATA_TYPE_BIT, 1u << 8, 0, 0, &guid);
        const uint32_t item = m_content.Record(Content::CONTENT_TYPE_ITEM, 2, ContentSchema::ITEM_NAME_TEXT + 4);
        pack.SetU32(item + ContentSchema::ITEM_NAME_TEXT, 902);
        chartest::WriteQuestRecord(pack, {.id = 14,
                                          .goals = {{7, {{701, 0, 971}, {702, 0, 972}}, 0, 917, 927},
                                                    {8, {{801, 0, 981}}, 0, 918, 928}},
                                          .storyline = four,
                                          .rewardItems = {item},
                                          .title = 914,
                                          .name = u"Fourteen"});
    }

    static constexpr uint32_t STORY_GOES_ON = 72;
    CCharacter* m_character = nullptr;
    CQuestMgr* m_quests = nullptr;
};

// The chat lines the quest manager adds: messages by their text, channel
// and display type, texts in notation.
class CQuestChat final : public ICharChatLines {
public:
    void AddMessage(uint32_t textId, uint32_t channel, uint32_t displayType) override {
        lines.push_back(std::to_string(textId) + " on " + std::to_string(channel) + "/" + std::to_string(displayType));
    }
    void AddText(uint32_t channel, TextCoded text) override {
        TArray<char16_t> out;
        TextNotationFormat(text.words, 512, &out);
        std::string narrow(out.Data(), out.Data() + out.Count());
        while (!narrow.empty() && narrow.back() == '\0')
            narrow.pop_back();
        lines.push_back(std::to_string(channel) + ": " + narrow);
    }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

TEST_F(CharCliQuest, AQuestRunsThroughItsGoalsToItsEndAndRefusesWhatIsNotActive) {
    CStoryPanel panel(m_quests);
    Run({
        {Msg(396, {}), 0},
        {MsgPeerWriter(386).Packed(1).Packed(10).Byte(0), 0},
        {Msg(387, {}), 0},
        {Msg(391, {9}), 1},    // the quest has no goal 9
        {Msg(400, {101}), 1},  // no active goal yet
        {Msg(391, {1}), 0},
        {Msg(400, {201}), 1},  // a step of another goal
        {Msg(400, {101}), 0},
        {Msg(400, {102}), 0},  // every step done: goal 1 ends, the server names goal 2
        {Msg(391, {2}), 0},
        {Msg(400, {202}), 0},
        {Msg(385, {10}), 1},   // the active quest is not complete yet
        {Msg(400, {201}), 0},  // the step that ends its goal: the last goal, so the quest
        {Msg(391, {2}), 1},    // a complete quest takes no goal
        {Msg(389, {11}), 1},   // not the active quest
        {Msg(385, {10}), 0},
        {Msg(389, {10}), 0},
    });
    EXPECT_EQ(panel.events, (std::vector<std::string>{"quest announced", "goal 1 after 0", "step 101", "step 102",
                                                      "goal 2 after 1", "step 202", "quest complete",
                                                      "goal 0 after 0", "step 201", "recorded", "quest gone",
                                                      "quest destroyed"}));
    EXPECT_EQ(m_quests->GetActiveQuest(), nullptr);
    EXPECT_EQ(m_quests->GetActiveStoryline(), nullptr);  // cleared with the quest
    EXPECT_EQ(m_quests->GetCompletionOrder(Quest(10)), 0);
    EXPECT_TRUE(m_quests->IsStepCompleted(chartest::QuestStepGuid(202)));
    EXPECT_FALSE(m_quests->IsStepCompleted(chartest::QuestStepGuid(301)));
}

// A player may leave before its quests ever came (a game lost as it
// began): the manager that goes with it still tells its panels, each of
// which lets go of it instead of keeping a pointer to freed memory.
TEST_F(CharCliQuest, AManagerThatGoesBeforeItsQuestsCameTellsItsPanels) {
    ASSERT_FALSE(m_quests->IsInitialized());
    CStoryPanel panel(m_quests);
    Context()->RemoveAll();
    EXPECT_EQ(panel.events, (std::vector<std::string>{"manager reset"}));
}

TEST_F(CharCliQuest, StepMessagesSetFlagsRevealAndRefuseASecondObjective) {
    CStoryPanel panel(m_quests);
    Run({
        {Msg(396, {}), 0},
        {MsgPeerWriter(386).Packed(1).Packed(10).Byte(0), 0},
        {Msg(387, {}), 0},
        {Msg(391, {1}), 0},
        {MsgPeerWriter(401).Packed(1).Packed(101).Byte(1), 0},
        {Msg(403, {101, 7}), 0},
        {Msg(403, {101, 8}), 1},  // an objective is set already
        {Msg(404, {101}), 0},     // still marked by 401: revealed, not shown
        {MsgPeerWriter(401).Packed(1).Packed(101).Byte(0), 0},
        {MsgPeerWriter(402).Packed(1).Packed(102).Byte(2).Packed(9), 0},
        {Msg(404, {999}), 1},
        {MsgPeerWriter(390).Packed(1).Byte(1).Packed(11), 0},
        {MsgPeerWriter(390).Packed(1).Byte(1).Packed(11), 1},  // nothing changes
        {MsgPeerWriter(390).Packed(1).Byte(0).Packed(77), 1},  // no such successor
    });
    const CQuest* quest = m_quests->GetActiveQuest();
    ASSERT_NE(quest, nullptr);
    EXPECT_EQ(quest->GetStep(0).objectiveId, 7u);
    EXPECT_FALSE(quest->GetStep(0).IsHidden());
    EXPECT_EQ(quest->GetStep(1).flags, 2u);  // 402 overwrites the whole word
    EXPECT_TRUE(quest->GetStep(1).IsHidden());
    EXPECT_EQ(quest->GetStep(1).objectiveId, 9u);
    EXPECT_TRUE(quest->IsGuestCompletionAvailable());
    EXPECT_EQ(quest->GetGuestCompletionSuccessorQuestDef(), Quest(11));
    EXPECT_EQ(panel.events, (std::vector<std::string>{"quest announced", "goal 1 after 0", "changed 101",
                                                      "revealed 101", "changed 101", "guest offer was off"}));

    // The reset tells both listeners and empties everything but the storyline quests.
    ASSERT_TRUE(Feed(MsgPeerWriter(394).Packed(1).Byte(1).Word(12)));
    ASSERT_TRUE(Feed(Msg(399, {})));
    EXPECT_EQ(panel.events.back(), "quest destroyed");
    EXPECT_FALSE(m_quests->IsInitialized());
    EXPECT_EQ(m_quests->GetActiveQuest(), nullptr);
    EXPECT_EQ(m_quests->GetStorylineQuestCount(), 1u);
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(Msg(399, {}))); }), 1u);  // not initialized again
}

TEST_F(CharCliQuest, StorylinesAndTheCompletedListFollowTheirMessages) {
    CStoryPanel panel(m_quests);
    CharCliSetQuestConfiguredStoryline([] { return Storyline(2); });
    Run({
        {Msg(396, {}), 0},
        {Msg(405, {1}), 0},
        {Msg(405, {1}), 0},   // already active: nobody hears
        {Msg(405, {2}), 0},
        {Msg(405, {3}), 0},   // replaces the configured storyline: the previous one stays
        {Msg(405, {99}), 1},
        {Msg(392, {1}), 0},
        {MsgPeerWriter(393).Packed(1).Byte(4).Word(13).Word(99).Word(12).Word(10), 1},  // 99 is no quest
        {MsgPeerWriter(398).Word(11), 0},
        {MsgPeerWriter(398).Word(12), 0},  // the same storyline group: replaces 11
        {MsgPeerWriter(398).Word(10), 0},
        {MsgPeerWriter(398).Word(98), 1},
        {MsgPeerWriter(406).Packed(3), 0},
        {MsgPeerWriter(407).Packed(1), 0},
        {MsgPeerWriter(407).Packed(97), 1},
    });
    CharCliSetQuestConfiguredStoryline(nullptr);
    EXPECT_EQ(panel.events, (std::vector<std::string>{"storyline after none", "storyline after 1",
                                                      "storyline after 2", "finished 3", "reset 1"}));
    EXPECT_EQ(m_quests->GetActiveStoryline(), Storyline(3));
    EXPECT_EQ(m_quests->GetPreviousStoryline(), Storyline(1));  // from 392
    // 393 kept 13, 12, 10 in order; resetting storyline 1 took 13 and 10 and their steps.
    EXPECT_EQ(m_quests->GetCompletedQuestCount(), 1u);
    EXPECT_EQ(m_quests->GetCompletedQuest(0), Quest(12));
    EXPECT_TRUE(m_quests->IsStepCompleted(chartest::QuestStepGuid(401)));
    EXPECT_FALSE(m_quests->IsStepCompleted(chartest::QuestStepGuid(501)));
    EXPECT_FALSE(m_quests->IsStepCompleted(chartest::QuestStepGuid(101)));
    // Storyline 3 finished and storyline 1 reset: no storyline quest is left.
    EXPECT_EQ(m_quests->GetStorylineQuestCount(), 0u);

    // A second quest replaces the first without a previous storyline.
    Run({{MsgPeerWriter(386).Packed(1).Packed(10).Byte(0), 0}, {MsgPeerWriter(386).Packed(1).Packed(12).Byte(0), 0}});
    EXPECT_EQ(m_quests->GetActiveStoryline(), Storyline(3));
    EXPECT_EQ(m_quests->GetPreviousStoryline(), nullptr);
    EXPECT_EQ(panel.events.back(), "quest gone");
}

TEST_F(CharCliQuest, GoalMarkersWaitForTheLevelAndForStepsThatShowTheirOwnPlace) {
    CTestQuestMarkers markers;
    CharCliSetQuestMarkers(&markers);
    CCoreStats* stats = m_character->CreateCoreStats();
    ASSERT_TRUE(stats->SetLevel(40));
    Run({{Msg(396, {}), 0}, {MsgPeerWriter(386).Packed(1).Packed(10).Byte(0), 0}, {Msg(387, {}), 0},
         {Msg(391, {1}), 0}, {Points(5, 6), 0}});
    EXPECT_TRUE(markers.live.empty());  // step 102 shows its own place
    EXPECT_EQ(m_quests->GetQuestLocation().x, 5.0f);

    ASSERT_TRUE(Feed(Msg(400, {102})));
    ASSERT_EQ(markers.live.size(), 2u);
    EXPECT_EQ(markers.live[0].kind, QuestMarkerKind::Goal);
    EXPECT_FALSE(markers.live[0].pointer);  // a second point: no pointer
    EXPECT_EQ(markers.live[1].x, 6.0f);
    ASSERT_TRUE(Feed(Points(5, 6)));  // the same points: removed and made anew
    EXPECT_EQ(markers.live[0].handle, 3u);
    ASSERT_TRUE(Feed(Msg(404, {102})));
    EXPECT_TRUE(markers.live.empty());

    // Quest 11 asks for level 50: markers come with the level.
    Run({{MsgPeerWriter(386).Packed(1).Packed(11).Byte(0), 0}, {Msg(391, {3}), 0}, {Points(7, -1), 0}});
    EXPECT_TRUE(markers.live.empty());
    EXPECT_EQ(markers.pointerAt, -1.0f);
    ASSERT_TRUE(stats->SetLevel(50));
    ASSERT_EQ(markers.live.size(), 1u);
    EXPECT_TRUE(markers.live[0].pointer);
    EXPECT_EQ(markers.pointerAt, 7.0f);

    // Without points the nearest tracked quest marker; the first of equals.
    ASSERT_TRUE(Feed(Points(-1, -1)));
    EXPECT_TRUE(markers.live.empty());
    const QuestTrackedMarker tracked[] = {{QUEST_TRACKED_MARKER_KIND, {3, 4, 0, 1}, {1, 2}},
                                          {QUEST_TRACKED_MARKER_KIND, {0, 5, 0, 1}, {3, 4}},
                                          {QUEST_TRACKED_MARKER_KIND, {9, 9, 0, 1}, {5, 6}},
                                          {2, {0, 1, 0, 1}, {7, 8}}};  // not a quest marker
    for (const QuestTrackedMarker& marker : tracked)
        m_quests->OnMarkerAdded(&marker);
    uint32_t first = 0, second = 0;
    EXPECT_EQ(m_quests->GetQuestLocation(&first, &second).x, 3.0f);
    EXPECT_EQ(first + second, 3u);
    EXPECT_EQ(markers.pointerAt, 3.0f);  // the pointer follows the tracked markers
    m_quests->OnMarkerRemoved(&tracked[0]);
    EXPECT_EQ(m_quests->GetQuestLocation(&first, &second).x, 0.0f);
    EXPECT_EQ(second, 4u);
    markers.controlled = false;
    EXPECT_FALSE(QuestPointIsValid(m_quests->GetQuestLocation()));
    markers.controlled = true;
    m_quests->OnMarkerContextDestroyed();
    EXPECT_FALSE(QuestPointIsValid(m_quests->GetQuestLocation()));
    CharCliSetQuestMarkers(nullptr);
}

TEST_F(CharCliQuest, AFinishedStorylineWithMarkersHintsAtWhatComesNextUntilTheStoryGoesOn) {
    CTestHints hints;
    CharCliSetRuleContexts(&hints);
    ASSERT_TRUE(Feed(Msg(396, {})));
    const struct {
        uint32_t storyline;
        bool goesOn;
        std::vector<uint32_t> shown;
    } cases[] = {
        {4, false, {60}},  // its group asks for the first hint
        {5, false, {61}},
        {6, false, {}},    // no markers, no hint
        {4, true, {}},
    };
    for (const auto& c : cases) {
        if (c.goesOn) {
            ASSERT_TRUE(FeedBits(STORY_GOES_ON, 1u << 8));
        }
        hints.shown.clear();
        EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(One(406, c.storyline))); }), 0u);
        EXPECT_EQ(hints.shown, c.shown) << c.storyline;
    }
    CharCliSetRuleContexts(nullptr);
}

class CInstanceWorld final : public ICharWorldQuery {
public:
    bool IsCurrentMapNonDefaultMode() const override { return false; }
    bool IsCurrentMapWvw() const override { return false; }
    bool IsCurrentMapPublic() const override { return false; }
    bool IsCurrentMapTutorial() const override { return false; }
    bool HasConfigContext() const override { return false; }
    bool ConfigContextFlag1() const override { return false; }
    uint32_t GetServerValue(const char*) const override { return 0; }
    bool IsCurrentMapStoryInstance() const override { return instance; }
    bool instance = true;
};

QuestGoalPair s_instancePair = {};
bool s_hasInstancePair = false;

TEST_F(CharCliQuest, AStoryInstanceForAnotherGoalThanTheActiveOneSaysSoInChat) {
    CInstanceWorld world;
    CCharWorldQueryScope worldQuery(&world);
    CQuestChat chat;
    CharSetChatLines(&chat);
    CharCliSetQuestInstanceGoal([](QuestGoalPair* out) { return *out = s_instancePair, s_hasInstancePair; });
    const std::string other = "180367 on 14/9";
    ASSERT_TRUE(Feed(Msg(396, {})));
    const auto check = [&](bool instance, bool hasPair, uint32_t quest, uint32_t goal) {
        world.instance = instance;
        s_hasInstancePair = hasPair;
        s_instancePair = {Quest(quest), goal};
        m_quests->CheckStoryInstanceGoal();
        return chat.Take();
    };
    EXPECT_EQ(check(true, true, 14, 0), std::vector<std::string>{other});  // no active quest
    ASSERT_TRUE(Feed(std::string(MsgPeerWriter(386).Packed(1).Packed(14).Byte(0)) + Msg(391, {7})));
    EXPECT_TRUE(check(true, true, 14, 0).empty());                        // the active goal's instance
    EXPECT_EQ(check(true, true, 14, 1), std::vector<std::string>{other});
    EXPECT_EQ(check(true, true, 10, 0), std::vector<std::string>{other});
    EXPECT_TRUE(check(false, true, 14, 1).empty());  // not in a story instance
    EXPECT_TRUE(check(true, false, 14, 1).empty());  // the quest context names no goal
    CLogCapture::Take();
    EXPECT_TRUE(check(true, true, 14, 5).empty());  // a goal the quest lacks: logged, nothing said
    const std::vector<std::string> logged = CLogCapture::Take();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("questGoalPair.goalIndex < questGoalPair.questDef->GetGoalCount()"), std::string::npos);
    // A quest in its second status is not the instance's either.
    ASSERT_TRUE(Feed(std::string(MsgPeerWriter(386).Packed(1).Packed(14).Byte(2)) + Msg(391, {7})));
    EXPECT_EQ(check(true, true, 14, 0), std::vector<std::string>{other});
    CharCliSetQuestInstanceGoal(nullptr);
    CharSetChatLines(nullptr);
}

TEST_F(CharCliQuest, TheDebugLinesShowTheGoalsStepsAndOnceCompleteTheRewardsToChoose) {
    CQuestChat chat;
    CharSetChatLines(&chat);
    ASSERT_TRUE(Feed(Msg(396, {}) + std::string(MsgPeerWriter(386).Packed(1).Packed(14).Byte(0)) + Msg(391, {7}) + Msg(400, {701})));
    m_quests->GetActiveQuest()->PrintDebugInfo();
    const std::string title = "12: {914}{49787 s1=\" (Name: \"}{49787 s1=\"Fourteen\"}{49787 s1=\" Id: \"}{49780 n1=14}"
                              "{49787 s1=\")\"}";
    EXPECT_EQ(chat.Take(), (std::vector<std::string>{title, "12: {49787 s1=\"\\\\[Goal\\\\]: (Active) \"}{917}",
                                                     "12: {49787 s1=\"  \\\\[Step\\\\]: (Completed) \"}{971}",
                                                     "12: {49787 s1=\"  \\\\[Step\\\\]: \"}{972}"}));
    ASSERT_TRUE(Feed(Msg(400, {702}) + Msg(391, {8}) + Msg(400, {801})));
    ASSERT_TRUE(m_quests->GetActiveQuest()->IsComplete());
    m_quests->GetActiveQuest()->PrintDebugInfo();
    EXPECT_EQ(chat.Take(),
              (std::vector<std::string>{title, "12: {49787 s1=\"\\\\[Goal\\\\]: (Completed) \"}{927}",
                                        "12: {49787 s1=\"\\\\[Goal\\\\]: (Completed) \"}{928}",
                                        "12: {49787 s1=\"Please choose one of the following items for your quest reward "
                                        "by typing \\\" /.questcomplete #\\\". # is the item's data id\"}",
                                        "12: {49787 s1=\"Data id (\"}{49780 n1=2}{49787 s1=\") = \"}{902}"}));
    CharSetChatLines(nullptr);
}

class CharCliQuestRequests : public CharCliRequestTest {
protected:
    void SetUp() override {
        ContentTestStartup();
        CharCliRequestTest::SetUp();
        m_content.Open(m_root);
        WriteStory(m_content.pack);
        ASSERT_TRUE(m_content.Load());
    }
    void TearDown() override {
        CharCliRequestTest::TearDown();
        m_content.Close();
    }
    CTestContent m_content;
};

TEST_F(CharCliQuestRequests, StoryRequestsGoOutOnlyWhenTheQuestAllowsThem) {
    std::vector<bool> results;
    const std::vector<std::string> sent = Sent([&] {
        CPlayer player(3, u"Ann", Guid{}, 0);
        CQuestMgr& quests = player.GetQuestMgr();
        quests.SetActiveQuest(Quest(10), 0);
        results.push_back(quests.GetActiveQuest()->ChooseReward(1));  // not complete
        results.push_back(quests.GetActiveQuest()->SendGuestCompletionAnswer(1));  // no offer
        quests.SetGuestCompletion(true, nullptr);
        results.push_back(quests.GetActiveQuest()->SendGuestCompletionAnswer(1));
        quests.SetActiveQuest(Quest(10), 1);  // complete from the start
        results.push_back(quests.GetActiveQuest()->ChooseReward(300));
        quests.SetActiveQuest(Quest(13), 1);  // no reward to choose
        results.push_back(quests.GetActiveQuest()->ChooseReward(300));
        results.push_back(quests.SendStoryChoice(Quest(12), 3));
        results.push_back(quests.SendStoryRequest());
    });
    EXPECT_EQ(results, (std::vector<bool>{false, false, true, true, true, true, true}));
    // 132: byte 1; 130: var 300, then 0; 128: var 12, byte 3; 131.
    EXPECT_EQ(sent, (std::vector<std::string>{"840001", "8200ac02", "820000", "80000c03", "8300"}));
}

}  // namespace
