// The claimables over a local game connection with content of their own:
// records made once per definition and map, the record's rules (points,
// owner hooks, schedule, row unlocks, timed tiers, slot packing), the
// guild checks through a fake guild access, and the messages that name
// slots or times the server must not send.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Vara/World/Account/AcctContext.h"
#include "Vara/World/Claimable/ClmCliContext.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace ClmCliTest {

using namespace ClaimableClient;
using ClaimableCommon::UpgradeSlotId;
namespace CS = ClaimableSchema;

// The fake clock starts at this second, and "seconds ago" values in messages are counted back from
// it.
constexpr uint32_t NOW = 1000000;  // seconds since 2001
constexpr uint32_t HOUR_MS = 3600000;
// The two ids are consecutive because m_mapRecord is indexed by the distance from MAP_A.
constexpr uint32_t MAP_A = 10, MAP_B = 11;
constexpr uint32_t CLAIM_POINTS = 5, CLAIM_TIMED = 6;
constexpr uint32_t UPGRADE = 40, PREREQ_UPGRADE = 41;
constexpr uint32_t TEAM = 7;

// Guilds in these tests differ in data1 alone, and the recorded lines print just that part. G(0)
// is the zero id and means no guild.
Guid G(uint32_t n) {
    Guid guid{};
    guid.data1 = n;
    return guid;
}

// Answers the guild questions from public members, so that a test can make one condition fail at a
// time and leave the others alone.
class CFakeGuilds : public IGuildAccess {
public:
    bool HasControlledCharacter() override { return character; }
    // The guild is written even when the answer is false; a caller has to go by the result.
    bool GetCharacterGuild(Guid* out) override {
        *out = guild;
        return character && hasGuild;
    }
    uint32_t GetCharacterTeamId() override { return team; }
    // Tests one bit of the mask, so the permission number has to stay below 32.
    bool HasPermission(uint32_t permission) override { return permissions & (1u << permission); }
    bool IsGuildKnown(const Guid&) override { return true; }
    // The guild holds a single upgrade. Setting held to 0 takes it away, as no upgrade in the pack
    // has that id.
    bool GuildHasUpgrade(const Guid&, uint32_t id) override { return id == held; }
    uint32_t NextRequestNumber() override { return ++requests; }

    bool character = true;
    bool hasGuild = true;
    Guid guild = G(0x600D);
    uint32_t team = TEAM;
    uint32_t permissions = 0x1E0;  // 5..8
    uint32_t held = PREREQ_UPGRADE;
    uint32_t requests = 100;
};

// Writes a line for each notification. It is registered by address, so a panel on a test's stack
// must leave the record before the test ends: TearDown clears the records, and that notifies the
// panels still registered.
class CPanel : public IClaimableGuildNotify, public CTestLines {
public:
    void OnProgressChanged(CClaimableGuild*) override {
        // The callback runs inside the notification and reads the record in the state the panel
        // sees it.
        lines.push_back("progress");
        if (onProgress)
            onProgress();
    }
    void OnClaimTimeChanged(CClaimableGuild*) override { lines.push_back("claim time"); }
    void OnDestroyed(CClaimableGuild* claimable) override {
        lines.push_back("destroyed");
        // Unregisters during the round itself, so the record must cope with its list changing
        // while it tells the panels.
        if (leave)
            claimable->UnregisterNotify(this);
    }
    void OnOwnerChanged(CClaimableGuild*, const Guid& previous, const Guid& current) override {
        lines.push_back("owner " + std::to_string(previous.data1) + " -> " + std::to_string(current.data1));
    }
    void OnScheduleChanged(CClaimableGuild*) override { lines.push_back("schedule"); }
    // The upgrades are noted only as present or absent, so replacing one by another would read
    // "had holds".
    void OnSlotUpgradeChanged(CClaimableGuild*, const void* previous, const void* current, UpgradeSlotId slot) override {
        lines.push_back("slot " + std::to_string(slot.GetRaw()) + (previous ? " had" : " empty") +
                        (current ? " holds" : " cleared"));
    }
    bool leave = true;
    std::function<void()> onProgress;
};

