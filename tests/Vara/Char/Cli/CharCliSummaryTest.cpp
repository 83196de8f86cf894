// The guesting state and the account summary with their preference chunks,
// on account packs the tests write with the pack writer and read back
// through the preference registry's version tables.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Core/Platform/Common/MemCategory.h"
#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Char/Cli/CharCliSummary.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/PrGuesting.h"
#include "Vara/Pref/PrInt.h"
#include "tests/Support/TestPlatform.h"

namespace {

using namespace CharClient;

// The first version of "plrs", written here from its field table.
#pragma pack(push, 1)
struct PlrsV0 {
    // The fields follow one another without padding, so pvpGlory sits at byte 6 and playStamp at
    // byte 23. The pack writer reads this record through the version 0 field table, so the order
    // and the widths here must stay those of that table.
    uint32_t awesomePoints;
    uint8_t legendaryItems, mapProgress;
    uint32_t pvpGlory;
    uint8_t storyComplete;
    uint32_t wvwKills, dirty, playTime, playStamp;
};
#pragma pack(pop)
// 4 + 2 + 4 + 1 + 16 = 27 bytes. With natural alignment the struct would take 32, and every field
// from pvpGlory on would be read from the wrong offset.
static_assert(sizeof(PlrsV0) == 27);

// Progress values by record, account figures, tiers of ten, ranks of level + 100.
class CSummarySource final : public IAccountSummarySource {
public:
    bool IsReady() override { return ready; }
    // A record matches when both its Guid bytes and its part agree. On a miss the function returns
    // false and leaves *value untouched, so the caller's own default stands.
    bool GetProgressValue(const Guid& record, unsigned part, uint32_t* value) override {
        for (const auto& [r, v] : values)
            if (std::memcmp(&record, r.words, sizeof record) == 0 && part == r.part) {
                *value = v;
                return true;
            }
        return false;
    }
    void GetAccountFigures(SummaryAccountFigures* out) override { *out = figures; }
    uint32_t GetUnlockedRewardBits(uint32_t) override { return rewardBits; }
    // The medal kind is ignored, so all medals step together: 9 is tier 0, 12 is tier 1 and 25 is
    // tier 2.
    uint32_t GetMedalTier(uint32_t, uint32_t value) override { return value / 10; }
    uint32_t GetWvwRank(uint32_t level) override { return level + 100; }
    uint32_t GetWvwRankMax() override { return 500; }
    bool ready = true;
    std::vector<std::pair<SummaryProgressRecord, uint32_t>> values;
    SummaryAccountFigures figures;
    uint32_t rewardBits = 0;
    // An existing record gets its value replaced in place. A second entry would never be seen,
    // because the lookup above returns the first match.
    void Set(const SummaryProgressRecord& record, uint32_t value) {
        for (auto& [r, v] : values)
            if (std::memcmp(r.words, record.words, sizeof r.words) == 0) {
                v = value;
                return;
            }
        values.push_back({record, value});
    }
};

// The tests write a chunk with Pack or Gusu, and Import reads it back through the registry into
// m_prefs, where they check the result. Export helpers write the same kind of pack again, so whole
// packs can be compared as strings.
class CharCliAccountPrefs : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        // The registry is shared by all tests in the process. It is emptied here before the client
        // chunks are registered, and again in TearDown, so no registration is carried from one
        // test to the next.
        PrefResetRegistry();
        PrefRegisterClientChunks();
        // The save request is a plain callback with a context pointer. Here the pointer is
        // m_saves, so a test can count how many saves were asked for.
        m_prefs.SetSaveRequest([](void* count) { ++*static_cast<int*>(count); }, &m_saves);
    }
    void TearDown() override {
        PrefResetRegistry();
        TestPlatformFixture::TearDown();
    }

    // An account pack with one chunk, as bytes of the 32-bit layout.
    static std::string Pack(uint32_t code, unsigned version, const PackFieldDef* schema, const void* record) {
        // The pack stays owned by this function until Release. The bytes are copied out into a
        // string with an explicit length, because the pack data can contain zero bytes.
        IPackFile* pack = PackFileCreateEmpty(PackFourCC("acct"));
        pack->WriteChunk(code, version, schema, record);
        TArray<uint8_t> bytes;
        EXPECT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_32));
        pack->Release();
        return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
    }
    // Reads the bytes back with every account chunk at its current version.
    static IPackFile* Open(const std::string& bytes) {
        IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
        EXPECT_NE(pack, nullptr);
        // EXPECT_NE only records the failure and goes on, so null has to be handled before the
        // pack is used.
        if (!pack)
            return nullptr;
        unsigned count = 0;
        const PrefRegistration* list = PrefGetRegistrations(PREF_LOCATION_ACCOUNT, &count);
        // Filter brings each chunk to the version registered for the account location, which is
        // how a version 0 chunk can be imported by code that knows only the current record. The
        // caller owns the returned pack and must release it.
        EXPECT_TRUE(pack->CanFilter(count, list));
        pack->Filter(count, list, nullptr);
        return pack;
    }
    void Import(const std::string& bytes, uint32_t homeShard = 1001) {
        // An empty string means that there is no pack at all, and both imports then receive null.
        // Otherwise one opened pack serves both imports and is released only after the second.
        IPackFile* pack = bytes.empty() ? nullptr : Open(bytes);
        m_prefs.ImportSummary(pack);
        m_prefs.GetGuesting().Import(pack, homeShard);
        if (pack)
            pack->Release();
    }
    std::string ExportSummary() {
        // The new pack has the same type code and is written with the same bitness as in Pack, so
        // the two results can be compared byte for byte.
        IPackFile* pack = PackFileCreateEmpty(PackFourCC("acct"));
        m_prefs.ExportSummary(pack);
        TArray<uint8_t> bytes;
        EXPECT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_32));
        pack->Release();
        return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
    }
    static std::string Gusu(std::vector<PrefPackGuestingSummaryEntry> entries) {
        // The record only points at the entries. They are a by-value parameter and so outlive the
        // call to Pack, which reads them.
        PrefPackGuestingSummary record = {static_cast<uint32_t>(entries.size()), entries.data()};
        return Pack(PREF_CHUNK_GUESTING_SUMMARY, 1, PREF_PACK_GUESTING_SUMMARY_V1, &record);
    }
    static PrefPackPlayerSummary FullRecord() {
        // Zeroing first leaves the unused living world slots with category id 0, which the import
        // treats as empty. The fields set below all hold different numbers, so two swapped fields
        // would show up in a comparison.
        PrefPackPlayerSummary r = {};
        r.awesomePoints = 12345;
        r.legendaryItems = 7;
        r.mapProgress = 200;
        r.pvpGlory = 9000;
        r.storyComplete = 0x05;
        r.wvwKills = 333;
        r.charSelectMedalDirtyBits = 0x42;
        r.addictionPlayTimeSeconds = 3600;
        r.addictionTimeStampSecondsUtc2001 = 700000000;
        r.achDailyCompleteCount = 3;
        r.achDailyExpirationTimeStampSecondsUtc2001 = 700003600;
        r.achMonthlyCompleteCount = 9;
        r.achMonthlyExpirationTimeStampSecondsUtc2001 = 702000000;
        r.achLivingWorldCompleteCount[0] = 4;
        r.achLivingWorldCompleteCount[1] = 6;
        r.achLivingWorldCategoryId[0] = 88;
        r.achLivingWorldCategoryId[1] = 99;
        // The highest and the lowest bit are both set, so a loss at either end of the word would
        // be noticed.
        r.achUnlockedRewardBits = 0x80000001;
        r.masteryStat = 21;
        r.pvpStat = 22;
        r.wvwStat = 140;
        r.vipLevel = 12;
        r.vipActive = 1;
        return r;
    }

    CAccountPrefs m_prefs;
    int m_saves = 0;
};

