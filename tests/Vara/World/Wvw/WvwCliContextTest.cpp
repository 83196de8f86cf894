// The WvW context over a local game connection with content of its own:
// the two values, team assignment (directly and through a merged world),
// countdowns, the chat lines of 1013 and 1019, score tiers, the team and
// map indexes the server must keep in range, the legacy worlds and the
// "teams" command; the team, map, sector and claimable names; and the WvW
// records the objectives' WvW kinds share with the context.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Text/TextApi.h"
#include "Vara/Net/NetInt.h"
#include "Vara/World/BigBattle/BigbCliContext.h"
#include "Vara/World/Claimable/ClmCliContext.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Objective/ObjCliContext.h"
#include "Vara/World/Objective/ObjCliKinds.h"
#include "Vara/World/Sector/SctCliContext.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Wvw/WvwCliContext.h"
#include "Vara/Char/Cli/CharCliReward.h"
#include "Vara/World/Device/DvGameWorld.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace WvwCliTest {

namespace WS = WvwSchema;
using WvwClient::CContext;

// Data ids of the three map records. SetUp gives them the map types 9, 14 and 5 in this order.
// They are not the small map indexes the server messages carry.
constexpr uint32_t MAP_BATTLE = 20, MAP_HOME = 21, MAP_PLAIN = 22;
constexpr uint32_t OBJECTIVE = 100;
// The sector's data id, followed by the text ids stored as names in the sector and battle map
// records.
constexpr uint32_t SECTOR = 7, SECTOR_NAME_TEXT = 6000, BATTLE_MAP_NAME_TEXT = 5000;

class CWvwChat final : public IWldChat, public CTestLines {
public:
    // A literal wins over the coded text. It is narrowed character by character, so only ASCII
    // literals come out readable in the logged line.
    void AddCoded(uint32_t channel, uint32_t kind, TextCoded coded, const char16_t* literal) override {
        std::string text;
        if (literal) {
            for (const char16_t* c = literal; *c; ++c)
                text += static_cast<char>(*c);
        } else {
            text = TextOf(coded);
        }
        lines.push_back(std::to_string(channel) + "/" + std::to_string(kind) + " " + text);
    }
    // The line of a coded text as this sink writes it.
    static std::string TextOf(TextCoded coded) {
        // Null words are allowed and give just "coded", which is how an empty text compares in the
        // tier bonus test.
        std::string text = "coded";
        for (const char16_t* c = coded.words; c && *c; ++c)
            text += " " + std::to_string(static_cast<unsigned>(*c));
        return text;
    }
};

class CWvwListener final : public WvwClient::IWvwContextNotify, public CTestLines {
public:
    void OnTwoValuesChanged(uint32_t a, uint32_t b) override {
        lines.push_back("two " + std::to_string(a) + " " + std::to_string(b));
    }
    void OnTeamsAssigned() override { lines.push_back("teams"); }
    void OnOwnershipChanged() override { lines.push_back("ownership"); }
    void OnScoresChanged() override { lines.push_back("scores"); }
    void OnTeamValueUpdated() override { lines.push_back("team value"); }
    // Only the map index is logged; the first argument is a pointer, which would have no stable
    // text to compare.
    void OnObjectiveEvent(const void*, uint32_t map) override { lines.push_back("event " + std::to_string(map)); }
};