// Loads a pack with two maps, two claimables, two upgrades and a team, installs the fake guilds
// and enters map A. Each test then creates its records with message 528.
class ClmCliContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        CContentPackBuilder pack(0);
        for (uint32_t type : {30u, CS::CONTENT_TYPE_CLAIMABLE, CS::CONTENT_TYPE_GUILD_UPGRADE, CS::CONTENT_TYPE_TEAM,
                              Content::CONTENT_TYPE_CONFIGURATION})
            pack.SetStandardTypeInfo(type);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        // The offsets are kept so that a prerequisite can later point at a map's record, which is
        // the wrong kind.
        for (uint32_t map : {MAP_A, MAP_B}) {
            const Guid guid = MakeGuid(0x3000 + map);
            m_mapRecord[map - MAP_A] = pack.RecordOffset(pack.AddStandardRecord(30, ns, &guid, 0, map, nullptr, nullptr, 48));
        }
        // Point tiers 10 and 20; sections: 0 with rows of 1 h and 2 h, 1
        // with one row of 1 h; one column each.
        AddClaimable(&pack, ns, CLAIM_POINTS, {{1, 0, 10}, {2, 0, 20}}, {{HOUR_MS, 2 * uint64_t{HOUR_MS}}, {HOUR_MS}},
                     false);
        // Timed tiers of 10 and 5 minutes, and a prerequisite that is no guild upgrade.
        AddClaimable(&pack, ns, CLAIM_TIMED, {{1, 600000, 0}, {2, 300000, 0}}, {{HOUR_MS}}, true);
        // Upgrades come after the claimables, because adding PREREQ_UPGRADE fills the prerequisite
        // list of each definition noted so far.
        AddUpgrade(&pack, ns, UPGRADE);
        AddUpgrade(&pack, ns, PREREQ_UPGRADE);
        const Guid team = MakeGuid(0x5007);
        // The team's number goes in the argument before the data id, where the other records pass
        // 0.
        pack.AddStandardRecord(CS::CONTENT_TYPE_TEAM, ns, &team, TEAM, 0, nullptr, nullptr, 40);
        // The schedule steps every hour.
        if (WithScheduleStep())
            AddConfig(&pack, ns, 255, ContentValueInit64(HOUR_MS, 0));
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        ClmSetGuildAccess(&m_guilds);
        // Makes map A the current one, which is what FindOwnedOnCurrentMap goes by.
        MissionClientContext()->EnterMap(1, MAP_A, 0, 0, false, false);
    }
    // The records go first, while the guild access is still set, and the world context goes last.
    void TearDown() override {
        ClaimableClientContext()->ClearAll();
        ClmSetGuildAccess(nullptr);
        WorldContextTest::TearDown();
    }

    virtual bool WithScheduleStep() const { return true; }

    // One of the two limits is 0: point tiers set required, timed tiers set ms.
    struct Tier {
        uint32_t id, ms, required;
    };
    // Lays out a definition as blocks joined by offsets: an array of tiers, an array of sections,
    // and for each section its rows and a single column. The inner list of sections holds the
    // rows' times in milliseconds.
    void AddClaimable(CContentPackBuilder* pack, uint32_t ns, uint32_t id, std::vector<Tier> tiers,
                      std::vector<std::vector<uint64_t>> sections, bool foreignPrereq) {
        const Guid guid = MakeGuid(0x1000 + id);
        const uint32_t def = pack->RecordOffset(
            pack->AddStandardRecord(CS::CONTENT_TYPE_CLAIMABLE, ns, &guid, 0, id, nullptr, nullptr, CS::CLAIMABLE_BYTES));
        const uint32_t tierBytes = pack->AddBytes(CS::TIER_BYTES * static_cast<uint32_t>(tiers.size()));
        for (uint32_t i = 0; i < tiers.size(); ++i) {
            pack->SetU32(tierBytes + i * CS::TIER_BYTES + CS::TIER_ID, tiers[i].id);
            pack->SetU32(tierBytes + i * CS::TIER_BYTES + CS::TIER_DURATION_MS, tiers[i].ms);
            pack->SetU32(tierBytes + i * CS::TIER_BYTES + CS::TIER_REQUIRED, tiers[i].required);
        }
        pack->SetLocalSlot(def + CS::TIERS, tierBytes);
        pack->SetU32(def + CS::TIER_COUNT, static_cast<uint32_t>(tiers.size()));
        const uint32_t sectionBytes = pack->AddBytes(CS::SECTION_BYTES * static_cast<uint32_t>(sections.size()));
        for (uint32_t s = 0; s < sections.size(); ++s) {
            const uint32_t section = sectionBytes + s * CS::SECTION_BYTES;
            const uint32_t rows = pack->AddBytes(CS::ROW_BYTES * static_cast<uint32_t>(sections[s].size()));
            for (uint32_t r = 0; r < sections[s].size(); ++r) {
                pack->SetU32(rows + r * CS::ROW_BYTES, static_cast<uint32_t>(sections[s][r]));
                // A row's time is 64 bits wide and is written as two halves, the low one first.
                pack->SetU32(rows + r * CS::ROW_BYTES + 4, static_cast<uint32_t>(sections[s][r] >> 32));
            }
            pack->SetLocalSlot(section + CS::SECTION_ROWS, rows);
            pack->SetU32(section + CS::SECTION_ROW_COUNT, static_cast<uint32_t>(sections[s].size()));
            pack->SetLocalSlot(section + CS::SECTION_COLUMNS, pack->AddBytes(CS::COLUMN_BYTES));
            pack->SetU32(section + CS::SECTION_COLUMN_COUNT, 1);
        }
        pack->SetLocalSlot(def + CS::SECTIONS, sectionBytes);
        pack->SetU32(def + CS::SECTION_COUNT, static_cast<uint32_t>(sections.size()));
        // The upgrade that serves as prerequisite does not exist yet, so the definition is noted
        // here and completed in AddUpgrade.
        m_prereqSlots.push_back({def, foreignPrereq});
    }
    // Adds a claim upgrade with a recharge of 60 seconds and an active time of 120.
    void AddUpgrade(CContentPackBuilder* pack, uint32_t ns, uint32_t id) {
        const Guid guid = MakeGuid(0x2000 + id);
        const uint32_t upgrade = pack->RecordOffset(pack->AddStandardRecord(
            CS::CONTENT_TYPE_GUILD_UPGRADE, ns, &guid, 0, id, nullptr, nullptr, CS::UPGRADE_BYTES));
        pack->SetU32(upgrade + CS::UPGRADE_KIND, CS::UPGRADE_KIND_CLAIM);
        const uint32_t claim = pack->AddBytes(CS::CLAIM_BYTES);
        pack->SetU32(claim + CS::CLAIM_RECHARGE_MS, 60000);
        pack->SetU32(claim + CS::CLAIM_ACTIVE_MS, 120000);
        pack->SetLocalSlot(upgrade + CS::UPGRADE_CLAIM, claim);
        // Gives each noted definition a list of one prerequisite: this upgrade, or map A's record
        // where a foreign one was asked for.
        if (id == PREREQ_UPGRADE)
            for (const auto& [def, foreign] : m_prereqSlots) {
                const uint32_t list = pack->AddBytes(4);
                pack->SetLocalSlot(list, foreign ? m_mapRecord[0] : upgrade);
                pack->SetLocalSlot(def + CS::PREREQS, list);
                pack->SetU32(def + CS::PREREQ_COUNT, 1);
            }
    }

    static const void* ClaimableDef(uint32_t id) { return ContentContext()->FindByDataId(CS::CONTENT_TYPE_CLAIMABLE, id); }
    static const void* MapDef(uint32_t id) { return ContentContext()->GetMapDef(id); }
    // An id travels as its 16 raw bytes, so the messages carry exactly what the record holds.
    static std::string IdBytes(const ClaimableId& id) { return std::string(reinterpret_cast<const char*>(&id), 16); }
    static std::string Claimed(uint32_t def, uint32_t map) { return MsgPeerWriter(528).Packed(def).Packed(map).Bytes(); }
    // The record of the definition on map A, announced by 528.
    CClaimableGuild* Announce(uint32_t def = CLAIM_POINTS) {
        EXPECT_TRUE(Feed(Claimed(def, MAP_A)));
        return ClaimableClientContext()->Find(ClaimableDef(def), MapDef(MAP_A));
    }
    // The seconds say how long ago the guild took the claim, not a point in time. Guild 0 makes it
    // unowned.
    std::string Owner(CClaimableGuild* claim, uint32_t guild, uint32_t seconds) {
        const Guid owner = G(guild);
        return MsgPeerWriter(525).Raw(std::string(reinterpret_cast<const char*>(&owner), 16))
            .Raw(IdBytes(claim->GetId())).Packed(seconds);
    }

    // File time counts steps of 100 ns, hence the factor of 10000000 for a second. As a member the
    // clock is in place before SetUp runs.
    CFakeClock m_clock{0, TIME_FILETIME_2001 + FileTime{NOW} * 10000000};
    CFakeGuilds m_guilds;
    uint32_t m_mapRecord[2] = {};
    std::vector<std::pair<uint32_t, bool>> m_prereqSlots;
};

