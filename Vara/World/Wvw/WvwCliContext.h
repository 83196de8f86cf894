#pragma once
// The world-versus-world context: what the game server tells the client of
// the current WvW match. Which of the three player teams the player's world
// fights for, the worlds of the teams, their scores, points per tick and
// standings, who owns which objective on which map (the objective manager,
// WvwObjectiveMgr.h), a set of countdowns and per-team values, and a
// pending choice the server may offer. Fed by the messages 1006-1021 of
// module 56; sends 365, 366 and 367.
//
//   WvwClientContext()->GetClientTeam();                 // 1..3 once 1021 came
//   WvwClientContext()->GetScore(2);
//
// Team ids and map indices that the server sends are checked: a team above
// 4 or a map above 6 drops the message (WLD_MSG_CHECK).
// One context per client context thread, in property slot 90; no locks.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/World/Frame/WldContext.h"
#include "Vara/World/Wvw/WvwConst.h"
#include "Vara/World/Wvw/WvwMatchTable.h"
#include "Vara/World/Wvw/WvwObjectiveMgr.h"

namespace WvwSchema {
// The WvW definition (type 62) past the fields the character rules read:
// its team lists (maps, points of interest, sectors), score tiers, pulse
// and objective type records.
constexpr uint32_t DEF_MAP_TEAMS = 268;  // slot: team entries
constexpr uint32_t DEF_MAP_TEAM_COUNT = 272;
constexpr uint32_t DEF_POI_TEAMS = 276;
constexpr uint32_t DEF_POI_TEAM_COUNT = 280;
constexpr uint32_t DEF_SECTOR_TEAMS = 284;
constexpr uint32_t DEF_SECTOR_TEAM_COUNT = 288;
constexpr uint32_t DEF_TIERS = 292;  // slot: tier entries
constexpr uint32_t DEF_TIER_COUNT = 296;
constexpr uint32_t DEF_PULSE_MS = 300;  // u32
constexpr uint32_t DEF_TYPES = 304;     // slot: objective type records
constexpr uint32_t DEF_TYPE_COUNT = 308;
// The participation tiers: the reward meter's values that end each tier
// (rising f32), the meter's maximum (f32) and the factor the hub map scales
// a tier's value by (f32; 0 reads as 1).
constexpr uint32_t DEF_PARTICIPATION_TIERS = 312;  // slot: f32 thresholds
constexpr uint32_t DEF_PARTICIPATION_TIER_COUNT = 316;
constexpr uint32_t DEF_PARTICIPATION_MAX = 320;
constexpr uint32_t DEF_PARTICIPATION_HUB_FACTOR = 324;
constexpr uint32_t DEF_BYTES = 328;
// A team entry: the team and the place's record.
constexpr uint32_t TEAM_ENTRY_TEAM = 0;    // u32
constexpr uint32_t TEAM_ENTRY_RECORD = 4;  // slot
constexpr uint32_t TEAM_ENTRY_BYTES = 8;
// A score tier: its reward (a reward definition, type 277, of a bonus
// list; 0 none), 4 bytes kept 0, then its duration in milliseconds.
constexpr uint32_t TIER_REWARD = 0;       // slot: reward definition
constexpr uint32_t TIER_DURATION_MS = 8;  // u64
constexpr uint32_t TIER_BYTES = 16;
// An objective type record: its type and its points per tick.
constexpr uint32_t TYPE_RECORD_TYPE = 0;              // u32
constexpr uint32_t TYPE_RECORD_POINTS_PER_TICK = 24;  // u32 (word 6)
constexpr uint32_t TYPE_RECORD_BYTES = 52;
constexpr uint32_t OBJECTIVE_TYPES = 11;
// An objective definition (type 65, by data id): its type, its own type
// record (may be none), its placements {map, sector} and the claimable it
// names.
constexpr uint32_t CONTENT_TYPE_OBJECTIVE = 65;
constexpr uint32_t OBJECTIVE_TYPE = ContentSchema::RECORD_HEADER_BYTES;                // u32
constexpr uint32_t OBJECTIVE_TYPE_RECORD = ContentSchema::RECORD_HEADER_BYTES + 4;     // slot
constexpr uint32_t OBJECTIVE_PLACEMENTS = ContentSchema::RECORD_HEADER_BYTES + 8;      // slot
constexpr uint32_t OBJECTIVE_PLACEMENT_COUNT = ContentSchema::RECORD_HEADER_BYTES + 12;
constexpr uint32_t OBJECTIVE_CLAIMABLE = ContentSchema::RECORD_HEADER_BYTES + 16;      // slot
constexpr uint32_t OBJECTIVE_BYTES = ContentSchema::RECORD_HEADER_BYTES + 20;
constexpr uint32_t PLACEMENT_MAP = 0;     // slot: map definition
constexpr uint32_t PLACEMENT_SECTOR = 4;  // slot: sector (0 none)
constexpr uint32_t PLACEMENT_BYTES = 8;
}  // namespace WvwSchema