class WvwCliContextTest : public WorldContextTest {
protected:
    // Builds one content pack that all the tests here share, loads it, and only then attaches the
    // chat sink and the listener. PulseMs, WithBattleMap and AddTiers are virtual, so a derived
    // fixture changes the content. They are called from SetUp and not from a constructor, where
    // the overrides would not yet apply.
    void SetUp() override {
        WorldContextTest::SetUp();
        CContentPackBuilder pack(0);
        for (uint32_t type : {30u, 46u, 62u, WS::CONTENT_TYPE_OBJECTIVE, WVW_CONTENT_TYPE_WORLD,
                              ClaimableSchema::CONTENT_TYPE_CLAIMABLE, Content::CONTENT_TYPE_CONFIGURATION})
            pack.SetStandardTypeInfo(type);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        // Map type 9 is the battle map, 14 the home map, and 5 a map that does not count as WvW.
        const uint32_t types[][2] = {{MAP_BATTLE, 9}, {MAP_HOME, 14}, {MAP_PLAIN, 5}};
        uint32_t battleMap = 0, homeMap = 0;
        for (const auto& [id, type] : types) {
            const Guid guid = MakeGuid(0x3000 + id);
            // RecordOffset turns the added record into its place in the pack. The later SetU32 and
            // SetLocalSlot calls need that offset to fill fields or to point at the record.
            const uint32_t map = pack.RecordOffset(
                pack.AddStandardRecord(30, ns, &guid, 0, id, nullptr, nullptr, MapLayoutSchema::MAP_DEF_BYTES));
            pack.SetU32(map + MissionMap::MAP_DEF_TYPE, type);
            if (id == MAP_HOME)
                homeMap = map;
            if (id == MAP_BATTLE) {
                battleMap = map;
                pack.SetU32(map + MapLayoutSchema::MAP_DEF_NAME_TEXT, BATTLE_MAP_NAME_TEXT);
            }
        }
        // Map index 0 (type 9) is the battle map, by its configuration.
        if (WithBattleMap()) {
            const uint32_t config = pack.RecordOffset(AddConfig(&pack, ns, 637, ContentValueInit(30)));
            // The configuration's value refers to content type 30, a map; the slot for the record
            // it refers to lies 8 bytes into the value.
            pack.SetLocalSlot(config + ContentSchema::CONFIG_RECORD_VALUE + 8, battleMap);
        }
        const uint32_t def = pack.RecordOffset(pack.AddStandardRecord(62, ns, nullptr, 0, 0, nullptr, nullptr, WS::DEF_BYTES));
        // The pulse is the time base of the tiers: together with the total points it turns a
        // tier's duration into a span of score.
        pack.SetU32(def + WS::DEF_PULSE_MS, PulseMs());
        AddTiers(&pack, ns, def);
        // The only type record: objectives of type 3 earn 3 points a tick. The objective below is
        // given type 3 to match, and every expected point total in these tests comes from this
        // pair.
        const uint32_t typeRecords = pack.AddBytes(WS::TYPE_RECORD_BYTES);
        pack.SetU32(typeRecords + WS::TYPE_RECORD_TYPE, 3);
        pack.SetU32(typeRecords + WS::TYPE_RECORD_POINTS_PER_TICK, 3);
        pack.SetLocalSlot(def + WS::DEF_TYPES, typeRecords);
        pack.SetU32(def + WS::DEF_TYPE_COUNT, 1);
        // The battle map is blue's.
        const uint32_t mapTeams = pack.AddBytes(WS::TEAM_ENTRY_BYTES);
        // Teams are numbered 1 red, 2 blue, 3 green, with 4 for neutral. This entry ties the
        // battle map to team 2.
        pack.SetU32(mapTeams + WS::TEAM_ENTRY_TEAM, 2);
        pack.SetLocalSlot(mapTeams + WS::TEAM_ENTRY_RECORD, battleMap);
        pack.SetLocalSlot(def + WS::DEF_MAP_TEAMS, mapTeams);
        pack.SetU32(def + WS::DEF_MAP_TEAM_COUNT, 1);
        // The objective lies in a sector of the battle map and names a claimable.
        const Guid sectorGuid = MakeGuid(0x4600);
        const uint32_t sector = pack.RecordOffset(
            pack.AddStandardRecord(46, ns, &sectorGuid, 0, SECTOR, nullptr, nullptr, SectorClient::SECTOR_DEF_BYTES));
        pack.SetU32(sector + SectorClient::SECTOR_DEF_NAME_TEXT, SECTOR_NAME_TEXT);
        // The sector is green's.
        const uint32_t sectorTeams = pack.AddBytes(WS::TEAM_ENTRY_BYTES);
        // Team 3 for the sector, deliberately different from the battle map's team 2, so that
        // sector and map names cannot be mixed up unnoticed.
        pack.SetU32(sectorTeams + WS::TEAM_ENTRY_TEAM, 3);
        pack.SetLocalSlot(sectorTeams + WS::TEAM_ENTRY_RECORD, sector);
        pack.SetLocalSlot(def + WS::DEF_SECTOR_TEAMS, sectorTeams);
        pack.SetU32(def + WS::DEF_SECTOR_TEAM_COUNT, 1);
        const Guid claimableGuid = MakeGuid(0x1700);
        const uint32_t claimable = pack.RecordOffset(pack.AddStandardRecord(
            ClaimableSchema::CONTENT_TYPE_CLAIMABLE, ns, &claimableGuid, 0, 1, nullptr, nullptr, 64));
        const uint32_t objective = pack.RecordOffset(pack.AddStandardRecord(
            WS::CONTENT_TYPE_OBJECTIVE, ns, nullptr, 0, OBJECTIVE, nullptr, nullptr, WS::OBJECTIVE_BYTES));
        pack.SetU32(objective + WS::OBJECTIVE_TYPE, 3);
        // In the sector on the battle map; on the home map without one.
        const uint32_t placement = pack.AddBytes(2 * WS::PLACEMENT_BYTES);
        // The first placement joins the battle map with the sector.
        pack.SetLocalSlot(placement + WS::PLACEMENT_MAP, battleMap);
        pack.SetLocalSlot(placement + WS::PLACEMENT_SECTOR, sector);
        // The second placement begins PLACEMENT_BYTES further on. It names the home map and leaves
        // its sector slot unset, so a sector lookup there has to answer null.
        pack.SetLocalSlot(placement + WS::PLACEMENT_BYTES + WS::PLACEMENT_MAP, homeMap);
        pack.SetLocalSlot(objective + WS::OBJECTIVE_PLACEMENTS, placement);
        pack.SetU32(objective + WS::OBJECTIVE_PLACEMENT_COUNT, 2);
        pack.SetLocalSlot(objective + WS::OBJECTIVE_CLAIMABLE, claimable);
        // Worlds: three legacy ones and one past the legacy ranges.
        const std::pair<uint32_t, const char16_t*> worlds[] = {
            {1001, u"Worlds.Amber"}, {2001, u"Worlds.Brine"}, {2002, u"Worlds.Cinder"}, {5555, u"Worlds.Dusk"}};
        for (const auto& [id, name] : worlds) {
            const Guid guid = WorldGuid(id);
            // All the world records share data id 0, so it is the guid made from the world's
            // number that tells them apart.
            const uint32_t world = pack.RecordOffset(
                pack.AddStandardRecord(WVW_CONTENT_TYPE_WORLD, ns, &guid, 0, 0, name, nullptr, WvwSchema::WORLD_BYTES));
            pack.SetU32(world + WvwSchema::WORLD_ID, id);
        }
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        // The sink and the listener are attached after the load, and both are members of the
        // fixture: TearDown has to detach them before the fixture goes.
        WldSetChat(&m_chat);
        Context()->RegisterNotify(&m_listener);
    }
    // The listener goes before Reset, so the reset cannot call it. Clearing the chat sink and the
    // home world keeps the next test from starting with a pointer into this fixture or with this
    // test's world.
    void TearDown() override {
        Context()->UnregisterNotify(&m_listener);
        Context()->Reset();
        WldSetChat(nullptr);
        GcAccountSetWorlds(0, true);
        WorldContextTest::TearDown();
    }
    // Adds two tiers without a reward, lasting 60 s and 120 s. An override must set both the tier
    // slot and the count in the definition, because SetUp writes neither itself.
    virtual void AddTiers(CContentPackBuilder* pack, uint32_t ns, uint32_t def) {
        (void)ns;
        const uint32_t tiers = pack->AddBytes(2 * WS::TIER_BYTES);
        pack->SetU32(tiers + WS::TIER_DURATION_MS, 60000);
        pack->SetU32(tiers + WS::TIER_BYTES + WS::TIER_DURATION_MS, 120000);
        pack->SetLocalSlot(def + WS::DEF_TIERS, tiers);
        pack->SetU32(def + WS::DEF_TIER_COUNT, 2);
    }
    virtual uint32_t PulseMs() const { return 60000; }
    // False by default: no configuration names a battle map, so the objective adds nothing to the
    // total points. The score tier fixtures turn it on.
    virtual bool WithBattleMap() const { return false; }