// The record's key is the pair of definition and map. The same pair gives the same record, while
// another map gives a second one with an id of its own.
TEST_F(ClmCliContextTest, A528MakesOneRecordPerDefinitionAndMapAndIgnoresUnknownRecords) {
    CClaimableGuild* first = Announce();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Announce(), first);
    ASSERT_TRUE(Feed(Claimed(CLAIM_POINTS, MAP_B)));
    CClaimableGuild* other = ClaimableClientContext()->Find(ClaimableDef(CLAIM_POINTS), MapDef(MAP_B));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_FALSE(other->GetId() == first->GetId());
    EXPECT_EQ(ClaimableClientContext()->Count(), 2u);
    // Each half of the pair fails once, an unknown definition and an unknown map. Both messages
    // are read to their end and dropped.
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(Claimed(99, MAP_A) + Claimed(CLAIM_POINTS, 99))); }), 2u);
    EXPECT_EQ(ClaimableClientContext()->Count(), 2u);
    // A message for a claimable the server never announced changes nothing.
    ClaimableId unknown{{1, 2, 3, 4}};
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(MsgPeerWriter(533).Raw(IdBytes(unknown)))); }), 1u);
}

// Guild 9 first owns just the claim on map B while the player is on A, so the search has to pass
// over it.
TEST_F(ClmCliContextTest, TheGuildsClaimOnTheCurrentMapIsFoundAndOneElsewhereIsNot) {
    CClaimableGuild* here = Announce();
    ASSERT_TRUE(Feed(Claimed(CLAIM_TIMED, MAP_B)));
    CClaimableGuild* elsewhere = ClaimableClientContext()->Find(ClaimableDef(CLAIM_TIMED), MapDef(MAP_B));
    ASSERT_NE(elsewhere, nullptr);
    ASSERT_TRUE(Feed(Owner(elsewhere, 9, 10)));
    EXPECT_EQ(ClaimableClientContext()->FindOwnedOnCurrentMap(G(9)), nullptr);
    ASSERT_TRUE(Feed(Owner(here, 9, 10)));
    EXPECT_EQ(ClaimableClientContext()->FindOwnedOnCurrentMap(G(9)), here);
}

