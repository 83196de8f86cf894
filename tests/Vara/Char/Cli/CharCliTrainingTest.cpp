// The training manager over contexts, packages and points the test writes:
// the full report and the messages that change it with what listeners
// hear, and what the hero panel may select or train as a table.

#include <string>
#include <vector>

#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliTraining.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"

namespace {

using namespace CharClient;
namespace TRS = CharTrainingSchema;

// Checks the client's training manager against a small content pack and server messages fed to a
// joined local player. SetUp writes the contexts, packages and points, loads them, registers the
// panel and only then feeds a full report, so each test starts from the same state. The first test
// feeds further messages in order and compares what the panel heard with what the getters return.
// The second asks the rule methods about the starting state, and the third varies the player's
// level and watches which hints are shown.
constexpr uint32_t C1 = 1, C2 = 2, C3 = 3, P1 = 10, P2 = 11, P3 = 12, P4 = 13, P5 = 14, TP = 20, FAR_TP = 21,
                   PREREQ = 70, HINT = 30;

// Turns each change into a line of text. The numbers are the values from before the change, so a
// test reads the new value from the manager's getters to check both sides of it.
class CTrainingPanel final : public ITrainingMgrNotify {
public:
    void OnTrainingPointAcquired(CTrainingMgr*, const void*, uint32_t previous) override {
        events.push_back("point, earned was " + std::to_string(previous));
    }
    void OnContextPackageChanged(CTrainingMgr*, const void*, const void* previous) override {
        events.push_back("package was " + std::to_string(previous ? ProgressContentId(previous) : 0));
    }
    void OnContextPointsSpentChanged(CTrainingMgr*, const void*, uint32_t previous) override {
        events.push_back("context spent was " + std::to_string(previous));
    }
    void OnPackageLevelChanged(CTrainingMgr*, const void*, uint32_t previous) override {
        events.push_back("level was " + std::to_string(previous));
    }
    void OnPackageUnlockChanged(CTrainingMgr*, const void*, uint32_t previous) override {
        events.push_back("unlock was " + std::to_string(previous));
    }
    void OnPackagePointsLevelChanged(CTrainingMgr*, const void*, uint32_t previous) override {
        events.push_back("points level was " + std::to_string(previous));
    }
    void OnTrainingLoaded(CTrainingMgr*) override { events.push_back("loaded"); }
    void OnPointsTotalChanged(CTrainingMgr*, uint32_t previous) override {
        events.push_back("total was " + std::to_string(previous));
    }
    // Covers a manager that goes away while the panel is still registered; in the usual order
    // TearDown has already taken the panel off.
    void OnTrainingMgrDestroyed(CTrainingMgr* training) override { training->UnregisterNotify(this); }
    // Hands over the lines and leaves the list empty, so the next expectation sees only what was
    // heard since this call.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};

class CharCliTraining : public CharCliContentTest {
protected:
    void SetUp() override {
        CharCliContentTest::SetUp();
        CContentPackBuilder& pack = m_content.pack;
        // P4's prerequisite is a bit record for bit 8, the same bit the second test feeds to meet
        // it.
        const uint32_t prereq = Progress(PREREQ, Content::PROGRESS_DATA_TYPE_BIT, 1u << 8);
        const uint32_t c1 = m_content.Record(CONTENT_TYPE_TRAINING_CONTEXT, C1, TRS::CONTEXT_BYTES);
        const uint32_t c2 = m_content.Record(CONTENT_TYPE_TRAINING_CONTEXT, C2, TRS::CONTEXT_BYTES);
        const uint32_t c3 = m_content.Record(CONTENT_TYPE_TRAINING_CONTEXT, C3, TRS::CONTEXT_BYTES);
        // C2 holds points like another context, but they stay out of GetPointsTotal: the report
        // gives it 3 spent and the total is still C1's 4.
        pack.SetU32(c2 + TRS::CONTEXT_FLAGS, TRS::CONTEXT_FLAG_NOT_COUNTED);
        // Writes one package and its level table. Each pair in levels is a level's cost and the
        // unlock value it needs; context and prereqDef are what Record and Progress returned, so
        // those records must exist first. A prereqDef of 0 leaves the prerequisite slot unwritten.
        const auto packageOf = [&](uint32_t id, uint32_t context, const std::vector<std::pair<uint32_t, uint32_t>>& levels,
                                   uint32_t flags = 0, uint32_t prereqDef = 0) {
            const uint32_t package = m_content.Record(CONTENT_TYPE_TRAINING_PACKAGE, id, TRS::PACKAGE_BYTES);
            pack.SetLocalSlot(package + TRS::PACKAGE_CONTEXT, context);
            if (prereqDef)
                pack.SetLocalSlot(package + TRS::PACKAGE_PREREQ, prereqDef);
            const uint32_t entries = pack.AddBytes(static_cast<uint32_t>(levels.size()) * TRS::LEVEL_BYTES + 4);
            for (uint32_t i = 0; i < levels.size(); ++i) {
                pack.SetU32(entries + i * TRS::LEVEL_BYTES + TRS::LEVEL_COST, levels[i].first);
                pack.SetU32(entries + i * TRS::LEVEL_BYTES + TRS::LEVEL_UNLOCK, levels[i].second);
            }
            pack.SetLocalSlot(package + TRS::PACKAGE_LEVELS, entries);
            pack.SetU32(package + TRS::PACKAGE_LEVEL_COUNT, static_cast<uint32_t>(levels.size()));
            pack.SetU32(package + TRS::PACKAGE_FLAGS, flags);
            return package;
        };
        // The costs are running totals, not the price of one level: P1 has one level at 2 points
        // spent, two at 5 and three at 9. With 2 spent, the third level therefore needs 9 - 2 = 7
        // more.
        const uint32_t p1 = packageOf(P1, c1, {{2, 0}, {5, 1}, {9, 2}});
        const uint32_t p2 = packageOf(P2, c1, {{3, 0}});
        packageOf(P3, c1, {{1, 0}}, TRS::PACKAGE_FLAG_NO_TRAINING);
        packageOf(P4, c1, {{1, 0}}, 0, prereq);
        // P5 is the one package in C3, a context the report below never mentions, so it stands for
        // a package whose context has no data.
        packageOf(P5, c3, {{1, 0}});
        const auto steps = [&](std::vector<uint32_t> packages) {
            const uint32_t at = pack.AddBytes(static_cast<uint32_t>(packages.size()) * TRS::STEP_BYTES + 4);
            for (uint32_t i = 0; i < packages.size(); ++i)
                pack.SetLocalSlot(at + i * TRS::STEP_BYTES + TRS::STEP_PACKAGE, packages[i]);
            return at;
        };
        // Order matters here: P1 comes before P2 in C1, and P3 and P4 belong to no step.
        // GetNextStep and the selection rules walk this order.
        pack.SetLocalSlot(c1 + TRS::CONTEXT_STEPS, steps({p1, p2}));
        pack.SetU32(c1 + TRS::CONTEXT_STEP_COUNT, 2);
        // The report carries two words of point bits. Bit 40 is bit 8 of word 1, which is set; bit
        // 900 would be in word 28, past the end, and must read as not held.
        for (const auto& [id, bit] : {std::pair{TP, 40u}, std::pair{FAR_TP, 900u}}) {
            const uint32_t point = m_content.Record(CONTENT_TYPE_TRAINING_POINT, id, TRS::POINT_BYTES);
            pack.SetU32(point + TRS::POINT_BIT, bit);
            pack.SetLocalSlot(point + TRS::POINT_CONTEXT, c1);
            pack.SetLocalSlot(point + TRS::POINT_STEPS, steps({p1}));
            pack.SetU32(point + TRS::POINT_STEP_COUNT, 1);
        }
        WriteHintRecord(pack, HINT, TRAINING_POINT_HINT_GUID);
        ASSERT_TRUE(LoadContent());
        // Kept for the hint test, which sets the player's level through it.
        m_stats = JoinLocalPlayer(1, 40)->CreateCoreStats();
        m_training = &Context()->GetControlledPlayer()->GetTrainingMgr();
        // Registered before the report is fed, since the first test expects to hear "loaded" from
        // it.
        m_training->RegisterNotify(&m_panel);
        // C1: 10 earned, 4 spent, no package; C2 (not counted): 1 and 3; P1: 2 spent, unlock 1.
        ASSERT_TRUE(Feed(MsgPeerWriter(494).Byte(2).Packed(C1).Word(10).Word(4).Packed(0).Packed(C2).Word(1).Word(3).Packed(0)
                             .Byte(1).Packed(P1).Word(2).Packed(1).Byte(2).Packed(0).Packed(1u << 8)));
    }
    void TearDown() override {
        // Null when SetUp stopped before the join, for example because the content failed to load.
        if (m_training)
            m_training->UnregisterNotify(&m_panel);
        CharCliContentTest::TearDown();
    }
    static const void* Find(uint32_t type, uint32_t id) { return id ? ContentContext()->FindByDataId(type, id) : nullptr; }
    static const void* TrainingContext(uint32_t id) { return Find(CONTENT_TYPE_TRAINING_CONTEXT, id); }
    static const void* Package(uint32_t id) { return Find(CONTENT_TYPE_TRAINING_PACKAGE, id); }

