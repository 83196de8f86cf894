/*
 * Builds a small content pack in memory, loads it and runs the PvP client context against it, so
 * tests can feed server records and compare what listeners hear. The fixture's SetUp writes and
 * loads the pack, starts the agent world and registers the recording listener last; TearDown
 * undoes this in the opposite direction. Static helpers next to it pack the bytes of single server
 * records or look up content records by type and id. Ids in the pack, the constants and the
 * helpers refer to each other, so a change to one number has to be carried through the others.
 */
#pragma once
// The PvP game under test: content with the two fixed teams (ids 11, 12),
// the neutral team (13) and a team the team list lacks (14); the team list
// gives the fixed teams a stat table; stat records 21 and 22, value record
// 31 (the special record), cameras 41 to 44, game record 51, team looks
// 61 to 64, linked records 71 and 72. Stats 21, 22 and 24 count progress
// definitions 81, 82 and 84; map 25 lists stats 21 (3 points) and 22 (5),
// the PvP definition lists 22 and 24; map 26 is an old map record without
// the stat list, right before a record whose bytes would read as one. The
// agent world runs, so the game's timers do; a listener records every
// notification as a line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Agent/AgApi.h"
#include "Engine/Agent/AgWorld.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Pvp/PvpCliMsg.h"
#include "Vara/World/Pvp/PvpCliTeam.h"
#include "Vara/World/Pvp/PvpConst.h"
#include "tests/Peers/MsgPeer.h"
#include "tests/Support/TestLines.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace pvptest {

// SetUp gives team i the id TEAM_1 + i, so these four have to stay consecutive and in this order.
constexpr uint32_t TEAM_1 = 11, TEAM_2 = 12, NEUTRAL = 13, UNLISTED = 14;
// CAMERA is the first of a run of four, as SetUp adds 1 to 3 to it; STAT_B has to stay STAT_A + 1
// for the same reason.
constexpr uint32_t STAT_A = 21, STAT_B = 22, VALUE_RECORD = 31, CAMERA = 41, GAME = 51;
constexpr uint32_t LOOK_FIRST = 61, LOOKS = 4;  // team looks 61 to 64
// The third stat and progress pair leaves the run: id 23 is taken by the stat stored under
// PVP_GUID_FIXED_A, so the loop in SetUp picks these two constants by hand for i == 2.
constexpr uint32_t STAT_C = 24, PROGRESS_A = 81, PROGRESS_B = 82, PROGRESS_C = 84;
// These are data ids, not the record ids the teams and stats carry.
constexpr uint32_t MAP_STATS = 25, MAP_SHORT = 26;
// The emblem backgrounds' part list.
constexpr Guid EMBLEM_BACKGROUNDS = {0xC0433B1D, 0x3E4F, 0x4750, {0x99, 0x9A, 0xA8, 0xC9, 0xD7, 0x25, 0xDE, 0x6F}};
// The background list and its three parts are all records of this one type.
constexpr uint32_t EMBLEM_PARTS_TYPE = 14;

// A null team becomes "none", so a victor or a move without a team still gives a line that can be
// compared.
inline std::string Uid(const PvpVaraClient::CTeam* team) {
    return team ? std::to_string(team->GetTeamDef().teamId) : "none";
}

