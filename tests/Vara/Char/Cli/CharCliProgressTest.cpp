// Progress records through messages 370-372: flags, bit masks and counters
// per lifetime, the checks that refuse a message whole, and what listeners
// hear.

#include "Vara/Char/Cli/CharCliAccountBonus.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"

namespace {

using namespace CharClient;

// Turns progress notifications into text lines, so that the tests can compare what a message
// changed and in which order listeners heard of it. The fixture loads four definitions of
// different data types and then joins a controlled player, whose progress manager turns the fed
// messages into records. A test joins before it expects a message to land, and takes the recorded
// lines between feeds to see the effect of one step at a time. The last test follows the same path
// one stage further, from a counter record into the player's magic find value and tier.
class CProgressRecorder : public IProgressNotify, public CTestLines {
public:
    // The old count comes as an argument while the new one is read from the record, so a line like
    // "lifetime 12 8 0->7" also shows that the count was stored before the listener was called.
    void OnProgressLifetimeChanged(CProgress* record, uint32_t lifetime, uint32_t old) override {
        lines.push_back("lifetime " + std::to_string(record->GetDefinitionId()) + " " + std::to_string(lifetime) +
                        " " + std::to_string(old) + "->" + std::to_string(record->GetCount(lifetime)));
    }
    void OnProgressChanged(CProgress* record) override {
        lines.push_back("changed " + std::to_string(record->GetDefinitionId()));
    }
};

class CharCliProgress : public CharCliContentTest {
protected:
    static constexpr uint32_t BIT = 10, MASK = 11, COUNTER = 12, EMPTY = 13;

    // The third argument is a mask of lifetimes: 0x5 has bits 0 and 2 set, so the flag definition
    // has lifetimes 0 and 2. EMPTY has mask 0 and thus no lifetime, and it gets a GUID so that it
    // can be looked up by one.
    void SetUp() override {
        CharCliContentTest::SetUp();
        Progress(BIT, Content::PROGRESS_DATA_TYPE_BIT, 0x5);
        Progress(MASK, Content::PROGRESS_DATA_TYPE_BIT_MASK, 0x9, 70, 3);  // lifetimes 0 and 3: 3 words each
        Progress(COUNTER, Content::PROGRESS_DATA_TYPE_COUNTER, 0x101, 5);  // lifetimes 0 and 8
        const Guid guid = {0x11, 2, 3, {4}};
        Progress(EMPTY, Content::PROGRESS_DATA_TYPE_MAXIMUM, 0, 1, 0, &guid);
        ASSERT_TRUE(LoadContent());
    }
    // The recorder is a member of the fixture, so it is unregistered while the controlled player
    // can still be reached. One removal is enough because the second registration did not count.
    void TearDown() override {
        if (CPlayer* player = Context()->GetControlledPlayer())
            player->GetProgressMgr().RemoveNotify(&m_progress);
        CharCliContentTest::TearDown();
    }
    // Returns the manager of a freshly joined player 1. Progress messages fed before this call
    // have no player to go to and are dropped.
    CProgressMgr& Joined() {
        JoinLocalPlayer(1, 40);
        CProgressMgr& progress = Context()->GetControlledPlayer()->GetProgressMgr();
        progress.AddNotify(&m_progress);
        progress.AddNotify(&m_progress);  // a second registration is ignored
        return progress;
    }

