// The quest context over content of its own: storyline quest lists, the
// places of flagged objectives, the current quest and step, the default
// storyline and the exit toward a record's target map.

#include "Vara/Const/ConstMap.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Quest/QstCliContext.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

using namespace QuestClient;
namespace QS = QuestSchema;

namespace {

// Used to register the type, to add the record and to find it again after loading; all three must
// agree.
constexpr uint32_t CONNECTIONS_TYPE = 300;

// Storyline 1 (objectives indexed, the default storyline): quest 10 with
// children 11 and 12; 11 has child 12 again and 13. Quest 11 has two steps;
// its second step's objectives are one flagged and one not; quest 13's
// first step lists the flagged objective too. Storyline 2 (not indexed)
// starts at quest 13. Storyline 3 has no first quest.
class QstCliContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(QS::CONTENT_TYPE_STORYLINE);
        pack.SetStandardTypeInfo(QS::CONTENT_TYPE_QUEST);
        pack.SetStandardTypeInfo(CONNECTIONS_TYPE);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        // Points to a local builder, so Objective, Slots, Storyline and the Quest overload that
        // builds records may be called only while SetUp runs.
        m_pack = &pack;
        pack.AddBytes(8);  // no record at the null slot's offset
        // Records are built from the leaves up, because a slot needs the offset of a target that
        // already exists: objectives first, then quests 13, 12, 11 and 10, then the storylines.
        m_flagged = Objective(QS::OBJECTIVE_FLAG_INDEXED | 0x1);
        m_plain = Objective(0x4);
        const uint32_t q13 = Quest(ns, 13, {}, {{m_flagged}});
        const uint32_t q12 = Quest(ns, 12, {}, {});
        const uint32_t q11 = Quest(ns, 11, {q12, q13}, {{}, {m_flagged, m_plain}});
        const uint32_t q10 = Quest(ns, 10, {q11, q12}, {{m_plain}});
        // The default storyline is recognised by this table row's guid, so only the first
        // storyline gets it and the other two have none.
        const Guid defaultGuid = CfgTableRowGuid(312);
        // The order of these three calls matters: StorylineAt finds them by position, 0 to 2.
        Storyline(ns, &defaultGuid, q10, QS::STORYLINE_FLAG_INDEX_OBJECTIVES);
        Storyline(ns, nullptr, q13, 0);
        Storyline(ns, nullptr, 0, QS::STORYLINE_FLAG_INDEX_OBJECTIVES);

