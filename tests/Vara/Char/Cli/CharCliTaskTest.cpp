// Task regions through messages 473-483: regions and sub-regions, completed
// tasks, the active sub-region, the repeatable reset and what each refuses.

#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"

namespace {

using namespace CharClient;

// One recorder serves the task manager and a region, so the order of their calls shows in a single
// list. Lines from a region begin with "region-", except "region", which is the manager's report
// of a new one.
class CTaskRecorder : public ITaskMgrNotify, public ITaskRegionNotify, public CTestLines {
public:
    void OnSubRegionEvent(CTaskMgr*, CTaskRegion*, CTaskSubRegion* s, uint32_t value) override {
        Add("event", s->GetSubRegionDataId(), value);
    }
    void OnTaskCompleted(CTaskMgr*, uint32_t dataId) override { Add("completed", dataId); }
    void OnRepeatableTaskReset(CTaskMgr*, uint32_t index) override { Add("reset", index); }
    // The manager passes the content record and not a sub-region object, because a record can be
    // activated while no region holds a sub-region for it. The region's overload of the same name
    // passes the object.
    void OnSubRegionActivated(CTaskMgr*, const void* r) override { Add("active", ProgressContentId(r)); }
    void OnSubRegionDeactivated(CTaskMgr*, const void* r) override { Add("inactive", ProgressContentId(r)); }
    void OnSubRegionAdded(CTaskMgr*, uint32_t regionId, uint32_t commonId) override {
        Add("added", regionId, commonId);
    }
    void OnTaskRegionAdded(CTaskMgr*, uint32_t regionId) override { Add("region", regionId); }
    void OnTaskRegionDestroyed(CTaskRegion* region) override {
        Add("region-destroyed", region->GetRegionId());
        // The region is going away, so the recorder leaves it from inside the call. The fixture's
        // TearDown unregisters from the manager only.
        region->UnregisterNotify(this);
    }
    void OnSubRegionRemoved(CTaskRegion*, CTaskSubRegion* s, uint32_t value) override {
        Add("region-removed", s->GetSubRegionDataId(), value);
    }
    void OnSubRegionActivated(CTaskRegion*, CTaskSubRegion* s) override { Add("region-active", s->GetSubRegionDataId()); }
    void OnSubRegionDeactivated(CTaskRegion*, CTaskSubRegion* s) override {
        Add("region-inactive", s->GetSubRegionDataId());
    }

private:
    void Add(const char* what, uint32_t a) { lines.push_back(std::string(what) + " " + std::to_string(a)); }
    void Add(const char* what, uint32_t a, uint32_t b) {
        lines.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
    }
};

class CharCliTask : public CharCliContentTest {
protected:
    void SetUp() override {
        CharCliContentTest::SetUp();
        // Task 5 is the only repeatable one, which the reset test depends on. The records have to
        // be declared before LoadContent, and ids without a record here, such as 99, serve as
        // unknown ones.
        m_content.SubRegion(5, CharTaskSchema::FLAG_REPEATABLE);
        for (uint32_t id : {6u, 7u, 8u})
            m_content.SubRegion(id, 0);
        ASSERT_TRUE(LoadContent());
        JoinLocalPlayer(1, 40);
        // The manager belongs to the controlled player, so the player must have joined before this
        // pointer is taken.
        m_tasks = &Context()->GetControlledPlayer()->GetTaskMgr();
        m_tasks->RegisterNotify(&m_rec);
    }
    void TearDown() override {
        // This comes before the base TearDown, while the player and its manager still exist.
        m_tasks->UnregisterNotify(&m_rec);
        CharCliContentTest::TearDown();
    }

    static std::string SubRegion(uint32_t regionId, uint32_t value, uint16_t commonId) {
        // The byte 2 is the number of ids that follow, here 11 and 12. It must be changed together
        // with them, or the strings after it would be read from the wrong place.
        return MsgPeerWriter(483).Packed(1).Packed(regionId).Packed(value).Byte(2).Packed(11).Packed(12).String(u"North")
            .String(u"").Word(commonId);
    }
    static const void* Def(uint32_t id) { return ContentContext()->FindByDataId(CharTaskSchema::CONTENT_TYPE_SUB_REGION, id); }
    // The ids come in the region's own order, so a test can see which sub-region moved when
    // another was removed.
    std::vector<uint32_t> SubRegionIds(unsigned region) const {
        std::vector<uint32_t> ids;
        const CTaskRegion* r = m_tasks->GetTaskRegion(region);
        for (unsigned i = 0; i < r->GetSubRegionCount(); ++i)
            ids.push_back(r->GetSubRegion(i)->GetSubRegionDataId());
        return ids;
    }