// Both panels unregister while they are being told. The second must still get its line after the
// first has left the list.
TEST_F(ClmCliContextTest, ClearAllTellsEachPanelItsRecordGoes) {
    CClaimableGuild* claim = Announce();
    CPanel a, b;
    claim->RegisterNotify(&a);
    claim->RegisterNotify(&b);
    ClaimableClientContext()->ClearAll();
    EXPECT_EQ(a.lines, (std::vector<std::string>{"destroyed"}));
    EXPECT_EQ(b.lines, (std::vector<std::string>{"destroyed"}));
    EXPECT_EQ(ClaimableClientContext()->Count(), 0u);
}

TEST_F(ClmCliContextTest, PointsStopAtTheTiersSumAndTiersFollowPointsOrTime) {
    CClaimableGuild* claim = Announce();
    CPanel panel;
    claim->RegisterNotify(&panel);
    auto progress = [&](uint32_t points) {
        return MsgPeerWriter(524).Raw(IdBytes(claim->GetId())).Packed(points).Packed(0);
    };
    // The tiers need 10 and 20, so 500 points stop at 30. Index 2 is one past the last tier and
    // means that all are done.
    ASSERT_TRUE(Feed(progress(500)));
    EXPECT_EQ(claim->GetPoints(), 30u);
    EXPECT_EQ(claim->GetTierIndex(), 2u);
    panel.lines.clear();
    // The points are already at 30, so nothing changed and no panel is told.
    ASSERT_TRUE(Feed(progress(30)));
    EXPECT_TRUE(panel.lines.empty());
    // 15 points fill the first tier's 10 and leave 5 for the tier with id 2, while the index moves
    // back to 1.
    ASSERT_TRUE(Feed(progress(15)));
    EXPECT_EQ(claim->GetTierIndex(), 1u);
    EXPECT_EQ(claim->GetTierProgress(2), 5u);
    claim->UnregisterNotify(&panel);

    // Timed tiers: 7 minutes in, the first duration above it is the first tier's.
    CClaimableGuild* timed = Announce(CLAIM_TIMED);
    EXPECT_FALSE(timed->HasPointTiers());
    // 420 seconds are 420000 ms: past the second tier's 300000 but below the first tier's 600000.
    ASSERT_TRUE(Feed(MsgPeerWriter(524).Raw(IdBytes(timed->GetId())).Packed(0).Packed(420)));
    EXPECT_EQ(timed->GetTierIndex(), 0u);
    // Seconds past now put the progress start at 0, not before 2001.
    ASSERT_TRUE(Feed(MsgPeerWriter(524).Raw(IdBytes(timed->GetId())).Packed(0).Packed(NOW + 50)));
    EXPECT_EQ(timed->GetSecondsSinceProgressStart(), NOW);
}