    // Messages name a world by number while the contexts use guids. This is the same rule SetUp
    // used for the records, so a test can go from one to the other.
    static Guid WorldGuid(uint32_t id) { return MakeGuid(0x70000 + id); }
    static CContext* Context() { return WvwClientContext(); }
    static void EnterMap(uint32_t map) { MissionClientContext()->EnterMap(1, map, 0, 0, false, false); }
    // Message 1021: a match key, then the worlds of teams 1, 2 and 3 in that order. Teams(9, 1001,
    // 2001, 2002) makes 2001 the world of team 2.
    static std::string Teams(uint32_t key, uint32_t a, uint32_t b, uint32_t c) {
        return MsgPeerWriter(1021).Dword(key).Dword(a).Dword(b).Dword(c);
    }
    // Message 1011. The map is an index into the context's own table, not a data id: 0 stands for
    // the battle map, whose data id is 20.
    static std::string Owner(uint8_t team, uint8_t map, uint16_t objective, uint32_t age = 0) {
        return MsgPeerWriter(1011).Byte(team).Byte(map).Word(objective).Dword(age);
    }
    // Message 1013: one value each for teams 1, 2 and 3, in that order.
    static std::string TeamValues(uint8_t a, uint8_t b, uint8_t c) { return MsgPeerWriter(1013).Byte(a).Byte(b).Byte(c); }

    CWvwChat m_chat;
    CWvwListener m_listener;
};

TEST_F(WvwCliContextTest, TheTwoValuesNotifyOnlyWhenTheyChange) {
    // 2 is the value before the server has sent any; the message below brings 1 and 0.
    EXPECT_EQ(Context()->GetTwoValue(false), 2u);
    ASSERT_TRUE(Feed(MsgPeerWriter(1006).Byte(1).Byte(0)));
    ASSERT_TRUE(Feed(MsgPeerWriter(1006).Byte(1).Byte(0)));
    // The second, equal message notifies nobody. The one notice carries the values from before the
    // change, 2 and 2, not the new 1 and 0.
    EXPECT_EQ(m_listener.Take(), (std::vector<std::string>{"two 2 2"}));
    EXPECT_EQ(Context()->GetTwoValue(false), 1u);
    EXPECT_EQ(Context()->GetTwoValue(true), 0u);
}