namespace WvwClient {

constexpr uint32_t WVW_TEXT_UNKNOWN_WORLD = 344953;

class IWvwContextNotify {
public:
    virtual void OnReserved() {}
    virtual void OnObjectiveEvent(const void* objectiveDef, uint32_t map) { (void)objectiveDef, (void)map; }
    virtual void OnTeamValuesChanged() {}
    virtual void OnTeamValueUpdated() {}
    virtual void OnOwnershipChanged() {}
    virtual void OnStandingsChanged() {}
    virtual void OnScoresChanged() {}
    virtual void OnTwoValuesChanged(uint32_t oldOutsideHub, uint32_t oldOnHub) { (void)oldOutsideHub, (void)oldOnHub; }
    virtual void OnMapValuesChanged() {}
    virtual void OnTeamsAssigned() {}
    virtual void OnChoiceWithdrawn() {}
    virtual void OnChoiceOffered() {}

protected:
    ~IWvwContextNotify() = default;
};

// The objective definitions and type records of the content.
class CContentObjectives final : public IObjectiveLookup {
public:
    void Initialize();
    void Reset();
    bool FindObjective(uint32_t objectiveId, ObjectiveInfo* out) const override;
    uint32_t GetTotalPoints() const override;
    const void* GetTypeRecord(uint32_t type) const { return type < WvwSchema::OBJECTIVE_TYPES ? m_types[type] : nullptr; }
    // The objective definition's own type record, else its type's; null
    // when neither is there.
    const void* GetTypeInfo(const void* objectiveDef) const;

private:
    const void* m_types[WvwSchema::OBJECTIVE_TYPES] = {};
};

struct TeamEntry {
    uint32_t id;  // the place record's id
    uint32_t team;
    const void* record;
};

class CContext final : public IOwnerNotify, public CharClient::IContextNotify {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    void Advance(uint32_t elapsedMs);
    void Initialize();
    void Reset();
    void RequestWithValue(uint32_t value);
    void DeclineChoice();
    void AnswerChoice(uint32_t value);
    // The debug command "teams [names]"; true when it was one.
    bool HandleChatCommand(const char16_t* text);

    // The messages, their fields checked by the handlers.
    void SetTwoValues(uint32_t outsideHub, uint32_t onHub);                   // 1006
    void SetCountdownD(uint32_t value) { m_countdownD = value; }              // 1007
    void ClearChoice();                                                       // 1008
    void ObjectiveEvent(const void* objectiveDef, uint32_t map);             // 1009
    void SetObjectivePosition(uint32_t objectiveId, uint32_t map, float x, float y);  // 1010
    bool SetOwner(uint32_t team, uint32_t map, uint32_t objectiveId, uint32_t ageSeconds);  // 1011
    void SetCountdownA(uint32_t value) { m_countdownA = value; }              // 1012
    void SetTeamValues(const uint32_t values[3]);                             // 1013
    void SetTeamValue(uint32_t team, uint32_t value);                         // 1014
    void SetMapValues(const uint32_t values[WVW_MAPS]);                       // 1015
    void SetCountdownB(uint32_t value) { m_countdownB = value; }              // 1016
    void SetScore(uint32_t team, uint32_t score);                             // 1017
    void SetScores(uint32_t red, uint32_t blue, uint32_t green);              // 1018
    void ShowChatLine(uint32_t index);                                        // 1019
    void OfferChoice(uint32_t id, uint32_t secondValue, unsigned optionCount, const uint16_t* options,
                     unsigned valueCount, const uint8_t* values);             // 1020
    void AssignTeams(uint32_t matchKey, uint32_t world1, uint32_t world2, uint32_t world3);  // 1021