    CTaskMgr* m_tasks = nullptr;
    CTaskRecorder m_rec;
};

TEST_F(CharCliTask, CompletingATaskRemovesItsSubRegionAndTheLastTakesItsPlace) {
    // The steps build on one another and cannot be reordered: a repeated region or sub-region is
    // refused only because an earlier step added it.
    const struct {
        std::string message;
        uint32_t drops;
    } steps[] = {
        {MsgPeerWriter(477).Packed(1).Packed(100).Byte(3), 0},
        {MsgPeerWriter(477).Packed(1).Packed(100).Byte(4), 1},  // already active
        {SubRegion(100, 31, 5), 0},
        {SubRegion(100, 32, 6), 0},
        {SubRegion(100, 33, 7), 0},
        {SubRegion(100, 34, 6), 1},  // the region holds it
        {SubRegion(999, 1, 8), 1},   // no such region
        {SubRegion(100, 1, 99), 1},  // no such record
        {MsgPeerWriter(473).Packed(1).Packed(100).Word(8).Packed(2), 1},  // not in the region
        {MsgPeerWriter(473).Packed(1).Packed(100).Word(6).Packed(2), 0},
    };
    // A refused message is counted as dropped, but Feed still succeeds, so the connection goes on
    // and the next step can be sent.
    for (const auto& step : steps)
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(step.message)); }), step.drops) << VaraCharHex(step.message);
    // The five accepted messages give one line each, and the five dropped ones give none.
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"region 100", "added 100 5", "added 100 6", "added 100 7",
                                                       "event 6 2"}));
    ASSERT_EQ(m_tasks->GetTaskRegionCount(), 1u);
    CTaskRegion* region = m_tasks->GetTaskRegion(0);
    // The recorder joins the region only now, which is why the lines above come from the manager
    // alone and the later ones from both.
    region->RegisterNotify(&m_rec);
    EXPECT_EQ(region->GetSubRegion(0)->GetFirstName(), std::u16string(u"North"));
    EXPECT_EQ(region->GetSubRegion(0)->GetIds().Count(), 2u);
    EXPECT_TRUE(m_tasks->IsSubRegionKnown(7));
    EXPECT_EQ(m_tasks->GetSubRegionValue(Def(7)), 33u);

    ASSERT_TRUE(Feed(MsgPeerWriter(480).Packed(1).Word(9).Packed(100).Word(5)));
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"region-removed 5 9", "completed 5"}));
    // The order was 5, 6, 7. Removing 5 from the front puts the last one, 7, in its place and
    // leaves 6 where it was.
    EXPECT_EQ(SubRegionIds(0), (std::vector<uint32_t>{7, 6}));
    EXPECT_EQ(m_tasks->GetCompletedCount(), 1u);
    ASSERT_TRUE(Feed(MsgPeerWriter(480).Packed(1).Word(9).Packed(100).Word(6)));  // the last: the rest stay
    EXPECT_EQ(SubRegionIds(0), (std::vector<uint32_t>{7}));
    // Take also empties the list, so the next comparison starts with nothing from the two
    // completions.
    m_rec.Take();

    // Activation reaches the region and the manager; a sub-region added
    // while its record is the active one starts active.
    ASSERT_TRUE(Feed(MsgPeerWriter(481).Packed(1).Word(7).Bytes() + MsgPeerWriter(481).Packed(1).Word(8).Bytes()));
    ASSERT_TRUE(Feed(SubRegion(100, 35, 8)));
    EXPECT_TRUE(region->GetSubRegion(1)->IsActive());
    ASSERT_TRUE(Feed(MsgPeerWriter(482).Packed(1).Word(8)));
    // Record 8 is already active when its sub-region arrives, so "region-active 8" comes even
    // before "added 100 8". Switching from 7 to 8 gives no line for 7 becoming inactive.
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"region-active 7", "active 7", "active 8", "region-active 8",
                                                       "added 100 8", "region-inactive 8", "inactive 8"}));
    EXPECT_EQ(m_tasks->GetActiveSubRegionDef(), nullptr);
    // This destroys the region, so the region pointer must not be used after it.
    ASSERT_TRUE(Feed(MsgPeerWriter(476).Packed(1)));
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"region-destroyed 100"}));
    EXPECT_EQ(m_tasks->GetTaskRegionCount(), 0u);
}