// One progress message is one change for the panels, however many of its
// values moved: a 524 in a later second than the record's 528 moves both
// the points and the progress start.
TEST_F(ClmCliContextTest, AProgressMessageTellsEachPanelOnceAfterBothValuesAreSet) {
    CClaimableGuild* claim = Announce();
    CPanel panel;
    claim->RegisterNotify(&panel);
    struct Case {
        uint32_t now, points, seconds;
        size_t told;
        uint32_t elapsed;
    };
    // The cases build on one another, each starting from the values the one before left. The 528
    // came at NOW, so a start of 0 seconds ago at NOW + 1 already moves it.
    const Case cases[] = {
        {NOW + 1, 500, 0, 1, 0},  // both moved
        {NOW + 1, 500, 0, 0, 0},  // nothing moved
        {NOW + 1, 30, 5, 1, 5},   // the start only
        {NOW + 1, 15, 5, 1, 5},   // the points only
    };
    for (const Case& c : cases) {
        m_clock.SetFileTime(TIME_FILETIME_2001 + FileTime{c.now} * 10000000);
        uint32_t seenPoints = 0, seenElapsed = 0;
        panel.lines.clear();
        // Captures this round's locals by reference. The next round replaces it before anything is
        // sent, and the panel leaves the record after the loop.
        panel.onProgress = [&] {
            seenPoints = claim->GetPoints();
            seenElapsed = claim->GetSecondsSinceProgressStart();
        };
        ASSERT_TRUE(Feed(MsgPeerWriter(524).Raw(IdBytes(claim->GetId())).Packed(c.points).Packed(c.seconds)));
        EXPECT_EQ(panel.lines.size(), c.told) << c.points << " " << c.seconds;
        // Looked at only when a call came, as both values stay 0 otherwise. The 500 points of the
        // first case are seen as 30.
        if (c.told) {
            // The panel reads the message's values, not half of them.
            EXPECT_EQ(seenPoints, c.points < 30 ? c.points : 30u);
            EXPECT_EQ(seenElapsed, c.elapsed);
        }
    }
    claim->UnregisterNotify(&panel);
}