TEST_F(WvwCliContextTest, TheHomeWorldOrTheWorldItIsMergedIntoGivesThePlayersTeam) {
    // The home world decides the player's team: the context looks for it among the three worlds of
    // each match.
    GcAccountSetWorlds(2001, true);
    // A match without the home world is kept but assigns nothing.
    ASSERT_TRUE(Feed(Teams(8, 1001, 1002, 1003)));
    EXPECT_EQ(Context()->GetClientTeam(), 0u);
    EXPECT_TRUE(m_listener.Take().empty());
    // Asks for the world of team 2 in the match that contains world 1001. The match is found
    // although the home world has no part in it.
    EXPECT_EQ(Context()->GetMatchWorld(2, 1001), 1002u);
    // 2001 stands second, so the player is on team 2, and only now is the listener told of the
    // teams.
    ASSERT_TRUE(Feed(Teams(9, 1001, 2001, 2002)));
    EXPECT_EQ(Context()->GetClientTeam(), 2u);
    const Guid blue = Context()->GetTeamWorld(2);
    EXPECT_TRUE(THashKey<Guid>::Equal(blue, WorldGuid(2001)));
    EXPECT_EQ(m_listener.Take(), (std::vector<std::string>{"teams"}));
    // World 1001 is an enemy because it plays for another team in the player's own match.
    EXPECT_TRUE(Context()->IsEnemyWorld(1001));
    EXPECT_FALSE(Context()->IsEnemyWorld(2001));

    // Merged into team 3's world under the merge playlist.
    const Guid pairs[2] = {WorldGuid(2001), WorldGuid(2002)};
    BigBattleContextGet()->SetMergeSet(WvwConstMergePlaylistGuid(), 2, pairs);
    // World 2001 is not in this match at all. It is merged into 2002, which stands third, so the
    // player moves from team 2 to team 3.
    ASSERT_TRUE(Feed(Teams(10, 1001, 5555, 2002)));
    EXPECT_EQ(Context()->GetClientTeam(), 3u);
    // The matches with keys 8, 9 and 10 are all kept side by side, including the first one, which
    // assigned no team.
    EXPECT_EQ(Context()->GetMatches().GetMatchCount(), 3u);
}

TEST_F(WvwCliContextTest, CountdownsStopAtZero) {
    ASSERT_TRUE(Feed(MsgPeerWriter(1012).Dword(300).Bytes() + MsgPeerWriter(1016).Dword(900).Dword(1).Bytes() +
                     MsgPeerWriter(1007).Dword(400).Bytes()));
    // One step of 500 takes 900 down to 400. The countdowns of 300 and 400 are shorter than the
    // step and must stop at 0, where an unsigned subtraction would wrap.
    Context()->Advance(500);
    EXPECT_EQ(Context()->GetCountdownA(), 0u);
    EXPECT_EQ(Context()->GetCountdownB(), 400u);
    EXPECT_EQ(Context()->GetCountdownD(), 0u);
}

TEST_F(WvwCliContextTest, TheTeamValueNoticeNeedsAWvwMapOtherThanType14AndAStartFromZero) {
    GcAccountSetWorlds(2001, true);
    // Puts the player on team 2, the second byte of TeamValues. The cases below change only that
    // byte.
    ASSERT_TRUE(Feed(Teams(9, 1001, 2001, 2002)));
    const std::string notice = "14/8 " + CWvwChat::TextOf(TextEncodeStr(271095));
    struct Case {
        uint32_t map;  // 0: none
        uint8_t before, after;
        bool line;
    };
    // The notice needs the player's team value to leave 0 while on a map of type 9. A step from 1
    // to 2, the home map of type 14, the plain map and no map at all each stay silent.
    const Case cases[] = {
        {MAP_BATTLE, 0, 1, true}, {MAP_BATTLE, 1, 2, false}, {MAP_HOME, 0, 1, false},
        {MAP_PLAIN, 0, 1, false}, {0, 0, 1, false},
    };
    for (const Case& c : cases) {
        if (c.map)
            EnterMap(c.map);
        else
            MissionClientContext()->Reset();
        // Sets the starting value, since the case before left its own behind: the second case ends
        // at 2 and the third has to begin at 0. A line this message may cause is cleared, so only
        // the step to the new value is judged.
        ASSERT_TRUE(Feed(TeamValues(0, c.before, 0)));
        m_chat.lines.clear();
        ASSERT_TRUE(Feed(TeamValues(0, c.after, 0)));
        EXPECT_EQ(m_chat.Take(), c.line ? std::vector<std::string>{notice} : std::vector<std::string>{})
            << c.map << " " << int(c.before);
    }
    // The last case ran without a map and wrote no line, yet its value of 1 was stored: the
    // conditions hold back the notice and not the value.
    EXPECT_EQ(Context()->GetTeamValue(2), 1u);
}

TEST_F(WvwCliContextTest, IndexedChatLinesStopAtEight) {
    // Index 8 still has a line, while 0 and 9 write nothing. The valid index comes last, so the
    // ignored ones are shown not to disturb it.
    ASSERT_TRUE(Feed(MsgPeerWriter(1019).Byte(0).Bytes() + MsgPeerWriter(1019).Byte(9).Bytes() +
                     MsgPeerWriter(1019).Byte(8).Bytes()));
    EXPECT_EQ(m_chat.Take(), (std::vector<std::string>{"14/8 " + CWvwChat::TextOf(TextEncodeStr(80077))}));
}

