#pragma once
// The PvP game client's teams and their listeners. A client team is the
// shared team whose value and info hooks relay each change to the
// listeners of the PvP game client context (the interface's panels): every
// stored change notifies, also one that keeps the value, with the team id
// read from the team's own record. Player changes notify nothing here.
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/Pvp/PvpTeam.h"
#include "Services/TagList/TagList.h"
#include "Vara/World/Frame/WldContext.h"

namespace PvpVaraClient {

class CTeam;
struct PvpPlayer;

class IContextNotify {
public:
    virtual void OnTeamValueChanged(const uint32_t& teamId, const uint32_t& key, const uint32_t& value) {
        (void)teamId, (void)key, (void)value;
    }
    virtual void OnTeamInfoChanged(CTeam* const& team, const void* const& record) { (void)team, (void)record; }
    // The current PvP game changed: one was set up or torn down.
    virtual void OnVaraChanged() {}
    // The game's winning team was named (its team definition's content id).
    virtual void OnVictorSet(const uint32_t& teamDefId) { (void)teamDefId; }
    virtual void OnPlayerAdded(const PvpPlayer& player) { (void)player; }
    virtual void OnPlayerRemoved(const PvpPlayer& player) { (void)player; }

protected:
    ~IContextNotify() = default;
};

class CTeam final : public CPvpTeam {
public:
    CTeam(const PvpTeamDef& def, const void* listEntry, unsigned entrySize) : CPvpTeam(def, listEntry, entrySize) {}

private:
    void OnValueChanged(uint32_t key, uint32_t value) override;
    void OnTeamInfoSet(uint32_t value, const void* record) override;
};

// The area a PvP game is played in: entries of location type 1 are 16 bytes
// that start with a point (two floats), those of type 3 are points.
struct PvpPlayArea {
    static constexpr uint32_t LOCATION_ENTRY_POINTS = 1;
    static constexpr uint32_t LOCATION_POINTS = 3;
    uint32_t locationType;
    const void* entries;
    uint32_t count;
};

// A player of the PvP game as the server announces it. The guild team is
// valid when its guild and its number are both non-zero; the second
// identity names the group (party) the player came with, all zero for none.
struct PvpPlayer {
    uint32_t uniqueId = 0;
    uint8_t guild[16] = {};
    uint32_t guildTeam = 0;
    bool bot = false;
    uint32_t valueE = 0;
    uint8_t identity[16] = {};
    uint8_t secondIdentity[16] = {};

    bool HasGuildTeam() const;
};

// The PvP game client context as far as its teams, its players, its
// listeners and the game state that decides whether builds are locked go.
class CContext {
public:
    CContext() = default;
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // The team of the id; made (and owned) when first asked for.
    CTeam* FindOrCreateTeam(const PvpTeamDef& def, const void* listEntry, unsigned entrySize);
    CTeam* GetTeam(uint32_t teamId) const;
    void ClearTeams();

    // The configuration flag that LockGear or LockSkills set.
    static constexpr uint32_t CONFIG_FLAG_LOCKED_BUILDS = 0x40;
    static constexpr uint32_t STATE_BUILDS_LOCK = 3;
    // The game state (0 none, then 1 to 7) only moves on: a smaller one is
    // refused (false, nothing changes).
    bool SetVaraState(uint32_t state);
    uint32_t GetVaraState() const { return m_varaState; }
    void SetConfigFlags(uint32_t flags) { m_configFlags = flags; }
    uint32_t GetConfigFlags() const { return m_configFlags; }
    // The game's query 38: the configuration locks builds and the game has
    // reached state 3.
    bool AreBuildsLocked() const {
        return (m_configFlags & CONFIG_FLAG_LOCKED_BUILDS) != 0 && m_varaState >= STATE_BUILDS_LOCK;
    }
    // Back to no game (state 0, no configuration flags, no play area, no
    // players, no victor).
    void ResetVara();

    // Players in arrival order; a removal moves the last one into the gap.
    // A unique id already present is refused (false).
    bool AddPlayer(const PvpPlayer& player);
    bool RemovePlayer(uint32_t uniqueId);
    const PvpPlayer* GetPlayer(uint32_t uniqueId) const;
    unsigned GetPlayerCount() const { return m_players.Count(); }
    const PvpPlayer& GetPlayerAt(unsigned index) const { return m_players[index]; }
    void SetVictor(uint32_t teamDefId);
    uint32_t GetVictor() const { return m_victor; }
    // Whether the game has a scoreboard to show: it has players.
    bool HasScoreboard() const { return m_players.Count() != 0; }
    // The game's play area (copied), or none; listeners hear of the change.
    void SetPlayArea(const PvpPlayArea* area);
    // The play area, null when the game has none.
    const PvpPlayArea* GetPlayArea() const { return m_hasPlayArea ? &m_playArea : nullptr; }

    void AddNotify(IContextNotify* notify) {
        if (!m_notifier.IsRegistered(notify))
            m_notifier.Add(notify);
    }
    void RemoveNotify(IContextNotify* notify) { m_notifier.Remove(notify); }
    TTagList<IContextNotify>& Listeners() { return m_notifier; }

private:
    TArray<CTeam*> m_teams;
    TArray<PvpPlayer> m_players;
    uint32_t m_victor = 0;
    TTagList<IContextNotify> m_notifier;
    uint32_t m_varaState = 0;
    uint32_t m_configFlags = 0;
    TArray<uint8_t> m_playAreaBytes;
    PvpPlayArea m_playArea = {};
    bool m_hasPlayArea = false;
};

}  // namespace PvpVaraClient

constexpr unsigned PROP_SLOT_PVP_VARA_CLIENT = 61;
using CPvpVaraClientSlot = TWorldContextSlot<PvpVaraClient::CContext, PROP_SLOT_PVP_VARA_CLIENT>;

inline PvpVaraClient::CContext* PvpVaraClientContext() { return CPvpVaraClientSlot::Get(); }
void PvpCliContextStartup();