TEST_F(CharCliAccountPrefs, PlrsRoundTripsByteForByte) {
    const PrefPackPlayerSummary record = FullRecord();
    const std::string bytes = Pack(PREF_CHUNK_PLAYER_SUMMARY, 3, PREF_PACK_PLAYER_SUMMARY_V3, &record);
    Import(bytes);
    const AccountSummary& s = m_prefs.GetAccountSummary();
    EXPECT_EQ(s.awesomePoints, 12345u);
    // The chunk stores map progress as a byte where 255 is complete, so 200 becomes about 0.784.
    EXPECT_FLOAT_EQ(s.mapProgress, 200.0f / 255.0f);
    ASSERT_EQ(s.permanentCategories.Count(), 2u);
    EXPECT_EQ(s.permanentCategories[1].id, 99u);
    EXPECT_TRUE(s.vipActive);
    // This needs the export to undo each conversion exactly: 0.784 must round back to 200, and the
    // two categories must return to slots 0 and 1 with the other slots zero.
    EXPECT_EQ(ExportSummary(), bytes);
}

TEST_F(CharCliAccountPrefs, PlrsImportBoundsItsValues) {
    // Each case edits a fresh FullRecord, so the cases do not influence one another. The value
    // 0xFFFFFFF0 is -16 when read as signed; an unsigned comparison with the lower bound of 1
    // would let it through as a huge rank.
    struct Case {
        const char* what;
        void (*edit)(PrefPackPlayerSummary*);
        void (*check)(const AccountSummary&);
    } cases[] = {
        {"wvw 0", [](PrefPackPlayerSummary* r) { r->wvwStat = 0; },
         [](const AccountSummary& s) { EXPECT_EQ(s.wvwStat, 1u); }},
        {"wvw negative", [](PrefPackPlayerSummary* r) { r->wvwStat = 0xFFFFFFF0; },
         [](const AccountSummary& s) { EXPECT_EQ(s.wvwStat, 1u); }},
        {"vip 25, active 7", [](PrefPackPlayerSummary* r) { r->vipLevel = 25, r->vipActive = 7; },
         [](const AccountSummary& s) {
             // A level of 25 is cut to 20, while any nonzero active byte, such as 7, counts as
             // true.
             EXPECT_EQ(s.vipLevel, 20u);
             EXPECT_TRUE(s.vipActive);
         }},
        {"categories with a gap", [](PrefPackPlayerSummary* r) {
             // Slot 0 loses its id but keeps its count of 4, which shows that the id alone decides
             // whether a slot is used. Slots 1 and 2 then close up: id 99 becomes entry 0, and id
             // 5 with count 2 becomes entry 1.
             r->achLivingWorldCategoryId[0] = 0, r->achLivingWorldCategoryId[2] = 5, r->achLivingWorldCompleteCount[2] = 2;
         },
         [](const AccountSummary& s) {
             ASSERT_EQ(s.permanentCategories.Count(), 2u);
             EXPECT_EQ(s.permanentCategories[0].id, 99u);
             EXPECT_EQ(s.permanentCategories[1].count, 2u);
         }},
        {"story bits beyond three", [](PrefPackPlayerSummary* r) { r->storyComplete = 0xFF; },
         [](const AccountSummary& s) { EXPECT_EQ(s.storyComplete, 7u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrefPackPlayerSummary record = FullRecord();
        c.edit(&record);
        Import(Pack(PREF_CHUNK_PLAYER_SUMMARY, 3, PREF_PACK_PLAYER_SUMMARY_V3, &record));
        c.check(m_prefs.GetAccountSummary());
    }
    // Without the chunk the summary resets, WvW rank 1.
    Import(Gusu({}));
    // The pack holds only a guesting chunk. The values of the last case are still in m_prefs
    // before this import, so zeros here prove a real reset.
    EXPECT_EQ(m_prefs.GetAccountSummary().awesomePoints, 0u);
    EXPECT_EQ(m_prefs.GetAccountSummary().wvwStat, 1u);
    EXPECT_EQ(m_prefs.GetAccountSummary().permanentCategories.Count(), 0u);
}

TEST_F(CharCliAccountPrefs, MapProgressPacksRoundedAndSaturates) {
    // 0.5 * 255 = 127.5 rounds up to 128. Values above 1 stop at 255 and negative ones at 0, so
    // nothing wraps around in the byte.
    struct Case {
        float value;
        uint8_t packed;
    } cases[] = {{0.0f, 0}, {0.5f, 128}, {1.0f, 255}, {1.5f, 255}, {100.0f, 255}, {-3.0f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CharSummaryPackMapProgress(c.value), c.packed) << c.value;
    // Each of the 256 stored bytes must survive unpacking to a fraction and packing again;
    // otherwise a summary would drift each time it is loaded and saved.
    for (unsigned b = 0; b < 256; ++b)
        EXPECT_EQ(CharSummaryPackMapProgress(static_cast<float>(b) / 255.0f), b);
    // Only the three low bits are milestones. Packing 0x0F drops bit 3, and 0x08 alone leaves
    // nothing.
    EXPECT_EQ(PackStoryMilestoneFlags(0x0F), 0x07);
    EXPECT_EQ(PackStoryMilestoneFlags(0x08), 0);
    EXPECT_EQ(UnpackStoryMilestoneFlags(0xFF), 0x07u);
}

TEST_F(CharCliAccountPrefs, AnOlderPlrsUpgradesWithTheNewFieldsZero) {
    // In field order, 51 is the map progress, 51 / 255 = 0.2, and 61 is the time stamp at the very
    // end of the record.
    const PlrsV0 old = {500, 3, 51, 77, 0x02, 8, 0x01, 60, 61};
    Import(Pack(PREF_CHUNK_PLAYER_SUMMARY, 0, PREF_PACK_PLAYER_SUMMARY_V0, &old));
    const AccountSummary& s = m_prefs.GetAccountSummary();
    EXPECT_EQ(s.awesomePoints, 500u);
    EXPECT_EQ(s.legendaryItems, 3u);
    EXPECT_FLOAT_EQ(s.mapProgress, 0.2f);
    EXPECT_EQ(s.storyComplete, 0x02u);
    EXPECT_EQ(s.addictionTimeStampSecondsUtc2001, 61u);
    EXPECT_EQ(s.achMonthlyCompleteCount, 0u);
    EXPECT_EQ(s.permanentCategories.Count(), 0u);
    EXPECT_EQ(s.wvwStat, 1u);  // 0 in the new field
}

TEST_F(CharCliAccountPrefs, GusuIsReadOnlyForTheHomeRegionAndVersionZeroUpgrades) {
    // A list is kept whole when one of its worlds is in the home region: 1005 goes with home 1001
    // and brings 2001 along. A list of three is refused even though all its worlds are in the home
    // region.
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t home;
        std::vector<uint32_t> worlds;
    } cases[] = {
        {"home region", Gusu({{100, 1005}, {200, 2001}}), 1001, {1005, 2001}},
        {"another region", Gusu({{100, 2005}}), 1001, {}},
        {"three entries", Gusu({{1, 1001}, {2, 1002}, {3, 1003}}), 1001, {}},
        {"no entries", Gusu({}), 1001, {}},
        {"region 0 both", Gusu({{1, 12000}}), 42, {12000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The worlds of the previous case are cleared first, so an empty result cannot be confused
        // with old entries, nor a kept list with leftovers.
        m_prefs.GetGuesting().SetWorlds(nullptr, 0, nullptr, 0);
        Import(c.bytes, c.home);
        TArray<uint32_t> worlds;
        m_prefs.GuestingGetWorlds(&worlds);
        EXPECT_EQ(std::vector<uint32_t>(worlds.begin(), worlds.end()), c.worlds);
    }
    uint32_t ids[] = {1001, 1002};
    // Version 0 has a single number in front of a plain list of world ids. After the upgrade each
    // id is an entry of its own with unlock time 0, and 12345 is not carried over.
    const PrefPackGuestingSummaryV0 v0 = {12345, 2, ids};
    Import(Pack(PREF_CHUNK_GUESTING_SUMMARY, 0, PREF_PACK_GUESTING_SUMMARY_V0, &v0), 1003);
    const CGuestingState& g = m_prefs.GetGuesting();
    ASSERT_EQ(g.GetCount(), 2u);
    EXPECT_EQ(g.GetEntry(0).unlockTime, 0u);
    EXPECT_EQ(g.GetEntry(1).shardId, 1002u);
    // The export is the current version, read back the same.
    CTempHeap heap(1, MemCategoryGetCharClient());
    IPackFile* pack = PackFileCreateEmpty(PackFourCC("acct"));
    g.Export(pack, &heap);
    TArray<uint8_t> bytes;
    ASSERT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_32));
    pack->Release();
    // The entries are written as unlock time and then world, in the order they were imported. The
    // result is compared as bytes with a freshly written version 1 pack.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count()), Gusu({{0, 1001}, {0, 1002}}));
}

TEST_F(CharCliAccountPrefs, GuestingCanJoinByEntriesAndTime) {
    CGuestingState& g = m_prefs.GetGuesting();
    const uint32_t one[] = {2001}, oneTime[] = {1000};
    const uint32_t two[] = {2001, 2002}, twoTimes[] = {1000, 1500};
    // The start value 99 makes sure that the 0 expected below was written by the call.
    uint32_t left = 99;
    ASSERT_TRUE(g.SetWorlds(one, 1, oneTime, 1));
    EXPECT_TRUE(g.CanJoin(3003, 500, &left));  // one entry: any world
    EXPECT_EQ(left, 0u);
    ASSERT_TRUE(g.SetWorlds(two, 2, twoTimes, 2));
    EXPECT_FALSE(g.CanJoin(3003, 500, &left));  // both locked, a third world
    EXPECT_TRUE(g.CanJoin(2002, 500, &left));   // a world of the entries
    EXPECT_EQ(left, 1000u);
    // At 1200 the entry of time 1000 has passed and the one of 1500 has not. One passed entry is
    // enough to admit a world outside the list.
    EXPECT_TRUE(g.CanJoin(3003, 1200, &left));  // the earliest has unlocked
    // From the server: more than two worlds or counts that differ are refused.
    const uint32_t three[] = {1, 2, 3};
    EXPECT_FALSE(g.SetWorlds(three, 3, three, 3));
    EXPECT_FALSE(g.SetWorlds(two, 2, twoTimes, 1));
    // A refused list changes nothing, so the two entries set earlier are still there.
    EXPECT_EQ(g.GetCount(), 2u);
    // Setting worlds directly on the guesting state asks for no save. The same change through
    // m_prefs does, as the next call shows.
    EXPECT_EQ(m_saves, 0);
    EXPECT_TRUE(m_prefs.GuestingSetWorlds(one, 1, oneTime, 1));
    EXPECT_EQ(m_saves, 1);
}

TEST_F(CharCliAccountPrefs, TheSummaryRecomputesOnProgressUpdates) {
    CSummarySource source;
    m_prefs.SetSource(&source);
    // The source counts map completion in hundredths of a percent, so 5000 is read as 50.0.
    source.Set(CHAR_SUMMARY_MAP, 5000);
    source.Set(CHAR_SUMMARY_WVW_KILLS, 12);
    // Only the low byte of 0x103 is kept, which gives 3 legendary items.
    source.Set(CHAR_SUMMARY_LEGENDARY, 0x103);
    source.figures.achievementPoints = 40;
    source.figures.wvwLevel = 0;
    source.figures.categories[0] = {88, 1};
    source.figures.categoryCount = 1;
    source.figures.pvpGlory = 25;
    // With null no single record is named, and the whole summary is computed from the source.
    m_prefs.RefreshAccountSummary(nullptr);
    // The reference stays bound to the live summary, so the checks after later refreshes see the
    // new values without fetching it again.
    const AccountSummary& s = m_prefs.GetAccountSummary();
    EXPECT_FLOAT_EQ(s.mapProgress, 50.0f);
    EXPECT_EQ(s.legendaryItems, 3u);
    EXPECT_EQ(s.wvwStat, 101u);  // rank of level 1 at least
    EXPECT_EQ(s.awesomePoints, 40u);
    // In the source's tiers of ten, 12 kills are tier 1 and 25 glory is tier 2, both up from 0.
    // Three legendary items stay in tier 0, and no bit for them is expected.
    EXPECT_EQ(s.charSelectMedalDirtyBits, CHAR_MEDAL_MAP | CHAR_MEDAL_WVW_KILLS | CHAR_MEDAL_PVP_GLORY);
    // Many fields changed, but one refresh asks for one save.
    EXPECT_EQ(m_saves, 1);
    // The map record changes; the call names it.
    m_prefs.ResetSummarySaved();
    source.Set(CHAR_SUMMARY_MAP, 10000);
    source.Set(CHAR_SUMMARY_STORY[1], 1);
    const Guid map = CharSummaryRecordGuid(CHAR_SUMMARY_MAP);
    m_saves = 0;
    m_prefs.RefreshAccountSummary(&map);
    EXPECT_FLOAT_EQ(s.mapProgress, 100.0f);
    // Only the map record was named, yet the story value set beside it is picked up as well:
    // STORY[1] sets bit 1, which is 0x02.
    EXPECT_EQ(s.storyComplete, 0x02u);
    EXPECT_EQ(s.charSelectMedalDirtyBits, CHAR_MEDAL_MAP | CHAR_MEDAL_STORY_1);
    EXPECT_EQ(m_saves, 1);
    // Completion 100 exports as 255, not as the low bits of 25500.
    EXPECT_EQ(ExportSummary().find('\xFF') != std::string::npos, true);
    PrefPackPlayerSummary packed;
    m_prefs.PackSummary(&packed);
    EXPECT_EQ(packed.mapProgress, 255);
    // Nothing changes without a ready player.
    source.ready = false;
    source.Set(CHAR_SUMMARY_MAP, 0);
    m_prefs.RefreshAccountSummary(&map);
    EXPECT_FLOAT_EQ(s.mapProgress, 100.0f);
    m_prefs.SetSummaryTimer(120);
    EXPECT_EQ(s.addictionPlayTimeSeconds, 120u);
    m_prefs.SetSummaryTimer(-1);
    EXPECT_EQ(s.addictionTimeStampSecondsUtc2001, 0u);
}

}  // namespace