TEST_F(WvwCliContextTest, TeamAndMapIndexesOutsideTheirTablesDropTheMessage) {
    // The message handlers look objectives up in what Initialize takes from the content, so it has
    // to run before any message that names one.
    Context()->Initialize();
    // Discards whatever Initialize told the listener, so the check after the bad messages sees
    // only their effect.
    m_listener.lines.clear();
    // Eight messages with one fault each: a team of 5 or 200, a map index of 7 or 9, or an
    // objective id the content does not have. Every one must be dropped before it indexes a table.
    const std::string bad = Owner(5, 0, OBJECTIVE) + Owner(1, 7, OBJECTIVE) + Owner(1, 0, 999) +
                            MsgPeerWriter(1014).Byte(5).Dword(3).Bytes() + MsgPeerWriter(1017).Byte(200).Dword(3).Bytes() +
                            MsgPeerWriter(1009).Dword(OBJECTIVE).Byte(7).Bytes() +
                            MsgPeerWriter(1010).Dword(OBJECTIVE).Byte(9).Dword(0).Dword(0).Bytes() +
                            MsgPeerWriter(1009).Dword(12345).Byte(0).Bytes();
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(bad)); }), 8u);
    EXPECT_TRUE(m_listener.Take().empty());
    // The same messages at the last accepted index: 1009 takes map 6 where 7 was dropped, and 1017
    // takes team 4.
    ASSERT_TRUE(Feed(Owner(1, 0, OBJECTIVE) + MsgPeerWriter(1017).Byte(4).Dword(3).Bytes() +
                     MsgPeerWriter(1009).Dword(OBJECTIVE).Byte(6).Bytes()));
    EXPECT_EQ(m_listener.Take(), (std::vector<std::string>{"ownership", "scores", "event 6"}));
    // Red now owns the one objective, whose type earns 3 points a tick.
    EXPECT_EQ(Context()->GetPointsPerTick(1), 3u);
}

TEST_F(WvwCliContextTest, WithoutPointsNoTierHoldsAnyScore) {
    Context()->Initialize();
    // Message 1018 sets the scores of all three teams at once; red gets 10, so the missing tier is
    // not due to a missing score.
    ASSERT_TRUE(Feed(MsgPeerWriter(1018).Dword(10).Dword(0).Dword(0)));
    // Preset to 9 so that the zeros below prove the call wrote both outputs even though it
    // returned no tier.
    uint32_t start = 9, end = 9;
    // No objective sits on a battle map: the total is 0 and no tier holds a score.
    EXPECT_EQ(Context()->GetTotalPoints(), 0u);
    EXPECT_EQ(Context()->GetScoreTier(1, &start, &end), nullptr);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
    EXPECT_EQ(Context()->GetScoreTier(2, &start, &end), nullptr);
}

TEST_F(WvwCliContextTest, InitializeTellsTheBigBattleContextOfTheLegacyWorldsAndResetTakesThemBack) {
    Context()->Initialize();
    // Four worlds are in the content, but 5555 lies outside the legacy ranges and is neither
    // counted nor passed on to the big battle context.
    EXPECT_EQ(Context()->GetLegacyWorldCount(), 3u);
    const BigBattle::IWorld* amber = BigBattleContextGet()->FindWorld(WorldGuid(1001));
    ASSERT_NE(amber, nullptr);
    EXPECT_EQ(std::u16string(amber->GetWorldName()), u"Worlds.Amber");
    EXPECT_EQ(BigBattleContextGet()->FindWorld(WorldGuid(5555)), nullptr);

    GcAccountSetWorlds(2001, true);
    ASSERT_TRUE(Feed(Teams(9, 1001, 2001, 2002)));
    m_chat.lines.clear();
    // The command is typed in capitals and still taken. It answers with the player's team first
    // and then one line for each team's world.
    EXPECT_TRUE(Context()->HandleChatCommand(u"TEAMS names"));
    EXPECT_EQ(m_chat.Take(), (std::vector<std::string>{"14/0 Client Team (0:inv, red, blue, green, 4:neut): 2",
                                                       "14/0 Team (1:red, blue, 3:green):1 Worlds.Amber",
                                                       "14/0 Team (1:red, blue, 3:green):2 Worlds.Brine",
                                                       "14/0 Team (1:red, blue, 3:green):3 Worlds.Cinder"}));
    // Reset withdraws the worlds Initialize had handed over, so the pointer to the first of them
    // must not be used past this call.
    Context()->Reset();
    EXPECT_EQ(BigBattleContextGet()->FindWorld(WorldGuid(1001)), nullptr);
    EXPECT_EQ(Context()->GetClientTeam(), 0u);
}

// Coded texts compare as their words.
std::u16string Words(TextCoded coded) { return coded.words ? std::u16string(coded.words) : std::u16string(); }
// Encodes the text id first, so a test can compare a name directly with the id it should come
// from.
std::u16string Words(uint32_t textId) { return Words(TextEncodeStr(textId)); }