// Exactly one hook fires for each change: a new guild reports the owner alone, even if the time
// moved too, and the same guild with another time reports the claim time.
TEST_F(ClmCliContextTest, TheOwnerHooksFollowWhatChanged) {
    CClaimableGuild* claim = Announce();
    CPanel panel;
    claim->RegisterNotify(&panel);
    struct Case {
        uint32_t guild, seconds;
        std::vector<std::string> lines;
        uint32_t owned;
    };
    // The cases run in order on one record, so each "previous" guild is the one from the case
    // before. Without an owner the seconds owned are 0, whatever the message says.
    const Case cases[] = {
        {9, 100, {"owner 0 -> 9"}, 100},
        {9, 300, {"claim time"}, 300},
        {9, 300, {}, 300},
        {4, 300, {"owner 9 -> 4"}, 300},
        {0, 50, {"owner 4 -> 0"}, 0},
        // Seconds owned past now count from 0.
        {5, NOW + 10, {"owner 0 -> 5"}, NOW},
    };
    for (const Case& c : cases) {
        panel.lines.clear();
        ASSERT_TRUE(Feed(Owner(claim, c.guild, c.seconds)));
        EXPECT_EQ(panel.lines, c.lines) << c.guild << " " << c.seconds;
        EXPECT_EQ(claim->GetSecondsOwned(), c.owned) << c.guild << " " << c.seconds;
    }
    claim->UnregisterNotify(&panel);
}

// Three guilds at one hour each: the current one is the elapsed time divided by 3600 seconds, and
// past the third step there is none.
TEST_F(ClmCliContextTest, TheScheduleStepsHourlyAndEndsAfterThreeSteps) {
    CClaimableGuild* claim = Announce();
    const Guid guilds[3] = {G(1), G(2), G(0)};
    claim->SetSchedule(guilds, 0);
    EXPECT_EQ(claim->GetCurrentScheduledGuild().data1, 1u);
    EXPECT_EQ(claim->GetSecondsToNextScheduleStep(), 3600u);
    // 3610 seconds after the start is 10 seconds into the second step, which leaves 3590.
    CFakeClock::SetFileTime(TIME_FILETIME_2001 + FileTime{NOW + 3600 + 10} * 10000000);
    EXPECT_EQ(claim->GetCurrentScheduledGuild().data1, 2u);
    EXPECT_EQ(claim->GetSecondsToNextScheduleStep(), 3590u);
    // A zero guild in the current step, then the end at 3 x S.
    CFakeClock::SetFileTime(TIME_FILETIME_2001 + FileTime{NOW + 7200} * 10000000);
    EXPECT_EQ(claim->GetSecondsToNextScheduleStep(), ClaimableCommon::SECONDS_NONE);
    CFakeClock::SetFileTime(TIME_FILETIME_2001 + FileTime{NOW + 10800} * 10000000);
    EXPECT_EQ(claim->GetCurrentScheduledGuild().data1, 0u);
    EXPECT_EQ(claim->GetSecondsToNextScheduleStep(), ClaimableCommon::SECONDS_NONE);
}

