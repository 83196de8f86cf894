#pragma once
// The model of one PvP game on the current map: its configuration, its
// game state (0 none, then 1 to 7, never back) with a timer per state, the
// game clock, the players and teams, the administrators and the victor.
// It knows no network and no interface: every change calls a hook that the
// client context fills (PvpCliTeam.h), and its queries are what the
// panels, the HUD and the world map ask about the game.
//
// Timers run on the agent world's clock: 0 is the countdown, 1 to 7 the
// states' timers (state 1: 7, 2: 4, 3: 1, 4: 2, 5: 3, 6: 6, 7: 5), 8 the
// respawn wave, which repeats until the model is reset. A running game's
// time counts up from 0 to the time limit, and overtime adds at most
// OVERTIME_MS. Client context thread only.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Agent/AgTimer.h"
#include "Services/Pvp/PvpTeam.h"
#include "Services/Pvp/PvpVara.h"

class IXmlNode;

namespace PvpVaraCommon {

class CContext;

// A player as the server announces it (918). The guild team is valid when
// its guild and its number are both non-zero; the second identity names
// the group the player came with, all zero for none.
struct PlayerIdentity {
    uint32_t uniqueId = 0;
    uint8_t guild[16] = {};
    uint32_t guildTeam = 0;
    bool bot = false;
    uint32_t valueE = 0;
    uint8_t identity[16] = {};
    uint8_t secondIdentity[16] = {};

    bool HasGuildTeam() const;
};

// A player of the game; timer 0 is its respawn countdown. Its team is one
// of the model's teams, or none.
class CPlayer : public PlayerIdentity, private CAgentTimerSet {
public:
    static constexpr uint32_t FLAG_ADMIN = 0x1;
    static constexpr uint32_t FLAG_BOT = 0x2;
    static constexpr uint32_t FLAG_BIT2 = 0x4;
    static constexpr uint32_t FLAG_BIT3 = 0x8;

    CPlayer(CContext* owner, const PlayerIdentity& identity);
    ~CPlayer() override = default;
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    void SetAgentId(uint32_t id);
    void SetPlayerId(uint32_t id);
    void SetFlagBit2(bool on);
    void SetFlagBit3(bool on);
    void SetAdmin(bool on);
    void StartRespawnCountdown(uint32_t ms);
    void SetValues(uint8_t a, uint32_t b, uint32_t c, uint32_t d);
    void SetStat(const void* statDef, uint32_t value);
    // A bot never joins the neutral team: refused (false, nothing changes).
    bool SetTeam(CPvpTeam* team);

    bool IsRespawnIdle() const { return !Contains(0); }
    uint32_t GetRespawnRemaining() const { return GetRemaining(0); }
    uint32_t GetAgentId() const { return m_agentId; }
    uint32_t GetPlayerId() const { return m_playerId; }
    uint32_t GetFlags() const { return m_flags; }
    bool IsBot() const { return (m_flags & FLAG_BOT) != 0; }
    bool IsAdmin() const { return (m_flags & FLAG_ADMIN) != 0; }
    bool IsPresent() const { return m_playerId || m_agentId; }
    uint8_t GetValueA() const { return m_valueA; }
    uint32_t GetValueB() const { return m_values[0]; }
    uint32_t GetValueC() const { return m_values[1]; }
    uint32_t GetValueD() const { return m_values[2]; }
    uint32_t GetStat(const void* statDef) const;
    // The sum of each stat times the game's weight of it.
    uint32_t GetStatScore() const;
    CPvpTeam* GetTeam() const { return m_team; }
    bool IsOnNeutralTeam() const;
    const Guid& GetIdentity() const;

protected:
    virtual void OnAgentIdChanged() {}
    virtual void OnPlayerIdChanged() {}
    virtual void OnFlagBit2(bool on) { (void)on; }
    virtual void OnFlagBit3(bool on) { (void)on; }
    virtual void OnRespawnCountdownStarted(uint32_t ms) { (void)ms; }
    virtual void OnRespawnCountdownEnded() {}
    virtual void OnValuesChanged() {}
    virtual void OnStatChanged(const void* statDef) { (void)statDef; }
    virtual void OnTeamChanged(CPvpTeam* team) { (void)team; }