TEST_F(WvwCliContextTest, TeamAndMapNamesTakeTheTeamsWorldOnceItIsKnown) {
    // The battle map belongs to team 2 in the content, so its name follows what is known of blue's
    // world.
    const void* battle = ContentContext()->GetMapDef(MAP_BATTLE);
    // Before the match: the team texts, and the unknown world in the map's name.
    EXPECT_EQ(Words(Context()->GetDisplayName(battle)), Words(WvwClient::WVW_TEXT_UNKNOWN_WORLD));
    Context()->Initialize();
    const TextCoded unknown = TextEncodeStr(WvwClient::WVW_TEXT_UNKNOWN_WORLD);
    // After Initialize the map's own text is used, with the owning team's world filled in as
    // parameters 13, 14 and 15. No match is known yet, so all three are the unknown world.
    EXPECT_EQ(Words(Context()->GetDisplayName(battle)),
              Words(TextEncodeStrWithParams(BATTLE_MAP_NAME_TEXT, {TextParam::Coded(13, unknown),
                                                                   TextParam::Coded(14, unknown),
                                                                   TextParam::Coded(15, unknown)})));
    // Teams 1 to 3 have one text on the hub and another off it, and team 4 has the same text in
    // both. The numbers 0, 5 and 9 are no team and fall back to 179817.
    struct Case {
        uint32_t team;
        bool onHub;
        uint32_t text;
    } before[] = {{1, false, 48695}, {2, false, 46374}, {3, false, 48677}, {4, false, 594610},
                  {0, false, 179817}, {5, false, 179817}, {1, true, 291418}, {2, true, 291415},
                  {3, true, 291417},  {4, true, 594610},  {9, true, 179817}};
    for (const Case& c : before)
        EXPECT_EQ(Words(WvwConstGetTeamName(c.team, c.onHub)), Words(c.text)) << c.team << " " << c.onHub;
    EXPECT_EQ(Words(Context()->GetTeamName(2)), Words(46374));  // not on the hub

    // Blue's world is a legacy world the big battle context knows by name.
    GcAccountSetWorlds(2001, true);
    ASSERT_TRUE(Feed(Teams(9, 1001, 2001, 2002)));
    // A world name is plain text and not a text id, so it is wrapped as literal parameter 7 of
    // WLD_TEXT_LITERAL before it can stand where a coded text is expected.
    const TextCoded brine = TextEncodeStrWithParams(WLD_TEXT_LITERAL, {TextParam::Literal(7, TextLiteral(u"Worlds.Brine"))});
    EXPECT_EQ(Words(Context()->GetTeamName(2)), Words(brine));
    // WvwConstGetTeamName works from constants alone and keeps the fixed team text. Only the
    // context's GetTeamName takes the world's name.
    EXPECT_EQ(Words(WvwConstGetTeamName(2, true)), Words(291415));
    const std::u16string named = Words(TextEncodeStrWithParams(
        BATTLE_MAP_NAME_TEXT, {TextParam::Coded(13, brine), TextParam::Coded(14, brine), TextParam::Coded(15, brine)}));
    EXPECT_EQ(Words(Context()->GetDisplayName(battle)), named);
    // The map layout names the WvW map through the context.
    EXPECT_EQ(Words(MapLayoutClientContext()->GetMapName(battle)), named);
}

TEST_F(WvwCliContextTest, AnObjectivesSectorNamesItAndTheClaimableItNames) {
    const void* objective = WvwConstFindObjectiveDef(OBJECTIVE);
    ASSERT_NE(objective, nullptr);
    const void* battle = ContentContext()->GetMapDef(MAP_BATTLE);
    const void* sector = ContentContext()->FindByDataId(46, SECTOR);
    // The sector belongs to the placement on the given map, so the map has to be passed along with
    // the objective.
    EXPECT_EQ(WvwConstGetObjectiveSector(objective, battle), sector);
    // Green's sector carries green's name once the context knows its teams.
    EXPECT_EQ(Words(SectorClientContext()->GetSectorName(sector)), Words(SECTOR_NAME_TEXT));
    Context()->Initialize();
    // The content gives the sector to team 3. No match has arrived, so parameter 13 is green's
    // fixed text 48677 and not a world's name.
    EXPECT_EQ(Words(SectorClientContext()->GetSectorName(sector)),
              Words(TextEncodeStrWithParams(SECTOR_NAME_TEXT, {TextParam::Coded(13, TextEncodeStr(48677))})));
    // The home map does have a placement, but one without a sector, so the answer is null.
    EXPECT_EQ(WvwConstGetObjectiveSector(objective, ContentContext()->GetMapDef(MAP_HOME)), nullptr);
    EXPECT_EQ(Words(WvwConstGetObjectiveSectorName(objective, battle)),
              Words(SectorClientContext()->GetSectorName(sector)));
    const void* plain = ContentContext()->GetMapDef(MAP_PLAIN);
    // The plain map has no placement at all. The sector is null here too, and the name falls back
    // to WVW_TEXT_NONE.
    EXPECT_EQ(WvwConstGetObjectiveSector(objective, plain), nullptr);
    EXPECT_EQ(Words(WvwConstGetObjectiveSectorName(objective, plain)), Words(WVW_TEXT_NONE));

    const void* claimableDef = ContentContext()->FindByDataId(ClaimableSchema::CONTENT_TYPE_CLAIMABLE, 1);
    // The claimable has no name of its own. It is found through the objective that refers to it,
    // and takes the name of that objective's sector on the map it stands on.
    ClaimableClient::CClaimableGuild onBattle(ClaimableCommon::ClaimableId{}, claimableDef, battle);
    EXPECT_EQ(Words(onBattle.GetName()), Words(SectorClientContext()->GetSectorName(sector)));
    // On the plain map the objective has no placement, so no sector can be found and the claimable
    // gets its fallback text.
    ClaimableClient::CClaimableGuild elsewhere(ClaimableCommon::ClaimableId{}, claimableDef, plain);
    EXPECT_EQ(Words(elsewhere.GetName()), Words(ClaimableClient::CLAIMABLE_TEXT_NO_NAME));
}