        // Connections toward the second map of the program's table.
        const ConstMapRedirector* table = ConstMapRedirectors();
        // Both maps come from row 0 of the program's own table, so the expected exit point can be
        // read from that same row instead of being written out in the test.
        m_source = table[0].mapId;
        m_target = table[0].value1;
        // The record's own fields start 36 bytes in. The size, the writes below and m_connections
        // all add the same 36, so they must change together.
        const uint32_t record = pack.RecordOffset(pack.AddRecord(CONNECTIONS_TYPE, 36 + QS::CONNECTIONS_BYTES, ns));
        const uint32_t entries = pack.AddBytes(3 * QS::CONNECTION_BYTES);
        // Each row holds flags, target map and source map. The two unsuitable rows come first, so
        // a search that simply took the first entry would fail.
        const uint32_t rows[3][3] = {{0x1, m_target, m_source},    // skipped
                                     {0x0, m_target + 1, m_source},  // elsewhere
                                     {0x8, m_target, m_source}};
        for (unsigned i = 0; i < 3; ++i)
            for (unsigned w = 0; w < 3; ++w)
                pack.SetU32(entries + QS::CONNECTION_BYTES * i + 4 * w, rows[i][w]);
        pack.SetU32(record + 36 + QS::CONNECTIONS_TARGET_MAP, m_target);
        pack.SetLocalSlot(record + 36 + QS::CONNECTIONS_ENTRIES, entries);
        pack.SetU32(record + 36 + QS::CONNECTIONS_COUNT, 3);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        uint32_t cursor = 0;
        m_connections = static_cast<const uint8_t*>(ContentContext()->GetNext(CONNECTIONS_TYPE, &cursor)) + 36;
    }

    uint32_t Objective(uint32_t flags) {
        const uint32_t objective = m_pack->AddBytes(QS::OBJECTIVE_BYTES);
        m_pack->SetU32(objective + QS::OBJECTIVE_FLAGS, flags);
        return objective;
    }
    // One slot more than needed is reserved, so an empty list still has an offset of its own: two
    // targets take 12 bytes, none takes 4. The count is stored separately by the caller, so the
    // spare slot is not part of the list.
    uint32_t Slots(const std::vector<uint32_t>& targets) {
        const uint32_t slots = m_pack->AddBytes(4 * static_cast<uint32_t>(targets.size() + 1));
        for (unsigned i = 0; i < targets.size(); ++i)
            m_pack->SetLocalSlot(slots + 4 * i, targets[i]);
        return slots;
    }
    // Returns the offset of the quest in the pack, for use as a slot target. The id becomes the
    // record's data id, which is how the one-argument Quest finds the loaded record later.
    uint32_t Quest(uint32_t ns, uint32_t id, const std::vector<uint32_t>& children,
                   const std::vector<std::vector<uint32_t>>& steps) {
        const uint32_t quest = m_pack->RecordOffset(m_pack->AddStandardRecord(
            QS::CONTENT_TYPE_QUEST, ns, nullptr, 0, id, nullptr, nullptr, QS::QUEST_BYTES));
        m_pack->SetLocalSlot(quest + QS::QUEST_CHILDREN, Slots(children));
        m_pack->SetU32(quest + QS::QUEST_CHILD_COUNT, static_cast<uint32_t>(children.size()));
        // A spare step, for the same reason as the spare slot: quest 12 has no steps but still
        // needs a place to point to.
        const uint32_t entries = m_pack->AddBytes(QS::STEP_BYTES * static_cast<uint32_t>(steps.size() + 1));
        for (unsigned s = 0; s < steps.size(); ++s) {
            m_pack->SetLocalSlot(entries + QS::STEP_BYTES * s + QS::STEP_OBJECTIVES, Slots(steps[s]));
            m_pack->SetU32(entries + QS::STEP_BYTES * s + QS::STEP_OBJECTIVE_COUNT,
                           static_cast<uint32_t>(steps[s].size()));
        }
        m_pack->SetLocalSlot(quest + QS::QUEST_STEPS, entries);
        m_pack->SetU32(quest + QS::QUEST_STEP_COUNT, static_cast<uint32_t>(steps.size()));
        return quest;
    }
    void Storyline(uint32_t ns, const Guid* guid, uint32_t firstQuest, uint32_t flags) {
        const uint32_t storyline = m_pack->RecordOffset(m_pack->AddStandardRecord(
            QS::CONTENT_TYPE_STORYLINE, ns, guid, 0, 0, nullptr, nullptr, QS::STORYLINE_BYTES));
        // Without a first quest the slot is left unset, which is the case the third storyline
        // covers.
        if (firstQuest)
            m_pack->SetLocalSlot(storyline + QS::STORYLINE_FIRST_QUEST, firstQuest);
        m_pack->SetU32(storyline + QS::STORYLINE_FLAGS, flags);
    }
    // Unlike the overload above, this returns a pointer to the loaded record, so it works only
    // after Load.
    static const void* Quest(uint32_t id) { return ContentContext()->FindByDataId(QS::CONTENT_TYPE_QUEST, id); }
    // GetNext moves the cursor on by one record per call, so index 0 takes one call and index 2
    // takes three.
    static const void* StorylineAt(uint32_t index) {
        uint32_t cursor = 0;
        const void* storyline = nullptr;
        for (uint32_t i = 0; i <= index; ++i)
            storyline = ContentContext()->GetNext(QS::CONTENT_TYPE_STORYLINE, &cursor);
        return storyline;
    }
    CContentPackBuilder* m_pack = nullptr;
    uint32_t m_flagged = 0, m_plain = 0;
    uint32_t m_source = 0, m_target = 0;
    const void* m_connections = nullptr;
};

TEST_F(QstCliContextTest, StorylinesListEachReachableQuestOnceBreadthFirst) {
    QuestClient::CContext* quests = QuestClientContext();
    EXPECT_EQ(quests->GetStorylineQuests(StorylineAt(0)), nullptr);  // not built yet
    quests->BuildIndexes();
    // Breadth first from quest 10: its children 11 and 12 come next, then 11's children, where 12
    // is already listed and only 13 is added.
    const TArray<const void*>* first = quests->GetStorylineQuests(StorylineAt(0));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->Count(), 4u);
    EXPECT_EQ((*first)[0], Quest(10));
    EXPECT_EQ((*first)[1], Quest(11));
    EXPECT_EQ((*first)[2], Quest(12));  // reached from 10 and from 11: once
    EXPECT_EQ((*first)[3], Quest(13));
    const TArray<const void*>* second = quests->GetStorylineQuests(StorylineAt(1));
    ASSERT_NE(second, nullptr);
    // The missing index flag affects objectives only; the storyline still gets its list of quests,
    // here just quest 13, which has no children.
    EXPECT_EQ(second->Count(), 1u);
    EXPECT_EQ(quests->GetStorylineQuests(StorylineAt(2)), nullptr);  // no first quest

    // The flagged objective's places: quest 11 step 1 and quest 13 step 0,
    // from storyline 1 only (storyline 2 does not index).
    const uint8_t* steps = ContentArenaRange(U32(Quest(11), QS::QUEST_STEPS), 2 * QS::STEP_BYTES);
    // Quest 11's second step has two 4-byte slots, 8 bytes in all: the flagged objective at 0 and
    // the plain one at 4. Each slot's value is turned into a pointer through the arena, giving the
    // address used as the lookup key.
    const uint8_t* objectives = ContentArenaRange(U32(steps + QS::STEP_BYTES, QS::STEP_OBJECTIVES), 8);
    const void* flagged = ContentArenaRange(U32(objectives, 0), 4);
    const void* plain = ContentArenaRange(U32(objectives, 4), 4);
    const TArray<QuestStep>* places = quests->GetObjectivePlaces(flagged);
    ASSERT_NE(places, nullptr);
    ASSERT_EQ(places->Count(), 2u);
    // Places follow the order of the storyline's quest list, so quest 11 comes before quest 13.
    EXPECT_EQ((*places)[0].quest, Quest(11));
    EXPECT_EQ((*places)[0].step, 1u);
    EXPECT_EQ((*places)[1].quest, Quest(13));
    EXPECT_EQ((*places)[1].step, 0u);
    // The plain objective is used by quest 10 and quest 11, both in the indexing storyline, but
    // without its own flag it gets no places.
    EXPECT_EQ(quests->GetObjectivePlaces(plain), nullptr);
    EXPECT_EQ(quests->GetObjectivePlaces(nullptr), nullptr);

    // A second build changes nothing.
    quests->BuildIndexes();
    // If the second build appended to the first, these counts would be 8 and 4.
    EXPECT_EQ(quests->GetStorylineQuests(StorylineAt(0))->Count(), 4u);
    EXPECT_EQ(quests->GetObjectivePlaces(flagged)->Count(), 2u);

    EXPECT_EQ(quests->GetDefaultStoryline(), StorylineAt(0));
}