    CContext* Owner() const { return m_owner; }

private:
    void OnTimer(uint32_t key, ICallback* callback) override;

    CContext* m_owner;
    uint32_t m_agentId = 0;
    uint32_t m_flags = 0;
    uint8_t m_valueA = 0;
    uint32_t m_values[3] = {};
    uint32_t m_playerId = 0;
    TDictionary<const void*, uint32_t, THashKeyFast<const void*>> m_stats{8};
    CPvpTeam* m_team = nullptr;
};

constexpr uint32_t TIMER_COUNTDOWN = 0;
constexpr uint32_t TIMER_WAVE = 8;
constexpr uint32_t TIMER_COMMON_END = 9;
constexpr uint32_t OVERTIME_MS = 300000;
constexpr uint32_t STATE_RUNNING = 4;
constexpr uint32_t STATE_OVERTIME = 5;
constexpr uint32_t STATE_LAST = 7;
constexpr uint32_t RESPAWN_TYPE_WAVE = 2;
// A tournament's team size beyond this is bounded to it.
constexpr int32_t TEAM_SIZE_MAX = 100;

// Configuration flags.
constexpr uint32_t CONFIG_AUTOBALANCE = 0x1;
constexpr uint32_t CONFIG_FORCE_RESPAWN = 0x8;
constexpr uint32_t CONFIG_NO_TEAM_CHANGE = 0x20;
constexpr uint32_t CONFIG_LOCKED_BUILDS = 0x40;
constexpr uint32_t CONFIG_STATS = 0x80;
constexpr uint32_t CONFIG_READY_BUTTON = 0x100;
constexpr uint32_t CONFIG_SPECTATORS = 0x400;
constexpr uint32_t CONFIG_TOURNAMENT_COMMANDS = 0x800;

// Tournament types as the configuration names them.
uint32_t TournamentTypeNumber(const char* name);  // "Activity" 0 ... "Scheduled" 5; ~0u unknown

class CContext : private CAgentTimerSet {
public:
    CContext();
    ~CContext() override;
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Moves the game on (a smaller state is refused: false, nothing
    // changes) and starts the new state's timer for durationMs (not 0).
    bool SetVaraState(uint32_t state, uint32_t durationMs);
    void SetVaraClock(uint32_t ms) { m_gameClock = ms; }
    void AdvanceVaraClock(uint32_t ms);
    void StartCountdown(uint32_t ms);
    void StopCountdown();

    // A player already held is refused (false). The model owns its players.
    bool AddPlayer(CPlayer* player, CPvpTeam* team);
    // Takes it off its team and destroys it; the last player takes its place.
    bool RemovePlayer(CPlayer* player);
    // Sorted by team number; the model owns its teams.
    bool AddTeam(CPvpTeam* team);
    // The victor is named once: a second naming is refused (false).
    bool SetVictor(CPvpTeam* team);
    void AddAdmin(const Guid& guid);

    // The configuration of a tournament game (the root element of its XML);
    // false when its Match or Vara element is missing.
    bool ParseTournamentConfig(const IXmlNode* root);
    bool ParseVaraConfig(const IXmlNode* element);
    // The current map's stat values and which stat each progress definition
    // counts (the map's stats, then the PvP definition's three lists).
    void BuildStatTables();
    void Reset();

    // Lookups.
    CPlayer* FindPlayer(uint32_t uniqueId) const;
    CPlayer* FindPlayer(const Guid& identity) const;
    unsigned GetPlayerCount() const { return m_players.Count(); }
    CPlayer* GetPlayerAt(unsigned index) const { return index < m_players.Count() ? m_players[index] : nullptr; }
    unsigned GetTeamCount() const { return m_teams.Count(); }
    CPvpTeam* GetTeamAt(unsigned index) const { return index < m_teams.Count() ? m_teams[index] : nullptr; }
    CPvpTeam* FindTeamByNumber(uint32_t number) const;
    // The neutral team for the neutral team record, else the team of that record.
    CPvpTeam* FindTeamByDef(const void* teamDef) const;
    CPvpTeam* GetNeutralTeam() const { return m_neutralTeam; }
    CPvpTeam* GetVictor() const { return m_victor; }
    bool HasVictor() const { return m_victorSet; }

    // Queries.
    uint32_t GetCountdownRemaining() const { return GetRemaining(TIMER_COUNTDOWN); }
    bool IsCountdownRunning() const { return Contains(TIMER_COUNTDOWN); }
    // Ms to the next respawn wave; 0 when no wave runs.
    uint32_t GetWaveRemaining() const { return GetRemaining(TIMER_WAVE); }
    bool IsWaveRunning() const { return Contains(TIMER_WAVE); }
    unsigned GetCameraCount() const;
    const Guid& GetTournamentId() const { return m_tournamentId; }
    const Guid& GetOwnerId() const { return m_ownerId; }
    uint32_t GetVaraTime() const;
    uint32_t GetVaraState() const { return m_varaState; }
    uint64_t GetRunningSince() const { return m_runningSince; }
    uint32_t GetStateTimeRemaining() const;
    uint32_t GetOvertimeLength() const { return OVERTIME_MS; }
    bool IsListedPlayer(const Guid& guid) const;
    const PvpVara& GetConfig() const { return m_config; }
    PvpVara& Config() { return m_config; }
    uint32_t GetStatValue(const void* statDef) const;
    // The stat definition that a progress definition counts, or null.
    const void* GetProgressStat(const void* progressDef) const;
    void SetStatValue(const void* statDef, uint32_t weight) { m_statValues[statDef] = weight; }
    bool IsAutoBalance() const { return (m_config.Flags & CONFIG_AUTOBALANCE) != 0; }
    bool AreBuildsLocked() const { return (m_config.Flags & CONFIG_LOCKED_BUILDS) != 0 && m_varaState >= 3; }
    bool IsFinished() const { return m_varaState > 6; }
    bool IsStarted() const { return m_varaState > 3; }
    bool IsInPlay() const { return m_varaState == 4 || m_varaState == 5; }
    bool IsPastOvertime() const { return m_varaState > 5; }
    bool PvpRulesApply() const;
    bool AreStatsExempt() const { return !PvpRulesApply() || (m_config.Flags & CONFIG_STATS) != 0; }
    bool HasSpectators() const { return (m_config.Flags & CONFIG_SPECTATORS) != 0; }

protected:
    // Makes a team on the record (the client's team kind).
    virtual CPvpTeam* CreateTeam(const void* teamDef) = 0;
    void MakeNeutralTeam();

    virtual void OnPlayerAdded(CPlayer* player) { (void)player; }
    virtual void OnCountdownEnded(bool expired) { (void)expired; }
    virtual void OnCountdownStarted() {}
    virtual void OnPlayerRemoved(CPlayer* player) { (void)player; }
    virtual void OnVaraStateChanged(uint32_t state) { (void)state; }
    virtual void OnVictor(CPvpTeam* team) { (void)team; }

private:
    void OnTimer(uint32_t key, ICallback* callback) override;
    void DestroyAll();

    TArray<Guid> m_admins;
    Guid m_tournamentId{};
    Guid m_ownerId{};
    uint32_t m_gameClock = 0;
    uint64_t m_runningSince = 0;
    uint32_t m_varaState = 0;
    CPvpTeam* m_neutralTeam = nullptr;
    TArray<CPlayer*> m_players;
    PvpVara m_config;
    TDictionary<const void*, const void*, THashKeyFast<const void*>> m_progressStats{8};
    TDictionary<const void*, uint32_t, THashKeyFast<const void*>> m_statValues{8};
    TArray<CPvpTeam*> m_teams;
    CPvpTeam* m_victor = nullptr;
    bool m_victorSet = false;
};

}  // namespace PvpVaraCommon