    CTrainingMgr* m_training = nullptr;
    CCoreStats* m_stats = nullptr;
    CTrainingPanel m_panel;
};

TEST_F(CharCliTraining, TheReportAndItsUpdatesKeepPointsLevelsAndSelections) {
    EXPECT_EQ(m_panel.Take(), (std::vector<std::string>{"loaded"}));
    EXPECT_EQ(m_training->GetPointsTotal(), 4u);  // context 2's points stay out
    // Two measures of the same package. The 2 points spent reach cost 2 but not 5, which is one
    // level; the unlock value 1 covers the levels that need 0 and 1, which is two. IsLevelTrained
    // follows the points, so level 1 is still untrained.
    EXPECT_EQ(m_training->GetPackageLevelsByPoints(Package(P1)), 1u);
    EXPECT_EQ(m_training->GetPackageLevelsByValue(Package(P1)), 2u);
    EXPECT_TRUE(m_training->IsLevelTrained(Package(P1), 0));
    EXPECT_FALSE(m_training->IsLevelTrained(Package(P1), 1));
    EXPECT_TRUE(m_training->HasTrainingPoint(Find(CONTENT_TYPE_TRAINING_POINT, TP)));
    EXPECT_FALSE(m_training->HasTrainingPoint(Find(CONTENT_TYPE_TRAINING_POINT, FAR_TP)));  // past the words
    // The point's only step is P1, whose first level is trained.
    EXPECT_TRUE(m_training->IsTrainingPointComplete(Find(CONTENT_TYPE_TRAINING_POINT, TP)));
    // The rows build on each other and must stay in this order. P1 goes from 2 to 5 points and
    // gains its second level, then to 6, still short of the 9 for the third.
    const struct {
        std::string message;
        uint32_t drops;
    } steps[] = {
        {MsgPeerWriter(491).Packed(P1).Word(3), 0},  // 5 spent: two levels
        {MsgPeerWriter(491).Packed(P1).Word(1), 0},  // no new level
        {MsgPeerWriter(490).Packed(P1).Byte(2), 0},  // more unlocked, still two levels by points
        {MsgPeerWriter(489).Packed(C1).Packed(P2), 0},
        {MsgPeerWriter(493).Packed(TP), 0},
        {MsgPeerWriter(492).Packed(1).Packed(7), 0},
        {MsgPeerWriter(491).Packed(P5).Word(1), 1},  // its context has no data
        {MsgPeerWriter(491).Packed(99).Word(1), 1},
        {MsgPeerWriter(494).Byte(1).Packed(99).Word(1).Word(1).Packed(0).Byte(0).Byte(0), 1},
    };
    // A refused message is counted as a drop while Feed still returns true, so the two are checked
    // apart.
    for (const auto& step : steps)
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(step.message)); }), step.drops) << VaraCharHex(step.message);
    // The total is still 4 when message 492 arrives, although 491 has spent 4 more points in C1 by
    // then: the total moves with 492, not with the points of a package.
    EXPECT_EQ(m_panel.Take(), (std::vector<std::string>{"points level was 1", "level was 1", "context spent was 4",
                                                        "context spent was 7", "unlock was 1", "package was 0",
                                                        "point, earned was 10", "total was 4"}));
    EXPECT_EQ(m_training->GetPackagePointsSpent(Package(P1)), 6u);
    EXPECT_EQ(m_training->GetContextPointsSpent(TrainingContext(C1)), 8u);
    // The point was already held from the report, yet message 493 still raises the earned points
    // from 10 to 11.
    EXPECT_EQ(m_training->GetContextPointsEarned(TrainingContext(C1)), 11u);
    EXPECT_EQ(m_training->GetContextPackage(TrainingContext(C1)), Package(P2));
    EXPECT_EQ(m_training->GetPointsTotal(), 7u);  // the refused report changed nothing
}