// The rows' times add up across sections: 1 h and 2 h in section 0, then 1 h in section 1, so they
// unlock after 1, 3 and 4 hours owned.
TEST_F(ClmCliContextTest, RowsUnlockOneAfterAnotherAcrossSections) {
    CClaimableGuild* claim = Announce();
    ASSERT_TRUE(Feed(Owner(claim, 9, 3 * 3600)));
    const void* def = claim->GetClaimableDef();
    // Index 1 is section 1 in the first row and column, as the section counts fastest in an index.
    const void* firstOfSection1 = UpgradeSlotId(1).GetRow(def);
    ASSERT_NE(firstOfSection1, nullptr);
    // Unlocks at 4 hours and 3 have passed, so one hour is left.
    EXPECT_EQ(claim->GetSecondsUntilRowUnlocked(firstOfSection1), 3600u);
    EXPECT_EQ(claim->GetSecondsUntilRowUnlocked(UpgradeSlotId(3).GetRow(def)), 0u);  // section 0, row 1: 3 h
    ASSERT_TRUE(Feed(Owner(claim, 9, 4 * 3600)));
    EXPECT_EQ(claim->GetSecondsUntilRowUnlocked(firstOfSection1), 0u);
}

TEST_F(ClmCliContextTest, SlotIdsPackTheirCellAndAnIndexPastTheGridDropsTheMessage) {
    // An index is section + 3 x row + 15 x column, here 2 + 12 + 60 = 74. With 3 sections, 5 rows
    // and 5 columns this is the last cell, so 75 is the first number past the grid.
    EXPECT_EQ(UpgradeSlotId::FromCell(2, 4, 4).GetIndex(), 74u);
    EXPECT_EQ(UpgradeSlotId::FromCell(0, 0, 0).GetIndex(), 0u);
    EXPECT_FALSE(UpgradeSlotId().IsValid());
    // Section 2 of a two-section definition has no cell.
    CClaimableGuild* claim = Announce();
    // The index lies within the grid, yet the definition has just sections 0 and 1, so row and
    // column come back null.
    EXPECT_EQ(UpgradeSlotId(2).GetRow(claim->GetClaimableDef()), nullptr);
    EXPECT_EQ(UpgradeSlotId(2).GetColumn(claim->GetClaimableDef()), nullptr);

    CPanel panel;
    claim->RegisterNotify(&panel);
    auto slotUpgrade = [&](uint32_t upgrade, uint8_t slot) {
        return MsgPeerWriter(530).Raw(IdBytes(claim->GetId())).Packed(upgrade).Packed(30).Byte(slot);
    };
    // 75 is the first bad index and 200 one far outside. The drop is not an error of the stream,
    // so Feed still succeeds.
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(std::string(slotUpgrade(UPGRADE, 75)) + std::string(slotUpgrade(UPGRADE, 200)))); }), 2u);
    EXPECT_EQ(DropsDuring([&] {
                  EXPECT_TRUE(Feed(MsgPeerWriter(532).Raw(IdBytes(claim->GetId())).Packed(30).Byte(75)));
              }),
              1u);
    EXPECT_TRUE(panel.lines.empty());
    // Sets an upgrade, repeats it and clears it with upgrade 0. The repeat changes nothing and
    // leaves no line, so two lines are expected from three messages.
    ASSERT_TRUE(Feed(std::string(slotUpgrade(UPGRADE, 0)) + std::string(slotUpgrade(UPGRADE, 0)) +
                     std::string(slotUpgrade(0, 0))));
    EXPECT_EQ(panel.lines, (std::vector<std::string>{"slot 0 empty holds", "slot 0 had cleared"}));
    EXPECT_EQ(claim->GetSlotTime(UpgradeSlotId(0)), 0u);
    claim->UnregisterNotify(&panel);
}