TEST_F(WvwCliContextTest, TheObjectivesWvwHoldFindsTheDefinitionTheContextScores) {
    Context()->Initialize();
    // 875: a WvW hold of the objective; and one of an id the context does not know.
    ASSERT_TRUE(Feed(MsgPeerWriter(875).Packed(1).Packed(OBJECTIVE).Packed(1).Packed(2)));
    ASSERT_TRUE(Feed(MsgPeerWriter(875).Packed(2).Packed(OBJECTIVE + 1).Packed(1).Packed(2)));
    const ObjectiveClient::CObjective* hold = ObjectiveClientContext()->GetObjective(1);
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(hold->GetWvwHold()->GetWvwObjectiveDef(), WvwConstFindObjectiveDef(OBJECTIVE));
    // The hold with the unknown id makes no objective, so a WvW hold that exists can be relied on
    // to have its definition.
    EXPECT_EQ(ObjectiveClientContext()->GetObjective(2), nullptr);
    // Its type record is the one the ownership scores by: 3 points a tick.
    const void* type = Context()->GetObjectiveTypeInfo(hold->GetWvwHold()->GetWvwObjectiveDef());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(CharClient::ProgressContentU32(type, WS::TYPE_RECORD_POINTS_PER_TICK), 3u);
    // Ownership by blue scores through the same type record the hold's definition led to, so both
    // give 3.
    ASSERT_TRUE(Feed(Owner(2, 0, OBJECTIVE)));
    EXPECT_EQ(Context()->GetPointsPerTick(2), 3u);
    // The tear-down above resets the WvW context and not the objectives, so the hold is cleared
    // here.
    ObjectiveClientContext()->Clear();
}

class WvwScoreTierTest : public WvwCliContextTest {
protected:
    // With the battle map configured, the objective's placement on it counts, and the total
    // becomes 3 instead of 0.
    bool WithBattleMap() const override { return true; }
};

// The objective on the battle map earns 3 a tick: a pulse of 60 s makes
// the tiers of 60 s and 120 s end at 1 and 3 points.
TEST_F(WvwScoreTierTest, TiersSpanTheirDurationAtTheTotalRate) {
    Context()->Initialize();
    EXPECT_EQ(Context()->GetTotalPoints(), 3u);
    struct Case {
        uint32_t score;
        bool found;
        uint32_t start, end;
    };
    // The spans are 0 to 1 and 1 to 3, with the end excluded: a score of 2 falls in the second
    // tier, while 3 is already past the last one and gives null. The widths 1 and 2 are a third of
    // the 3 and 6 points earned in 60 s and 120 s.
    for (const Case& c : {Case{0, true, 0, 1}, Case{2, true, 1, 3}, Case{3, false, 0, 0}}) {
        // Message 1017 sets the score of a single team, here red, leaving the pulse and the total
        // rate as they are.
        ASSERT_TRUE(Feed(MsgPeerWriter(1017).Byte(1).Dword(c.score)));
        uint32_t start = 9, end = 9;
        EXPECT_EQ(Context()->GetScoreTier(1, &start, &end) != nullptr, c.found) << c.score;
        EXPECT_EQ(start, c.start) << c.score;
        EXPECT_EQ(end, c.end) << c.score;
    }
}

