#pragma once
// The shared PvP team: a team of the current PvP game with its players and
// its keyed values, built with its team record (content type 320, whose
// 32-bit team id names the team to the server) and, when the content's PvP
// team list holds it, the list's entry for it. Changes call the team's
// hooks, which a client team fills to tell its listeners.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"

// The team record and the id the server knows the team by.
struct PvpTeamDef {
    const void* record = nullptr;
    uint32_t teamId = 0;
    // 1 or 2 for the game's two fixed teams, 0 for any other; teams sort by it.
    uint32_t number = 0;
};

class IPvpTeam {
public:
    virtual PvpTeamDef GetTeamDef() const = 0;

protected:
    ~IPvpTeam() = default;
};

class CPvpTeam : public virtual IPvpTeam {
public:
    // listEntry: the team list's entry for the record (null when the list
    // does not hold it: the team then keeps no values); entrySize sizes the
    // value table.
    CPvpTeam(const PvpTeamDef& def, const void* listEntry, unsigned entrySize);
    virtual ~CPvpTeam() = default;
    CPvpTeam(const CPvpTeam&) = delete;
    CPvpTeam& operator=(const CPvpTeam&) = delete;

    PvpTeamDef GetTeamDef() const override { return m_def; }
    bool HasListEntry() const { return m_listEntry != nullptr; }

    void SetValue(uint32_t key, uint32_t value);
    void AddToValue(uint32_t key, uint32_t delta);
    // The stored value of the key; 0 when absent.
    uint32_t GetValue(uint32_t key) const;
    void SetTeamInfo(uint32_t value, const void* record);
    uint32_t GetTeamInfoValue() const { return m_infoValue; }
    void AddPlayer(const void* player);
    void RemovePlayer(const void* player);
    unsigned GetPlayerCount() const { return m_players.Count(); }
    // The player at the index, in arrival order; null past the last.
    const void* GetPlayerAt(unsigned index) const { return index < m_players.Count() ? m_players[index] : nullptr; }

protected:
    virtual void OnPlayerAdded(const void* player) { (void)player; }
    virtual void OnValueChanged(uint32_t key, uint32_t value) { (void)key, (void)value; }
    virtual void OnPlayerRemoved(const void* player) { (void)player; }
    virtual void OnTeamInfoSet(uint32_t value, const void* record) { (void)value, (void)record; }

private:
    PvpTeamDef m_def;
    const void* m_listEntry;
    uint32_t m_infoValue = 0;
    TDictionary<uint32_t, uint32_t> m_values;
    TArray<const void*> m_players;
};