// From the owner step on, each change makes another condition fail while the ones before still do,
// so the result shows which of them is checked first.
TEST_F(ClmCliContextTest, ClaimResultsFollowTheStepsInOrder) {
    CClaimableGuild* claim = Announce();
    // Message 534 gives the claimable its team, here the player's own.
    ASSERT_TRUE(Feed(MsgPeerWriter(534).Raw(IdBytes(claim->GetId())).Packed(TEAM)));
    EXPECT_EQ(claim->GetClaimResult(), CLAIM_ALLOWED);
    // Another guild's turn in the schedule blocks the claim, the player's own does not.
    const Guid mine[3] = {m_guilds.guild, G(0), G(0)};
    claim->SetSchedule(mine, 0);
    EXPECT_EQ(claim->GetClaimResult(), CLAIM_ALLOWED);
    const Guid theirs[3] = {G(0xBAD), G(0), G(0)};
    claim->SetSchedule(theirs, 0);
    EXPECT_EQ(claim->GetClaimResult(), CLAIM_SCHEDULED);
    // ... but only after the team comparison.
    m_guilds.team = 8;
    EXPECT_EQ(claim->GetClaimResult(), CLAIM_OTHER_TEAM);
    m_guilds.team = TEAM;
    // The other guild's turn in the schedule still stands, so this also shows that an owner counts
    // before the schedule.
    ASSERT_TRUE(Feed(Owner(claim, 9, 10)));
    EXPECT_EQ(claim->GetClaimResult(), CLAIM_OWNED);
    m_guilds.permissions = 0;
    EXPECT_EQ(claim->GetClaimResult(), CLAIM_NO_PERMISSION);
    m_guilds.hasGuild = false;
    EXPECT_EQ(claim->GetClaimResult(), CLAIM_NO_GUILD);
    // The account flag that closes claims wins over everything.
    const AccountClient::ConfigFlagBit bit = AccountClient::ConfigFlagPosition(38);
    // Two words are stored, so the flag's word index has to be 0 or 1.
    uint32_t words[2] = {};
    words[bit.word] = bit.mask;
    AccountClientContext()->StoreConfigWords(words, 2);
    // Permission and guild are given back, so that neither of them can be what refuses the checks
    // below.
    m_guilds.permissions = 0x1E0;
    m_guilds.hasGuild = true;
    EXPECT_EQ(claim->GetClaimResult(), CLAIM_FEATURE_OFF);
    EXPECT_FALSE(claim->CanManage());
    EXPECT_FALSE(claim->CanEditSlot(UpgradeSlotId(0)));
    EXPECT_FALSE(claim->CanSlotUpgrade(nullptr, UpgradeSlotId(0)));
    // Clears the flag again, so that claims do not stay closed in the account context. The checks
    // before it are EXPECTs, so a failure among them still gets here.
    const uint32_t clear[2] = {0, 0};
    AccountClientContext()->StoreConfigWords(clear, 2);
}

TEST_F(ClmCliContextTest, APrerequisiteOfAnotherKindIsNotMetAndAMissingUpgradeIs5) {
    CClaimableGuild* timed = Announce(CLAIM_TIMED);
    ASSERT_TRUE(Feed(MsgPeerWriter(534).Raw(IdBytes(timed->GetId())).Packed(TEAM)));
    // The list of CLAIM_TIMED points at a map record. The guild holds its upgrade and has its
    // permissions, yet the answer is the one for having no guild.
    EXPECT_EQ(timed->GetClaimResult(), CLAIM_NO_GUILD);
    CClaimableGuild* claim = Announce();
    ASSERT_TRUE(Feed(MsgPeerWriter(534).Raw(IdBytes(claim->GetId())).Packed(TEAM)));
    // Here the prerequisite is a real guild upgrade, but the guild no longer holds it, which gives
    // a result of its own.
    m_guilds.held = 0;
    EXPECT_EQ(claim->GetClaimResult(), CLAIM_PREREQUISITE);
}

// The same fixture with the configuration record for the schedule's step left out of the pack.
class ClmNoScheduleStepTest : public ClmCliContextTest {
protected:
    bool WithScheduleStep() const override { return false; }
};

TEST_F(ClmNoScheduleStepTest, WithoutAScheduleStepThereIsNoSchedule) {
    CClaimableGuild* claim = Announce();
    // All three guilds are set, so an empty answer can only come from the missing step.
    const Guid guilds[3] = {G(1), G(2), G(3)};
    claim->SetSchedule(guilds, 0);
    EXPECT_EQ(claim->GetCurrentScheduledGuild().data1, 0u);
    EXPECT_EQ(claim->GetSecondsToNextScheduleStep(), ClaimableCommon::SECONDS_NONE);
}

}  // namespace ClmCliTest