// Four tiers of one point each (60 s at 3 points a pulse of 60 s): without
// a reward, with a reward of another form, with an empty bonus list and
// with a bonus of 2.5 on an item named by text 7000.
class WvwTierBonusTest : public WvwCliContextTest {
protected:
    bool WithBattleMap() const override { return true; }
    void AddTiers(CContentPackBuilder* pack, uint32_t ns, uint32_t def) override {
        namespace RS = CharClient::CharRewardSchema;
        // SetUp registers neither of these two types, so they have to be registered here before
        // records of them are added.
        pack->SetStandardTypeInfo(Content::CONTENT_TYPE_REWARD);
        pack->SetStandardTypeInfo(Content::CONTENT_TYPE_ITEM);
        // The record is made just long enough to hold the name text, its last four bytes.
        const uint32_t item = pack->RecordOffset(pack->AddStandardRecord(Content::CONTENT_TYPE_ITEM, ns, nullptr, 0, 3,
                                                                         nullptr, nullptr, ContentSchema::ITEM_NAME_TEXT + 4));
        pack->SetU32(item + ContentSchema::ITEM_NAME_TEXT, 7000);
        const uint32_t tiers = pack->AddBytes(4 * WS::TIER_BYTES);
        for (uint32_t t = 0; t < 4; ++t) {
            pack->SetU32(tiers + t * WS::TIER_BYTES + WS::TIER_DURATION_MS, 60000);
            // Tier 0 keeps its reward slot unset, the case of a tier without a reward.
            if (t == 0)
                continue;
            const uint32_t reward = pack->RecordOffset(pack->AddStandardRecord(Content::CONTENT_TYPE_REWARD, ns, nullptr, 0,
                                                                               t, nullptr, nullptr, RS::REWARD_DEF_BYTES));
            // Tier 1 gets the same filled list as tier 3 but another sub-type, so the sub-type
            // alone must keep its bonus from being read.
            pack->SetU32(reward + RS::REWARD_DEF_SUB_TYPE, t == 1 ? 2 : RS::REWARD_DEF_SUB_TYPE_BONUS_LIST);
            const uint32_t list = pack->AddBytes(RS::BONUS_LIST_BYTES);
            pack->SetLocalSlot(reward + RS::REWARD_DEF_SUB_OBJECT, list);
            const uint32_t entries = pack->AddBytes(2 * RS::BONUS_ENTRY_BYTES);
            pack->SetLocalSlot(list + RS::BONUS_LIST_ENTRIES, entries);
            pack->SetLocalSlot(entries + RS::BONUS_ENTRY_RECORD, item);
            const float value = 2.5f;
            uint32_t bits;
            // The pack stores 32-bit words, so the float's bits are copied unchanged; a conversion
            // would turn 2.5 into 2.
            std::memcpy(&bits, &value, sizeof bits);
            pack->SetU32(entries + RS::BONUS_ENTRY_VALUE, bits);
            // Tier 2 has entries behind a count of 0, so its bonus must be ignored. Tier 3 counts
            // two entries of which only the first is filled, so the expected 2.5 can come only
            // from that one.
            pack->SetU32(list + RS::BONUS_LIST_COUNT, t == 2 ? 0 : 2);
            pack->SetLocalSlot(tiers + t * WS::TIER_BYTES + WS::TIER_REWARD, reward);
        }
        pack->SetLocalSlot(def + WS::DEF_TIERS, tiers);
        pack->SetU32(def + WS::DEF_TIER_COUNT, 4);
    }
};

// The device's bonus line reads the tier the player's team is in.
TEST_F(WvwTierBonusTest, OnlyABonusListGivesTheTierItsBonus) {
    Context()->Initialize();
    // ScoreTier takes no team; it uses the player's own, so the account and the match have to be
    // in place first.
    GcAccountSetWorlds(2001, true);
    ASSERT_TRUE(Feed(Teams(9, 1001, 2001, 2002)));
    ASSERT_EQ(Context()->GetClientTeam(), 2u);
    struct Case {
        uint32_t score;
        bool tier;
        float bonus;
        bool named;
    };
    Device::DvGameWorld world;
    // Every tier is one point wide, so scores 0 to 3 fall into tiers 0 to 3 in turn and 4 is past
    // the end. Only tier 3 gives a bonus and a name.
    for (const Case& c : {Case{0, true, 0, false}, Case{1, true, 0, false}, Case{2, true, 0, false},
                          Case{3, true, 2.5f, true}, Case{4, false, 0, false}}) {
        ASSERT_TRUE(Feed(MsgPeerWriter(1017).Byte(2).Dword(c.score)));
        uint32_t start = 0, end = 0;
        // The bonus of -1 and the name of text 1 match no expected result, so leaving either
        // output untouched would fail, even in the case without a tier.
        float bonus = -1;
        TextCoded name = TextEncodeStr(1);
        EXPECT_EQ(world.ScoreTier(&start, &end, &bonus, &name), c.tier) << c.score;
        EXPECT_EQ(bonus, c.bonus) << c.score;
        EXPECT_EQ(CWvwChat::TextOf(name), CWvwChat::TextOf(c.named ? TextEncodeStr(7000) : TextCoded())) << c.score;
    }
}

class WvwNoPulseTest : public WvwCliContextTest {
protected:
    // Overrides the one setting the tier spans are measured against; the rest of the content stays
    // as in the base fixture.
    uint32_t PulseMs() const override { return 0; }
};

TEST_F(WvwNoPulseTest, APulseOfZeroGivesNoTier) {
    Context()->Initialize();
    uint32_t start = 9, end = 9;
    EXPECT_EQ(Context()->GetScoreTier(1, &start, &end), nullptr);
    // Both outputs were preset to 9, so a sum of 0 shows that they were cleared although no tier
    // was returned.
    EXPECT_EQ(start + end, 0u);
}

}  // namespace WvwCliTest