    void RegisterNotify(IWvwContextNotify* notify);
    void UnregisterNotify(IWvwContextNotify* notify);

    const void* GetRankDef(int32_t rank);
    int32_t GetNextRankThreshold(int32_t rank);
    // The tier the team's score lies in with its start and end scores; null
    // and zeros when none (also without a pulse).
    const void* GetScoreTier(uint32_t team, uint32_t* start, uint32_t* end) const;
    const void* GetLastCompletedTier() const;
    uint32_t GetTwoValue(bool onHub) const { return onHub ? m_valueOnHub : m_valueOutsideHub; }
    uint32_t GetCurrentTwoValue() const;
    bool IsOnWvwMap() const;
    // The claimable the objective names on the map of the index (the
    // claimable context's record), or null.
    const void* GetObjectiveClaim(const void* objectiveDef, uint32_t map) const;
    const Choice* GetPendingChoice() const { return m_objectiveMgr.GetChoice(); }
    uint32_t GetCountdownA() const { return m_countdownA; }
    uint32_t GetCountdownB() const { return m_countdownB; }
    uint32_t GetCountdownC() const { return m_countdownC; }
    uint32_t GetCountdownD() const { return m_countdownD; }
    uint32_t GetTotalPoints() const { return m_objectiveMgr.GetTotalPoints(); }
    uint32_t GetClientTeam() const { return m_clientTeam; }
    uint32_t GetTeamValue(uint32_t team) const { return team < WVW_TEAM_IDS ? m_teamValues[team] : 0; }
    uint32_t GetMapValue(uint32_t map) const { return map < WVW_MAPS ? m_mapValues[map] : 0; }
    uint32_t GetMatchWorld(uint32_t team, uint32_t world) const;
    Guid GetTeamWorld(uint32_t team) const { return team < WVW_TEAM_IDS ? m_teamWorlds[team] : Guid{}; }
    bool IsEnemyWorld(uint32_t world) const;
    const TeamEntry* FindMapTeam(uint32_t mapId) const { return FindTeam(m_mapTeams, mapId); }
    const TeamEntry* FindPoiTeam(uint32_t poiId) const { return FindTeam(m_poiTeams, poiId); }
    const TeamEntry* FindSectorTeam(uint32_t sectorId) const { return FindTeam(m_sectorTeams, sectorId); }
    bool IsInitialized() const { return m_initialized != 0; }
    unsigned GetLegacyWorldCount() const { return m_legacyWorlds.Count(); }
    const CObjectiveMgr& GetObjectiveMgr() const { return m_objectiveMgr; }
    const WvwMatchTable& GetMatches() const { return m_matches; }

