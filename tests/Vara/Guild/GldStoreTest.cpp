// The guild app data store: values kept per group, delivered when new or
// changed, emptied when a refresh no longer names them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Guild/GldStore.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Guild/GldTestSupport.h"

namespace {

using namespace Guild;

// Turns every delivery into one line of text in heard, so a test checks kind, key, index, value
// and order by comparing a single vector.
class CRecordingGuild final : public GuildClient::IGuildInternal {
public:
    explicit CRecordingGuild(const Guid& id) : m_id(id) {}
    const Guid& GetGroupId() const override { return m_id; }
    uint16_t GetShardId() const override { return m_shard; }
    void OnRangeAppData(uint32_t key, uint32_t first, uint32_t second, const char* value) override {
        heard.push_back("range " + std::to_string(key) + " " + std::to_string(first) + "-" + std::to_string(second) +
                        " '" + value + "'");
    }
    void OnIndexedAppData(uint32_t key, uint32_t index, const char* value) override {
        heard.push_back("indexed " + std::to_string(key) + " " + std::to_string(index) + " '" + value + "'");
    }
    // Only data1 of the id is written. IdOf puts its number in the first part of the id, so a
    // value kept for IdOf(9) reads as 9.
    void OnGuidAppData(uint32_t key, const Guid& index, const char* value) override {
        heard.push_back("guid " + std::to_string(key) + " " + std::to_string(index.data1) + " '" + value + "'");
    }
    void OnAppData(uint32_t key, const char* value) override {
        heard.push_back("plain " + std::to_string(key) + " '" + value + "'");
    }
    void OnAppDataComplete() override { heard.push_back("complete"); }

    Guid m_id;
    // No entry in these tests carries this shard, so entries bound to shard 1002 stay unheard
    // until a test sets it.
    uint16_t m_shard = 0xFFFF;
    std::vector<std::string> heard;
};

class CFinder final : public GuildClient::IGuildFinder {
public:
    // Compares whole ids and answers null for a guild that is not listed. With an empty list, data
    // arrives before its guild exists.
    GuildClient::IGuildInternal* FindGuildInternal(const Guid& groupId) override {
        for (CRecordingGuild* guild : guilds)
            if (std::memcmp(&guild->m_id, &groupId, sizeof groupId) == 0)
                return guild;
        return nullptr;
    }
    std::vector<CRecordingGuild*> guilds;
};

class GldStoreTest : public testing::Test {
protected:
    // Packs the entry first, so the store reads bytes as the packer writes them. The index also
    // makes the guid index: 9 gives IdOf(9). A failed assertion leaves only this helper, and the
    // test runs on.
    void Store(unsigned group, EAppDataEntryType type, uint8_t key, const char* value, uint32_t index = 0,
               uint32_t second = 0, uint16_t shard = 0) {
        AppDataEntry entry;
        entry.type = type;
        entry.key = key;
        entry.value = value;
        entry.index = index;
        entry.second = second;
        entry.shard = shard;
        entry.guidIndex = gldtest::IdOf(index);
        TArray<uint8_t> bytes;
        ASSERT_TRUE(GldPackAppDataEntry(entry, &bytes));
        ASSERT_TRUE(m_store.StoreEntry(gldtest::IdOf(group), bytes.Data(), bytes.Count()));
    }