// Turns callbacks into text in the order they arrive. Tests compare whole strings, so the first
// word names the event and the numbers follow in a fixed order; changing either changes what tests
// have to expect.
class CPvpLines : public PvpVaraClient::IContextNotify, public CTestLines {
public:
    using CPlayer = PvpVaraClient::CPlayer;
    using CTeam = PvpVaraClient::CTeam;
    // Team 11 with key 3 set to 10 gives "team-stat 11 3 10".
    void OnTeamValueChanged(const uint32_t& team, const uint32_t& key, const uint32_t& value) override {
        Add("team-stat " + std::to_string(team) + " " + std::to_string(key) + " " + std::to_string(value));
    }
    void OnCountdownEnded(bool expired) override { Add(expired ? "countdown expired" : "countdown stopped"); }
    void OnCountdownStarted() override { Add("countdown"); }
    void OnVaraStateChanged(uint32_t state) override { Add("state " + std::to_string(state)); }
    void OnVictorSet(CTeam* team) override { Add("victor " + Uid(team)); }
    // The definition is written as its content id, because a pointer would differ from run to run
    // and could not stand in an expected line.
    void OnStatAnnounced(uint8_t kind, uint16_t value, const void* statDef) override {
        Add("announced " + std::to_string(kind) + " " + std::to_string(value) + " " +
            std::to_string(PvpContentUid(statDef)));
    }
    void OnCustomValueStored(const void* teamDef, uint16_t a, uint16_t b, uint32_t value) override {
        Add("custom " + std::to_string(PvpContentUid(teamDef)) + " " + std::to_string(a) + " " + std::to_string(b) +
            " " + std::to_string(value));
    }
    void OnConfigChanged() override { Add("config"); }
    void OnPlayerAdded(CPlayer* p) override { Add("added " + std::to_string(p->uniqueId)); }
    void OnPlayerInfoChanged(CPlayer* p) override { Add("info " + std::to_string(p->uniqueId)); }
    void OnPlayerValuesChanged(CPlayer* p) override { Add("values " + std::to_string(p->uniqueId)); }
    void OnPlayerFlagBit2Changed(CPlayer* p) override { Add("bit2 " + std::to_string(p->uniqueId)); }
    void OnPlayerFlagBit3Changed(CPlayer* p) override { Add("bit3 " + std::to_string(p->uniqueId)); }
    void OnPlayerRemoved(CPlayer* p) override { Add("removed " + std::to_string(p->uniqueId)); }
    void OnRespawnCountdownEnded(CPlayer* p) override { Add("respawned " + std::to_string(p->uniqueId)); }
    void OnRespawnCountdownStarted(CPlayer* p) override { Add("respawn " + std::to_string(p->uniqueId)); }
    void OnPlayerStatChanged(CPlayer* p, const void* stat) override {
        Add("stat " + std::to_string(p->uniqueId) + " " + std::to_string(PvpContentUid(stat)));
    }
    // The team may be null here; the line then ends in "none".
    void OnPlayerTeamChanged(CPlayer* p, CTeam* team) override {
        Add("moved " + std::to_string(p->uniqueId) + " " + Uid(team));
    }
    void OnDisplayValueChanged() override { Add("display"); }
    // Refreshes are counted and add no line, so the expected lists need not say how often one came
    // in between.
    void OnRefresh() override { ++refreshes; }
    // The team must not be null, as its value is read directly; the name helper's "none" does not
    // help here.
    void OnTeamInfoChanged(CTeam* const& team, const void* const& record) override {
        Add("team-value " + Uid(team) + " " + std::to_string(team->GetTeamInfoValue()) + " " +
            std::to_string(PvpContentUid(record)));
    }
    // Nothing resets this. It starts at 0 for each test because the listener is a member of the
    // fixture, which gtest builds anew per test.
    unsigned refreshes = 0;

private:
    void Add(std::string line) { lines.push_back(std::move(line)); }
};