    CProgressRecorder m_progress;
};

// The magic find table {3, 6, 10} over the counter definition.
class CMagicFindTestContent final : public IMagicFindContent, public IPlayerStatsNotify, public CTestLines {
public:
    // The object installs itself as the magic find content for as long as it lives. It has to be
    // constructed before the player joins if the stats are to find it from the start.
    explicit CMagicFindTestContent(uint32_t progressId) : m_progressId(progressId) { CharSetMagicFindContent(this); }
    ~CMagicFindTestContent() { CharSetMagicFindContent(nullptr); }
    // Reads are counted so that the test can show that the table is fetched once and not again on
    // each change.
    bool GetThresholdTable(TArray<uint32_t>* thresholds) override {
        ++tableReads;
        const uint32_t table[3] = {3, 6, 10};
        thresholds->Assign(table, 3);
        return true;
    }
    const void* GetProgressDef() override { return ProgressDefFind(m_progressId); }
    void OnMagicFindChanged(CPlayerStats* stats, uint32_t previous) override {
        lines.push_back("value " + std::to_string(previous) + "->" + std::to_string(stats->GetMagicFindValue()));
    }
    void OnMagicFindTierChanged(CPlayerStats* stats, uint32_t previous) override {
        lines.push_back("tier " + std::to_string(previous) + "->" + std::to_string(stats->GetTier()));
    }
    unsigned tableReads = 0;

private:
    uint32_t m_progressId;
};

TEST_F(CharCliProgress, CountsFlagsAndMasksArriveByLifetime) {
    CProgressMgr& progress = Joined();
    ASSERT_TRUE(FeedCounts(COUNTER, {2, 7}));
    ASSERT_TRUE(FeedBits(BIT, 0x4));
    // Each lifetime of a counter reports in ascending order, followed by one "changed" line for
    // the record. A flag message gives the "changed" line alone.
    EXPECT_EQ(m_progress.Take(),
              (std::vector<std::string>{"lifetime 12 0 0->2", "lifetime 12 8 0->7", "changed 12", "changed 10"}));
    const CProgress* counter = progress.Find(COUNTER);
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->GetMaxValue(), 7u);
    // Lifetime 8 holds 7, which reaches the target of 5. The record as a whole is complete only
    // when its other lifetime gets there too.
    EXPECT_TRUE(counter->IsCompleteFor(8));
    EXPECT_FALSE(counter->IsComplete());  // lifetime 0 holds 2 of 5
    EXPECT_TRUE(progress.Find(BIT)->IsSet(2));
    // The flags came as 0x4, so lifetime 2 is set and lifetime 0 stays clear.
    EXPECT_EQ(progress.Find(BIT)->GetValue(0), 0u);

    // 70 bits: three words per lifetime; six words fill lifetimes 0 and 3.
    ASSERT_TRUE(FeedMask(MASK, {0x7, 0, 0x20, 0x1, 0, 0}));
    const CProgress* mask = progress.Find(MASK);
    ASSERT_NE(mask, nullptr);
    // Lifetime 0 has three bits from 0x7 in word 0 and one from 0x20 in word 2. That last one is
    // bit 2 * 32 + 5 = 69, the highest of the 70.
    EXPECT_EQ(mask->CountBits(0), 4u);
    EXPECT_TRUE(mask->IsBitSet(0, 69));
    EXPECT_TRUE(mask->IsCompleteFor(0));
    EXPECT_FALSE(mask->IsCompleteFor(3));
    EXPECT_FALSE(mask->IsBitSet(3, 5000));  // beyond the stored words: clear
    // Three words: lifetime 0 is replaced, lifetime 3 keeps its bits.
    ASSERT_TRUE(FeedMask(MASK, {0x1, 0, 0}));
    EXPECT_EQ(mask->CountBits(0), 1u);
    EXPECT_EQ(mask->CountBits(3), 1u);
    // One record each for the counter, the flags and the mask; EMPTY was not fed and so has none.
    EXPECT_EQ(progress.GetCount(), 3u);
}

TEST_F(CharCliProgress, AMessageThatDoesNotFitItsDefinitionChangesNothing) {
    CProgressMgr& progress = Joined();
    ASSERT_TRUE(FeedCounts(COUNTER, {1, 1}));
    // Discards the lines of the valid message, so that anything recorded later would come from a
    // refused one.
    m_progress.Take();
    // A counter message needs exactly one count per lifetime, here two. A mask message needs whole
    // lifetimes of three words, so three or six words fit and four do not. The message number must
    // also match the definition's data type.
    const struct {
        const char* what;
        std::string message;
    } cases[] = {
        // The counts are checked before any is stored.
        {"three counts for two lifetimes", MsgPeerWriter(372).Packed(COUNTER).Raw(Words8({9, 9, 9}))},
        {"one count for two lifetimes", MsgPeerWriter(372).Packed(COUNTER).Raw(Words8({9}))},
        {"four words for three per lifetime", MsgPeerWriter(371).Packed(MASK).Raw(Words8({1, 1, 1, 1}))},
        {"a counter written as flags", MsgPeerWriter(370).Packed(COUNTER).Word(1)},
        {"flags written as a counter", MsgPeerWriter(372).Packed(BIT).Raw(Words8({1, 1}))},
        {"an unknown definition", MsgPeerWriter(372).Packed(999).Raw(Words8({1, 1}))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(c.message)); }), 1u) << c.what;
        EXPECT_TRUE(m_progress.Take().empty()) << c.what;
    }
    EXPECT_EQ(progress.Find(COUNTER)->GetCount(0), 1u);
    EXPECT_EQ(progress.Find(COUNTER)->GetCount(8), 1u);
    // A refused message does not leave an empty record behind either.
    EXPECT_EQ(progress.Find(MASK), nullptr);
    EXPECT_EQ(progress.Find(BIT), nullptr);
}