    // The manager's per-team queries.
    uint32_t GetScore(uint32_t team) const { return m_objectiveMgr.GetScore(team); }
    uint32_t GetPointsPerTick(uint32_t team) const { return m_objectiveMgr.GetPointsPerTick(team); }
    uint32_t GetMapPointsPerTick(uint32_t team, uint32_t map) const {
        return m_objectiveMgr.GetMapPointsPerTick(team, map);
    }
    uint32_t GetScoreRank(uint32_t team) const { return m_objectiveMgr.GetScoreRank(team); }
    uint32_t GetTeamByScoreRank(uint32_t rank) const {
        return rank < WVW_TEAM_IDS ? m_objectiveMgr.FindTeamByScoreRank(rank) : 0;
    }
    uint32_t GetTeamByStanding(uint32_t rank) const {
        return rank < WVW_TEAM_IDS ? m_objectiveMgr.FindTeamByStanding(rank) : 0;
    }
    uint32_t GetOwnerTeam(uint32_t objectiveId, uint32_t map) const { return m_objectiveMgr.GetOwnerTeam(objectiveId, map); }
    uint32_t GetSecondsSinceCapture(uint32_t objectiveId, uint32_t map) const;
    Coord2f GetObjectivePosition(uint32_t objectiveId, uint32_t map) const {
        return m_objectiveMgr.GetObjectivePosition(objectiveId, map);
    }
    const void* GetObjectiveTypeInfo(const void* objectiveDef) const { return m_objectives.GetTypeInfo(objectiveDef); }
    // The team's name for the current map (the hub's texts on the hub).
    TextCoded GetTeamName(uint32_t team) const;
    // A WvW map's name: the map definition's name text with the name of
    // the world its team entry names as coded parameters 13-15 (text
    // WVW_TEXT_UNKNOWN_WORLD when that world or its name is unknown, and
    // before Initialize).
    TextCoded GetDisplayName(const void* mapDef) const;

    // For tests: the objective lookup the manager asks (the content's by default).
    void SetObjectiveLookup(const IObjectiveLookup* lookup) { m_objectiveMgr.SetLookup(lookup ? lookup : &m_objectives); }

    // The character context's second operation: the controlled character died.
    void OnCharacterDied(CharClient::CCharacter* character) override;

private:
    void OnMgrStandingsChanged() override;
    void OnMgrChoiceWithdrawn() override;
    void OnMgrChoiceOffered() override;
    static const TeamEntry* FindTeam(const TArray<TeamEntry>& list, uint32_t id);
    void ResetFields();

    static constexpr uint32_t COUNTDOWN_C_MS = 299000;
    uint32_t m_valueOutsideHub = 2;
    uint32_t m_valueOnHub = 2;
    uint32_t m_initialized = 0;
    TArray<TeamEntry> m_mapTeams;
    CContentObjectives m_objectives;
    CObjectiveMgr m_objectiveMgr;
    TArray<TeamEntry> m_poiTeams;
    TArray<TeamEntry> m_sectorTeams;
    uint32_t m_countdownB = 0;
    uint32_t m_countdownA = 0;
    uint32_t m_countdownC = 0;
    uint32_t m_clientTeam = 0;
    uint32_t m_teamValues[WVW_TEAM_IDS] = {};
    Guid m_teamWorlds[WVW_TEAM_IDS] = {};
    uint32_t m_mapValues[WVW_MAPS] = {};
    TArray<WvwRankEntry> m_rankTable;
    bool m_rankTableBuilt = false;
    WvwMatchTable m_matches;
    uint32_t m_countdownD = 0;
    TArray<CWvwLegacyWorld*> m_legacyWorlds;
    bool m_charNotify = false;
    TWorldListeners<IWvwContextNotify> m_notifier;
};

}  // namespace WvwClient

constexpr unsigned PROP_SLOT_WVW_CLIENT = 90;
using CWvwContextSlot = TWorldContextSlot<WvwClient::CContext, PROP_SLOT_WVW_CLIENT>;
inline WvwClient::CContext* WvwClientContext() { return CWvwContextSlot::Get(); }
void WvwCliContextStartup();

// Module 56: server messages 1006-1021, the requests 365-367.
constexpr uint32_t WVW_MSG_MODULE = 56;
constexpr uint16_t WVW_MSG_CLI_VALUE = 365;
constexpr uint16_t WVW_MSG_CLI_DECLINE = 366;
constexpr uint16_t WVW_MSG_CLI_ANSWER = 367;
void WvwCliMsgStartup();