// Fixture for tests that need the PvP content, the agent world and the recorder together. A test
// feeds the bytes made by the helpers, steps the world where timers matter and then takes the
// lines from m_lines.
class PvpTest : public WorldContextTest {
protected:
    // Each type gets its type info before records of it are added, and a record exists before a
    // slot is pointed at it, since slots are filled with offsets the pack has already handed out.
    void SetUp() override {
        WorldContextTest::SetUp();
        CContentPackBuilder pack(0);
        for (uint32_t type : {PVP_CONTENT_TYPE_TEAM, PVP_CONTENT_TYPE_TEAM_LIST, PVP_CONTENT_TYPE_STAT,
                              PVP_CONTENT_TYPE_VALUE, PVP_CONTENT_TYPE_CAMERA, PVP_CONTENT_TYPE_GAME_DEF,
                              PVP_CONTENT_TYPE_APPEARANCE})
            pack.SetStandardTypeInfo(type);
        const uint32_t ns = pack.AddNamespace(u"Pvp", 0, CONTENT_NO_OFFSET);
        // Paired by index with the ids: the first three teams carry the Guids the game looks for,
        // the fourth a made-up one, so it can be reached by id but is none of the fixed teams.
        const Guid guids[] = {PVP_GUID_TEAM_1, PVP_GUID_TEAM_2, PVP_GUID_TEAM_NEUTRAL, MakeGuid(0x3214)};
        uint32_t teams[4];
        for (uint32_t i = 0; i < 4; ++i)
            teams[i] = pack.AddStandardRecord(PVP_CONTENT_TYPE_TEAM, ns, &guids[i], TEAM_1 + i, 0, nullptr, nullptr);
        // The size makes the record end right after its count word, the last field written below.
        const uint32_t list = pack.AddStandardRecord(PVP_CONTENT_TYPE_TEAM_LIST, ns, nullptr, 0, 0, nullptr, nullptr,
                                                     PVP_TEAM_LIST_COUNT + 4);
        // Only teams[0] and teams[1] get an entry, so neither the neutral team nor team 14 is
        // found in the list.
        const uint32_t entries = pack.AddBytes(2 * PVP_TEAM_ENTRY_BYTES);
        for (uint32_t i = 0; i < 2; ++i) {
            pack.SetLocalSlot(entries + i * PVP_TEAM_ENTRY_BYTES + PVP_TEAM_ENTRY_TEAM, pack.RecordOffset(teams[i]));
            pack.SetU32(entries + i * PVP_TEAM_ENTRY_BYTES + PVP_TEAM_ENTRY_STATS, 4);
        }
        // Slot and count belong together: the count has to match the two entries allocated above,
        // or a reader would run past them or miss one.
        pack.SetLocalSlot(pack.RecordOffset(list) + PVP_TEAM_LIST_ENTRIES, entries);
        pack.SetU32(pack.RecordOffset(list) + PVP_TEAM_LIST_COUNT, 2);
        for (uint32_t type : {PVP_CONTENT_TYPE_PROGRESS, Content::CONTENT_TYPE_MAP, PVP_CONTENT_TYPE_DEF})
            pack.SetStandardTypeInfo(type);
        // Holds record offsets, not indexes, because the map's and the PvP definition's lists
        // point at these stats further down.
        uint32_t stats[3];
        // i = 1 makes stat 22 with progress 82; i = 2 jumps to stat 24 with progress 84.
        for (uint32_t i = 0; i < 3; ++i) {
            const uint32_t progress = pack.RecordOffset(pack.AddStandardRecord(
                PVP_CONTENT_TYPE_PROGRESS, ns, nullptr, 0, i == 2 ? PROGRESS_C : PROGRESS_A + i, nullptr,
                nullptr));
            stats[i] = pack.RecordOffset(pack.AddStandardRecord(PVP_CONTENT_TYPE_STAT, ns, nullptr,
                                                                i == 2 ? STAT_C : STAT_A + i, 0, nullptr, nullptr));
            pack.SetLocalSlot(stats[i] + ContentSchema::PVP_STAT_PROGRESS, progress);
        }
        // This block is pointed at twice: by the full map record, and by the bytes placed behind
        // the short one.
        const uint32_t mapStats = pack.AddBytes(2 * PvpMapSchema::STAT_BYTES);
        for (uint32_t i = 0; i < 2; ++i) {
            pack.SetLocalSlot(mapStats + i * PvpMapSchema::STAT_BYTES + PvpMapSchema::STAT_DEF, stats[i]);
            pack.SetU32(mapStats + i * PvpMapSchema::STAT_BYTES + PvpMapSchema::STAT_VALUE, 3 + 2 * i);
        }
        const Guid mapGuid = MakeGuid(0x2500);
        const uint32_t map = pack.RecordOffset(
            pack.AddStandardRecord(Content::CONTENT_TYPE_MAP, ns, &mapGuid, 0, MAP_STATS, nullptr, nullptr));
        pack.SetLocalSlot(map + PvpMapSchema::MAP_STATS, mapStats);
        pack.SetU32(map + PvpMapSchema::MAP_STAT_COUNT, 2);
        // The map record as it was before it had the stat list.
        const uint32_t shortMap =
            pack.RecordOffset(pack.AddRecord(Content::CONTENT_TYPE_MAP, MapLayoutSchema::MAP_DEF_BYTES, ns));
        // AddRecord takes a size but no ids, so the data id that makes this map findable is
        // written by hand.
        pack.SetU32(shortMap + ContentSchema::RECORD_DATA_ID, MAP_SHORT);
        // A type without offsets has no key fields, so its record is plain bytes that can be
        // filled to look like something else.
        constexpr uint32_t TYPE_UNKEYED = 199;
        pack.SetTypeInfo(TYPE_UNKEYED, CONTENT_NO_OFFSET, CONTENT_NO_OFFSET, CONTENT_NO_OFFSET, CONTENT_NO_OFFSET);
        // Has to be added directly after the short map. A record in between would move these bytes
        // away from the place where a reader overrunning the short map would land.
        const uint32_t after = pack.RecordOffset(pack.AddRecord(TYPE_UNKEYED, 64, ns));
        // How far the stat list field lies behind the end of the short map. Reading that field
        // from the short map without checking its size lands at after + lost, where a valid slot
        // and a count of 2 are waiting, so the mistake shows up as two stats instead of none.
        const uint32_t lost = PvpMapSchema::MAP_STATS - MapLayoutSchema::MAP_DEF_BYTES;
        pack.SetLocalSlot(after + lost, mapStats);
        pack.SetU32(after + lost + 4, 2);
        const uint32_t pvpDef = pack.RecordOffset(
            pack.AddStandardRecord(PVP_CONTENT_TYPE_DEF, ns, nullptr, 0, 0, nullptr, nullptr, PVP_DEF_BYTES));
        // Two four-byte slots, for stats 22 and 24.
        const uint32_t listed = pack.AddBytes(2 * 4);
        pack.SetLocalSlot(listed, stats[1]);
        pack.SetLocalSlot(listed + 4, stats[2]);
        // A stat list takes 8 bytes here, a slot and then a count, so + 8 selects the second list
        // and + 8 + 4 its count. The first list is not written.
        pack.SetLocalSlot(pvpDef + PVP_DEF_STAT_LISTS + 8, listed);
        pack.SetU32(pvpDef + PVP_DEF_STAT_LISTS + 8 + 4, 2);
        // The value record under the special record's Guid and, under fixed
        // record A's, a record of the wrong type (a stat).
        pack.AddStandardRecord(PVP_CONTENT_TYPE_VALUE, ns, &PVP_GUID_SPECIAL, VALUE_RECORD, 0, nullptr, nullptr);
        // Tournament description records 1 to 3 (stats 101 to 103); the content lacks the fourth.
        for (uint32_t n = 0; n < 3; ++n)
            pack.AddStandardRecord(PVP_CONTENT_TYPE_STAT, ns, &PVP_GUID_TOURNAMENT_DESCRIPTIONS[n], 101 + n, 0, nullptr,
                                   nullptr);
        pack.AddStandardRecord(PVP_CONTENT_TYPE_STAT, ns, &PVP_GUID_FIXED_A, 23, 0, nullptr, nullptr);
        // Linked records 71 (words 5, 7) and 72 (5, 6).
        pack.SetStandardTypeInfo(PVP_CONTENT_TYPE_LINKED);
        // Both records start with 5 and differ in the second word, so they can only be told apart
        // by reading both words.
        for (uint32_t link : {71u, 72u}) {
            const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(
                PVP_CONTENT_TYPE_LINKED, ns, nullptr, link, 0, nullptr, nullptr, ContentSchema::RECORD_HEADER_BYTES + 8));
            pack.SetU32(at + ContentSchema::RECORD_HEADER_BYTES, 5);
            pack.SetU32(at + ContentSchema::RECORD_HEADER_BYTES + 4, link == 71 ? 7 : 6);
        }
        // Cameras 41 at (100, 0, 0), 42 at (50, 0, 0), 43 at (10, 0, 0) but not
        // at a fixed point, 44 at (5000, 0, 0).
        const struct {
            uint32_t id, kind;
            float x;
        } cameras[] = {{CAMERA, 2, 100}, {CAMERA + 1, 2, 50}, {CAMERA + 2, 1, 10}, {CAMERA + 3, 2, 5000}};
        for (const auto& camera : cameras) {
            const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(PVP_CONTENT_TYPE_CAMERA, ns, nullptr, camera.id,
                                                                         0, nullptr, nullptr, PVP_CAMERA_BYTES));
            // SetU32 takes an integer, so the float's bits are copied over unchanged: 100.0f is
            // stored as 0x42C80000. Only x is written.
            uint32_t bits;
            std::memcpy(&bits, &camera.x, sizeof bits);
            pack.SetU32(at + PVP_CAMERA_POSITION_KIND, camera.kind);
            pack.SetU32(at + PVP_CAMERA_POSITION, bits);
        }
        pack.AddStandardRecord(PVP_CONTENT_TYPE_GAME_DEF, ns, nullptr, GAME, 0, nullptr, nullptr);
        // Look n's emblem is foreground part n + 100.
        for (uint32_t look = LOOK_FIRST; look < LOOK_FIRST + LOOKS; ++look)
            pack.SetU32(pack.RecordOffset(pack.AddStandardRecord(PVP_CONTENT_TYPE_APPEARANCE, ns, nullptr, look, 0,
                                                                 nullptr, nullptr, PVP_APPEARANCE_BYTES)) +
                            PVP_APPEARANCE_EMBLEM,
                        look + 100);
        // What emblems drawn from a look take: the backgrounds 91 to 93 (a
        // part list), team 1's colours 81 to 84 and the emblem colour 89.
        for (uint32_t type : {EMBLEM_PARTS_TYPE, Content::CONTENT_TYPE_DYE_SET, Content::CONTENT_TYPE_DYE_COLOR,
                              PVP_CONTENT_TYPE_COLOR})
            pack.SetStandardTypeInfo(type);
        // Sized like the team list, ending right after the count word.
        const uint32_t backgrounds = pack.RecordOffset(pack.AddStandardRecord(
            EMBLEM_PARTS_TYPE, ns, &EMBLEM_BACKGROUNDS, 0, 0, nullptr, nullptr, ContentSchema::LIST_COUNT + 4));
        // Each part record is added inside the loop and its offset goes straight into the list, so
        // list order is data id order, 91 to 93.
        const uint32_t parts = pack.AddBytes(4 * 3);
        for (uint32_t i = 0; i < 3; ++i)
            pack.SetLocalSlot(parts + 4 * i, pack.RecordOffset(pack.AddStandardRecord(EMBLEM_PARTS_TYPE, ns, nullptr,
                                                                                      0, 91 + i, nullptr, nullptr)));
        pack.SetLocalSlot(backgrounds + ContentSchema::LIST_SLOT, parts);
        pack.SetU32(backgrounds + ContentSchema::LIST_COUNT, 3);
        // The data ids 81 to 84 overlap those of the progress definitions. That is no clash, as
        // the records have another type.
        uint32_t dyes[4];
        const uint8_t rgb[3] = {10, 20, 30}, shift[5] = {};
        for (uint32_t i = 0; i < 4; ++i)
            dyes[i] = pack.RecordOffset(pack.AddDyeColor(ns, nullptr, nullptr, rgb, shift, 0, 81 + i));
        const uint32_t colourSet = pack.RecordOffset(pack.AddStandardRecord(
            Content::CONTENT_TYPE_DYE_SET, ns, &PVP_GUID_COLOURS_1, 0, 0, nullptr, nullptr,
            ContentSchema::DYE_SET_RECORD_BYTES));
        // The entry count passed here and the count written next must both be 4, the size of dyes.
        pack.SetLocalSlot(colourSet + ContentSchema::DYE_SET_COLORS, pack.AddColorEntries(dyes, nullptr, 4));
        pack.SetU32(colourSet + ContentSchema::DYE_SET_COLOR_COUNT, 4);
        pack.AddStandardRecord(PVP_CONTENT_TYPE_COLOR, ns, &PVP_GUID_EMBLEM_COLOUR, 0, 89, nullptr, nullptr);
        // The pack has to be complete by now; records added later would not be in what Load reads.
        WritePacks({&pack});
        // A failed load leaves SetUp at once, and gtest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(Load());
        AgentWorldGet()->Start(AgentContextGet(), nullptr);
        // Registered last, so nothing the setup itself causes ends up in the lines.
        Pvp()->AddNotify(&m_lines);
    }
    // The listener goes first: it is a member of the fixture and must not be called once that is
    // gone, and what ResetVara tells would otherwise be recorded. The context is reached through a
    // global accessor and outlives the fixture, so it is emptied here for the next test.
    void TearDown() override {
        Pvp()->RemoveNotify(&m_lines);
        Pvp()->ResetVara();
        // The character context may be absent. Its players are removed while the agent world is
        // still running.
        if (CharClientContext())
            CharClientContext()->RemoveAll();
        AgentWorldGet()->Stop();
        WorldContextTest::TearDown();
    }

    static PvpVaraClient::CContext* Pvp() { return PvpVaraClientContext(); }
    static const void* Team(uint32_t id) { return PvpContentRecord(PVP_CONTENT_TYPE_TEAM, id); }
    static const void* Stat(uint32_t id) { return PvpContentRecord(PVP_CONTENT_TYPE_STAT, id); }
    static void Step(uint32_t ms) { AgentWorldStepBy(ms, 100); }

    // 918: player uniqueId whose identity starts with the byte.
    static std::string Player(uint32_t uniqueId, uint8_t identity, bool bot = false) {
        // The identity's first byte sits at offset 4 of this block and the bytes around it are
        // zero, which agrees with Identity(), where only the first byte is set.
        std::string head(16, '\0');
        head[4] = static_cast<char>(identity);
        return MsgPeerWriter(918)
            .Raw(std::string(16, '\0'))
            .Packed(0)
            .Byte(bot ? 1 : 0)
            .Raw(head)
            .Packed(0)
            .Raw(std::string(16, '\0'))
            .Packed(uniqueId)
            .Bytes();
    }
    // On the wire the value comes first, then the value record, then the team, the reverse of what
    // the parameter order suggests.
    static std::string TeamValue(uint32_t team, uint32_t value = 1) {
        return MsgPeerWriter(930).Packed(value).Packed(VALUE_RECORD).Packed(team).Bytes();
    }
    static std::string Move(uint32_t uniqueId, uint32_t team) {
        return MsgPeerWriter(927).Packed(uniqueId).Packed(team).Bytes();
    }
    static std::string State(uint8_t state, uint32_t duration = 0, uint32_t clock = 0) {
        return MsgPeerWriter(929).Byte(state).Packed(duration).Packed(clock).Bytes();
    }
    // The flag is written before the word, unlike in the parameter list. GAME is the game record
    // of the pack, so the id can be found once the content is loaded.
    static std::string Config(const std::string& xml, uint32_t word = 7, uint8_t flag = 1) {
        return MsgPeerWriter(928).Buffer16(xml).Packed(GAME).Byte(flag).Packed(word).Bytes();
    }
    // The identity of Player(..., identity).
    static Guid Identity(uint8_t first) {
        // The remaining 15 bytes are zero-initialised, so two identities are equal exactly when
        // their first bytes are.
        uint8_t bytes[16] = {first};
        Guid guid;
        std::memcpy(&guid, bytes, sizeof guid);
        return guid;
    }
    // The character model's player with that id and identity, the local one when asked.
    static CharClient::CPlayer* CharPlayer(uint32_t playerId, uint8_t identity, bool local) {
        // Giving the same byte here and to Player() gives the character model and the PvP record
        // the same identity.
        CharClient::CPlayer* player = CharClientContext()->PlayerCreate(playerId, u"Someone", Identity(identity), 0);
        if (local)
            CharClientContext()->SetControlledPlayer(player);
        return player;
    }

    CPvpLines m_lines;
};

}  // namespace pvptest