TEST_F(CharCliProgress, LookupsAnswerForDefinitionsWithoutRecordsOrLifetimes) {
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(FeedCounts(COUNTER, {1, 1})); }), 1u);  // no controlled player yet
    CProgressMgr& progress = Joined();
    // PROGRESS_LIFETIMES is one past the last lifetime and stands for "none", both for an unknown
    // GUID and for a definition whose mask is 0.
    EXPECT_EQ(CProgressMgr::GetFirstLifetime(Guid{0x99, 0, 0, {}}), PROGRESS_LIFETIMES);
    const Guid guid = {0x11, 2, 3, {4}};
    EXPECT_EQ(CProgressMgr::GetFirstLifetime(guid), PROGRESS_LIFETIMES);  // a definition without lifetimes
    // An empty list fits a definition with no lifetimes and still creates a record. With no
    // lifetime left to fill, that record counts as complete and its largest value is 0.
    ASSERT_TRUE(FeedCounts(EMPTY, {}));
    const CProgress* empty = progress.FindByGuid(guid);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->IsComplete());
    EXPECT_EQ(empty->GetMaxValue(), 0u);
    // The counts dropped before the join were not kept for later.
    EXPECT_EQ(progress.Find(COUNTER), nullptr);
}

TEST_F(CharCliProgress, TheControlledPlayersMagicFindFollowsItsProgressEntryAndOthersReadZero) {
    CMagicFindTestContent magicFind(COUNTER);
    Joined();
    CPlayerStats& stats = Context()->GetControlledPlayer()->GetPlayerStats();
    stats.RegisterNotify(&magicFind);
    EXPECT_EQ(stats.GetTierCount(), 3u);
    EXPECT_EQ(stats.GetTierSpan(), 3u);  // no entry yet: value 0 below the first threshold
    // The counter's largest lifetime value is the magic find value.
    ASSERT_TRUE(FeedCounts(COUNTER, {2, 7}));
    // 7 has passed the thresholds 3 and 6, hence tier 2. Progress within the tier is 7 - 6 = 1,
    // and the next threshold is 10.
    EXPECT_EQ(magicFind.Take(), (std::vector<std::string>{"value 0->7", "tier 0->2"}));
    EXPECT_EQ(stats.GetTierProgress(), 1u);
    EXPECT_EQ(stats.GetNextTierValue(), 10u);
    ASSERT_TRUE(FeedBits(BIT, 0x4));  // another definition: nothing
    ASSERT_TRUE(FeedCounts(COUNTER, {2, 8}));
    // 8 is still below 10, so the value is reported without a tier change. The flag message before
    // it left no line.
    EXPECT_EQ(magicFind.Take(), std::vector<std::string>{"value 7->8"});
    ASSERT_TRUE(FeedCounts(COUNTER, {12, 8}));
    EXPECT_EQ(magicFind.Take(), (std::vector<std::string>{"value 8->12", "tier 2->3"}));
    // 12 is past the last threshold: there is no further tier to span, and the next value stays at
    // 10.
    EXPECT_EQ(stats.GetTierSpan(), 0u);
    EXPECT_EQ(stats.GetNextTierValue(), 10u);
    // Another player's stats follow nothing.
    ASSERT_TRUE(Feed(Player(2, u"Friend")));
    EXPECT_EQ(Context()->PlayerFind(2)->GetPlayerStats().GetMagicFindValue(), 0u);
    EXPECT_EQ(magicFind.tableReads, 1u);
    // The listener is a local that ends with this test, before TearDown runs, so it is
    // unregistered here.
    stats.UnregisterNotify(&magicFind);
}

}  // namespace