TEST_F(CharCliTask, ProgressAndTheRepeatableReset) {
    // The query is a lambda without captures, so the numbers it answers with have to be static.
    static uint32_t s_current = 0, s_maximum = 0;
    TaskSetObjectiveQuery([](uint32_t objective, uint32_t* current, uint32_t* maximum) {
        *current = s_current;
        *maximum = s_maximum;
        // Only objective 31 exists. The function fills both outputs in any case, so the manager
        // has to go by the result and not by the numbers.
        return objective == 31;
    });
    // The second number of a sub-region is the objective asked for its progress: 31 for task 6 and
    // 40 for task 7.
    ASSERT_TRUE(Feed(MsgPeerWriter(477).Packed(1).Packed(100).Byte(3).Bytes() + SubRegion(100, 31, 6) + SubRegion(100, 40, 7)));
    // Progress is a whole percentage, 3 * 100 / 4 = 75. A maximum of 0 must give 0 instead of a
    // division by zero.
    const struct {
        uint32_t current, maximum, percent;
    } cases[] = {{3, 4, 75}, {0, 4, 0}, {4, 4, 100}, {3, 0, 0}};  // a counter without a maximum: 0
    for (const auto& c : cases) {
        s_current = c.current;
        s_maximum = c.maximum;
        EXPECT_EQ(m_tasks->GetSubRegionProgress(Def(6)), c.percent) << c.current << "/" << c.maximum;
    }
    EXPECT_EQ(m_tasks->GetSubRegionProgress(Def(7)), 0u);  // its objective does not exist
    EXPECT_EQ(m_tasks->GetSubRegionProgress(Def(8)), 0u);  // no sub-region
    // The query is global and would still answer later tests with the numbers of this one.
    TaskSetObjectiveQuery(nullptr);

    // Tasks 5, 6 and 9 completed: 6 is complete even while its sub-region exists.
    ASSERT_TRUE(Feed(MsgPeerWriter(474).Packed(1).Byte(2).Byte(3).Byte(1).Packed(1u << 5 | 1u << 6 | 1u << 9)));
    // The completed bit decides before any objective is asked, since the query has already been
    // removed.
    EXPECT_EQ(m_tasks->GetSubRegionProgress(Def(6)), 100u);
    EXPECT_EQ(m_tasks->GetFirstValue(), 2u);
    m_rec.Take();
    // Only task 5 repeats; every completed task is reported.
    ASSERT_TRUE(Feed(MsgPeerWriter(478).Packed(1)));
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"reset 5", "reset 6", "reset 9"}));
    EXPECT_FALSE(m_tasks->IsTaskCompleted(5));
    EXPECT_TRUE(m_tasks->IsTaskCompleted(6));
    EXPECT_TRUE(m_tasks->IsTaskCompleted(9));
    // Of the three completed tasks only 5 loses its bit. Task 9 has no content record and so keeps
    // its own.
    EXPECT_EQ(m_tasks->GetCompletedCount(), 2u);
    ASSERT_TRUE(Feed(MsgPeerWriter(475).Packed(1).Byte(1).Packed(1u << 3)));
    EXPECT_TRUE(m_tasks->IsSubRegionKnown(3));
    EXPECT_FALSE(m_tasks->IsSubRegionKnown(7));  // replaced by the message's words
    // The message brought one word, which covers ids 0 to 31. An id far beyond it is simply
    // unknown.
    EXPECT_FALSE(m_tasks->IsSubRegionKnown(5000));
    // This looks at the sub-regions that the regions hold and not at the known bits, so 7 is still
    // found after its bit has gone.
    EXPECT_TRUE(m_tasks->HasRegionForSubRegion(7));
    EXPECT_FALSE(m_tasks->HasRegionForSubRegion(5));
}

}  // namespace
