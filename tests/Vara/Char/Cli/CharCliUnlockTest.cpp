// Unlocks: permanent and quantity unlocks read from the player's progress
// records, release windows, and what listeners hear when progress changes.

#include "tests/Support/FakeClock.h"
#include "tests/Vara/Char/Cli/CharCliProgressFixture.h"

namespace {

using namespace CharClient;

// Checks how the unlock manager reads a player's progress records and what it tells its listeners.
// SetUp writes three pieces of content: one with a permanent and a quantity unlock, one with a
// quantity unlock inside a release window, and one with no unlock. After the local player joins,
// the tests feed bits and counts for those records and compare the recorder's lines with the
// manager's answers. The window test also moves a fake clock across both ends of the window.
class CUnlockRecorder : public IUnlockMgrNotify, public CTestLines {
public:
    void OnContentUnlocked(const void* content) override { Add("unlocked", content); }
    void OnUnlockProgressChanged(const void* content) override { Add("progress", content); }
    void OnQuantityGained(const void* content, uint32_t gained, uint32_t quantity) override {
        lines.push_back("gained " + std::to_string(ProgressContentId(content)) + " " + std::to_string(gained) + " " +
                        std::to_string(quantity));
    }

private:
    void Add(const char* what, const void* content) {
        lines.push_back(std::string(what) + " " + std::to_string(ProgressContentId(content)));
    }
};

class CharCliUnlock : public CharCliContentTest {
protected:
    static constexpr uint32_t PERMANENT = 80, QUANTITY = 81, WINDOWED = 82;

    void SetUp() override {
        CharCliContentTest::SetUp();
        const uint32_t permanent = Progress(PERMANENT, Content::PROGRESS_DATA_TYPE_BIT, 1u << 8);
        const uint32_t quantity = Progress(QUANTITY, Content::PROGRESS_DATA_TYPE_COUNTER, 1u << 8, 1);
        const uint32_t windowed = Progress(WINDOWED, Content::PROGRESS_DATA_TYPE_COUNTER, 1u << 8, 1);
        // Released from 100 s to 200 s after the start of 2001.
        m_content.Window(windowed, {2001, 1, 1, 0, 1, 40}, {2001, 1, 1, 0, 3, 20});
        const uint32_t both = m_content.Record(0, 1, 40);
        const uint32_t timed = m_content.Record(0, 2, 40);
        m_content.Record(0, 3, 40);  // no unlock
        m_content.Unlock(1, both, permanent, quantity);
        // The 0 leaves this content without a permanent unlock, so its count and its window alone
        // decide.
        m_content.Unlock(2, timed, 0, windowed);
        ASSERT_TRUE(LoadContent());
        JoinLocalPlayer(1, 40);
        m_unlocks = &Context()->GetControlledPlayer()->GetUnlockMgr();
        m_unlocks->AddNotify(&m_rec);
    }
    void TearDown() override {
        m_unlocks->RemoveNotify(&m_rec);
        CharCliContentTest::TearDown();
    }
    // Shares its name with the Content that SetUp uses for the data types. Both work, because a
    // name before :: is looked up among namespaces and types only, not functions.
    static const void* Content(uint32_t id) { return ContentContext()->FindByDataId(0, id); }

    CUnlockMgr* m_unlocks = nullptr;
    CUnlockRecorder m_rec;
};

TEST_F(CharCliUnlock, QuantitiesAndPermanentUnlocksFollowTheProgressRecords) {
    const void* both = Content(1);
    const void* plain = Content(3);
    EXPECT_FALSE(m_unlocks->HasEntry(plain));
    EXPECT_FALSE(m_unlocks->IsUnlocked(plain));  // released, but nothing unlocks it
    EXPECT_FALSE(m_unlocks->IsPermanentPending(plain));
    EXPECT_FALSE(m_unlocks->HasUnlockRule(plain));
    EXPECT_TRUE(m_unlocks->IsPermanentPending(both));

    ASSERT_TRUE(FeedCounts(QUANTITY, {2}));
    // The count goes from 0 to 2, so both numbers are 2: the gain and the quantity now held.
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"gained 1 2 2", "unlocked 1", "progress 1"}));
    EXPECT_TRUE(m_unlocks->IsUnlocked(both));
    EXPECT_TRUE(m_unlocks->IsQuantityOnly(both));
    EXPECT_EQ(m_unlocks->GetQuantityDefault(both), 2u);
    ASSERT_TRUE(FeedCounts(QUANTITY, {1}));  // a drop gains nothing
    // The drop from 2 to 1 leaves out the gained line, but the other two are sent again although
    // the content was unlocked before.
    EXPECT_EQ(m_rec.Take(), (std::vector<std::string>{"unlocked 1", "progress 1"}));

    // Once permanent, the quantity counts only when the check is skipped.
    ASSERT_TRUE(FeedBits(PERMANENT, 1u << 8));
    EXPECT_TRUE(m_unlocks->IsPermanentlyUnlocked(both));
    EXPECT_FALSE(m_unlocks->IsPermanentPending(both));
    EXPECT_FALSE(m_unlocks->IsQuantityOnly(both));
    EXPECT_FALSE(m_unlocks->HasQuantity(both, false));
    EXPECT_TRUE(m_unlocks->HasQuantity(both, true));
    // The count of 1 from the drop is still held; without skipping the check, the permanent unlock
    // hides it and the quantity reads 0.
    EXPECT_EQ(m_unlocks->GetQuantity(both, false), 0u);
    EXPECT_EQ(m_unlocks->GetQuantity(both, true), 1u);
    EXPECT_TRUE(m_unlocks->HasUnlockRule(both));
}

TEST_F(CharCliUnlock, AWindowReleasesFromItsStartUntilItsEnd) {
    const void* timed = Content(2);
    // Fed once, before the clock is moved. The count stays 1 throughout, so the changes below come
    // from the window alone.
    ASSERT_TRUE(FeedCounts(WINDOWED, {1}));
    EXPECT_TRUE(m_unlocks->HasUnlockRule(timed));
    // The start belongs to the window and the end does not: 100 is released with 200 - 100 = 100
    // seconds left, 199 has 1 left, and 200 is closed again.
    const struct {
        uint32_t seconds;
        bool unlocked;
        uint32_t remaining;
    } cases[] = {{50, false, 0}, {99, false, 0}, {100, true, 100}, {150, true, 50}, {199, true, 1}, {200, false, 0}};
    for (const auto& c : cases) {
        // A new clock for each case, set to the start of 2001 plus the case's seconds, in file
        // time ticks.
        CFakeClock clock(0, TIME_FILETIME_2001 + c.seconds * TIME_TICKS_PER_SECOND);
        EXPECT_EQ(m_unlocks->IsUnlocked(timed), c.unlocked) << c.seconds;
        EXPECT_EQ(m_unlocks->GetWindowRemaining(timed), c.remaining) << c.seconds;
        EXPECT_EQ(m_unlocks->GetQuantityDefault(timed), c.unlocked ? 1u : 0u) << c.seconds;
    }
}

}  // namespace