TEST_F(QstCliContextTest, TheCurrentQuestNeedsTheQuestAndItsStep) {
    QuestClient::CContext* quests = QuestClientContext();
    struct Case {
        uint32_t quest, step;
        bool kept;
    };
    // Steps count from 0, so quest 11 with two steps accepts 1 and refuses 2. Quest 12 has no
    // steps and refuses even 0, and quest 99 does not exist.
    const Case cases[] = {{11, 1, true}, {11, 2, false}, {10, 0, true}, {12, 0, false}, {99, 0, false}};
    for (const Case& c : cases) {
        quests->SetCurrent(c.quest, c.step);
        // A refused pair also clears what was current: after 11 with step 1 is kept, 11 with step
        // 2 leaves a null quest and step 0, not the earlier values.
        EXPECT_EQ(quests->GetCurrent().quest, c.kept ? Quest(c.quest) : nullptr) << c.quest << " " << c.step;
        EXPECT_EQ(quests->GetCurrent().step, c.kept ? c.step : 0u) << c.quest << " " << c.step;
    }
}

TEST_F(QstCliContextTest, TheConnectionPointIsTheExitOfTheSourceMapTowardTheTarget) {
    QuestClient::CContext* quests = QuestClientContext();
    const ConstMapRedirector& exit = ConstMapRedirectors()[0];
    // Filled with -1 so that the 0 expected in point[3] can only come from a lookup that wrote it.
    float point[4] = {-1, -1, -1, -1};
    uint32_t map = 0;
    // Not on the source map: nothing, unless any source will do.
    MissionClientContext()->EnterMap(1, m_source + 1000, 1, 0, false, false);
    EXPECT_EQ(quests->FindConnectionPoint(m_connections, &point, &map, 0), nullptr);
    // This flag lifts the condition on the current map only; the skipped row and the row for
    // another target are still passed over.
    const void* any = quests->FindConnectionPoint(m_connections, &point, &map, CONNECTION_ANY_SOURCE);
    EXPECT_NE(any, nullptr);
    MissionClientContext()->EnterMap(1, m_source, 1, 0, false, false);
    const void* connection = quests->FindConnectionPoint(m_connections, &point, &map, CONNECTION_ASK_FLAG_8);
    ASSERT_NE(connection, nullptr);
    // On the source map the search must settle on the same entry that was found from elsewhere.
    EXPECT_EQ(connection, any);
    EXPECT_EQ(U32(connection, QS::CONNECTION_FLAGS), 0x8u);  // the skipped and the elsewhere ones passed over
    EXPECT_EQ(point[0], static_cast<float>(exit.first[0]));
    EXPECT_EQ(point[1], static_cast<float>(exit.first[1]));
    EXPECT_EQ(point[3], 0.0f);
    EXPECT_EQ(map, m_source);
    // On the target map itself: none.
    MissionClientContext()->EnterMap(1, m_target, 1, 0, false, false);
    // The entries lead out of m_source, so standing on the target map matches none of them. A null
    // record, checked next, also gives null.
    EXPECT_EQ(quests->FindConnectionPoint(m_connections, &point, &map, 0), nullptr);
    EXPECT_EQ(quests->FindConnectionPoint(nullptr, &point, &map, 0), nullptr);
}

}  // namespace