    // Declared before the store that gets its address, so it is built first and destroyed last.
    CFinder m_finder;
    CAppDataStore m_store{&m_finder};
    CRecordingGuild m_guild{gldtest::IdOf(1)};
    CRecordingGuild m_other{gldtest::IdOf(2)};
};

TEST_F(GldStoreTest, AValueIsDeliveredWhenNewOrChangedOnlyAndItsShardDecides) {
    m_finder.guilds = {&m_guild};
    Store(1, APP_DATA_ENTRY_PLAIN, 7, "1;a");
    Store(1, APP_DATA_ENTRY_PLAIN, 7, "1;a");
    Store(1, APP_DATA_ENTRY_PLAIN, 7, "1;b");
    // The guild's shard is still 0xFFFF here, not 1002, so this entry must not be heard.
    Store(1, APP_DATA_ENTRY_INT, 19, "x", 1002, 0, 1002);  // another world's
    m_guild.m_shard = 1002;
    // A value other than "x", because a repeated one could be held back as unchanged and the shard
    // would not be what is tested.
    Store(1, APP_DATA_ENTRY_INT, 19, "y", 1002, 0, 1002);
    EXPECT_EQ(m_guild.heard, (std::vector<std::string>{"plain 7 '1;a'", "plain 7 '1;b'", "indexed 19 1002 'y'"}));
    EXPECT_FALSE(m_store.HasGroup(gldtest::IdOf(2)));
}

TEST_F(GldStoreTest, AGuildMadeLaterHearsEverythingInTypeOrderThenTheCompletion) {
    // Stored in exactly the reverse of the expected order, so arrival order cannot pass for type
    // order. The finder lists no guild, so nothing is heard before DeliverAll.
    Store(1, APP_DATA_ENTRY_GUID, 4, "g", 9);
    Store(1, APP_DATA_ENTRY_RANGE, 31, "r", 3, 7);
    Store(1, APP_DATA_ENTRY_INT, 25, "i", 2);
    Store(1, APP_DATA_ENTRY_PLAIN, 8, "p");
    m_store.DeliverAll(&m_guild);
    EXPECT_EQ(m_guild.heard, (std::vector<std::string>{"plain 8 'p'", "indexed 25 2 'i'", "range 31 3-7 'r'",
                                                       "guid 4 9 'g'", "complete"}));
}

TEST_F(GldStoreTest, ARefreshEmptiesWhatItNoLongerNamesOnceAndOnlyInItsOwnGroup) {
    m_finder.guilds = {&m_guild, &m_other};
    Store(1, APP_DATA_ENTRY_PLAIN, 7, "kept");
    Store(1, APP_DATA_ENTRY_PLAIN, 8, "dropped");
    Store(2, APP_DATA_ENTRY_PLAIN, 8, "other");
    m_guild.heard.clear();
    m_other.heard.clear();
    // Both groups refresh at once; group 2's refresh names nothing new yet.
    m_store.BeginRefresh(gldtest::IdOf(1));
    m_store.BeginRefresh(gldtest::IdOf(2));
    // Naming key 7 again with the same value protects it from being emptied, yet delivers nothing.
    Store(1, APP_DATA_ENTRY_PLAIN, 7, "kept");
    Store(2, APP_DATA_ENTRY_PLAIN, 8, "other");
    m_store.EndRefresh(gldtest::IdOf(1));
    // Key 8 is already empty by now, so a second end adds only another completion.
    m_store.EndRefresh(gldtest::IdOf(1));
    EXPECT_EQ(m_guild.heard, (std::vector<std::string>{"plain 8 ''", "complete", "complete"}));
    // Group 1's end did not end group 2's refresh: its stale entries still go.
    Store(2, APP_DATA_ENTRY_PLAIN, 9, "late");
    m_store.EndRefresh(gldtest::IdOf(2));
    // Key 8 was named again unchanged and stays silent, key 9 is new, and the end adds the
    // completion.
    EXPECT_EQ(m_other.heard, (std::vector<std::string>{"plain 9 'late'", "complete"}));
    // An emptied entry stays readable as an empty string. EXPECT_STREQ would fail on null.
    EXPECT_STREQ(m_store.FindPlainValue(gldtest::IdOf(1), 8, 0), "");
}

TEST_F(GldStoreTest, EndRefreshWithoutDataStillCompletesAndRemovedGroupsAreForgotten) {
    m_finder.guilds = {&m_guild};
    m_store.EndRefresh(gldtest::IdOf(1));
    EXPECT_EQ(m_guild.heard, (std::vector<std::string>{"complete"}));
    Store(1, APP_DATA_ENTRY_PLAIN, 7, "a");
    m_store.RemoveGroup(gldtest::IdOf(1));
    EXPECT_FALSE(m_store.HasGroup(gldtest::IdOf(1)));
    CLogCapture log;
    // The length is given as 2 by hand because the second byte is zero, where a string length
    // would stop at 1.
    EXPECT_FALSE(m_store.StoreEntry(gldtest::IdOf(1), reinterpret_cast<const uint8_t*>("\x09\x00"), 2));
}

}  // namespace