TEST_F(CharCliTraining, OnlyTheNextLevelOfAnOpenPackageTrainsAndSelectionsFollowTheSteps) {
    // The answers are worked out while the table is built, all from the state SetUp left; the loop
    // only reports them. Rows that must be refused are negated, so true is the right answer in
    // each row.
    const struct {
        const char* what;
        bool allowed;
    } cases[] = {
        {"train P1 level 1", m_training->CanTrainLevel(Package(P1), 1)},
        {"train P1 level 2 (not the next)", !m_training->CanTrainLevel(Package(P1), 2)},
        {"train P3 (takes no part)", !m_training->CanTrainLevel(Package(P3), 0)},
        {"train P2 level 0 (no data yet)", m_training->CanTrainLevel(Package(P2), 0)},
        {"train P5 (context without data)", !m_training->CanTrainLevel(Package(P5), 0)},
        {"select P1 (next level not above the unlock)", !m_training->CanSelectPackage(Package(P1), TrainingContext(C1))},
        {"select P2", m_training->CanSelectPackage(Package(P2), TrainingContext(C1))},
        {"select P4 (prerequisite open)", !m_training->CanSelectPackage(Package(P4), TrainingContext(C1))},
        {"select P2 in context 2", !m_training->CanSelectPackage(Package(P2), TrainingContext(C2))},
        {"clear the selection", m_training->CanSelectPackage(nullptr, TrainingContext(C1))},
        {"select in no context", !m_training->CanSelectPackage(Package(P2), nullptr)},
        {"train in context 1", m_training->CanTrainInContext(TrainingContext(C1))},
        {"train a level in context 1", m_training->CanTrainLevelInContext(TrainingContext(C1))},
        {"train a level in no context", !m_training->CanTrainLevelInContext(nullptr)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.allowed) << c.what;
    // Both start at values the answer does not have, which shows that GetNextStep writes them.
    // P1's first level is trained, so the next step is P2 at level 0.
    const void* package = nullptr;
    uint32_t level = 9;
    EXPECT_TRUE(m_training->GetNextStep(TrainingContext(C1), &package, &level));
    EXPECT_EQ(package, Package(P2));
    EXPECT_EQ(level, 0u);
    EXPECT_EQ(m_training->GetPointsNeededForLevel(Package(P1), 2), 7u);
    // With its prerequisite met, P4 still waits for the untrained step of P2
    // that comes before it; 6 unspent points cover level 1 of P1.
    ASSERT_TRUE(FeedBits(PREREQ, 1u << 8));
    EXPECT_FALSE(m_training->CanSelectPackage(Package(P4), TrainingContext(C1)));
    // C1 has 10 - 4 = 6 unspent points and level 1 costs 5 - 2 = 3 more, so the request may go
    // out. Level 0 is refused because it is trained already.
    EXPECT_TRUE(m_training->TrainLevel(Package(P1), 1));
    EXPECT_FALSE(m_training->TrainLevel(Package(P1), 0));
    EXPECT_EQ(m_training->GetPackageLevelsByPoints(Package(P1)), 1u);  // only the server's answer trains it
}

TEST_F(CharCliTraining, ANewPointHintsAtSpendingItBelowTheHighestLevelUnlessTheHintIsHeld) {
    CTestHints hints;
    CharCliSetRuleContexts(&hints);
    // The same point is sent each time, so only the level and the held hint can change the result.
    // At level 80 there is nothing to show.
    const struct {
        uint32_t level;
        bool held;
        std::vector<uint32_t> shown;
    } cases[] = {{10, false, {HINT}}, {10, true, {}}, {80, false, {}}};
    for (const auto& c : cases) {
        ASSERT_TRUE(m_stats->SetLevel(c.level));
        hints.held = c.held ? std::set<uint32_t>{HINT} : std::set<uint32_t>{};
        // Emptied for each case, or the hint from the first one would still be listed in the
        // others.
        hints.shown.clear();
        ASSERT_TRUE(Feed(MsgPeerWriter(493).Packed(TP)));
        EXPECT_EQ(hints.shown, c.shown) << c.level << (c.held ? " held" : "");
    }
    // The hints are a local of this test, so the pointer to them is taken back before they go.
    CharCliSetRuleContexts(nullptr);
}

}  // namespace
