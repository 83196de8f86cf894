// The shared PvP team.

#include "Services/Pvp/PvpTeam.h"

#include "Core/Basics/Assert.h"

namespace {

// Rounds up to a power of two, at least 8: an entry size of 20 gives 32. The upper bound ends the
// loop before the shift could overflow to 0 and repeat forever.
unsigned ValueCapacity(unsigned entrySize) {
    unsigned capacity = 8;
    while (capacity < entrySize && capacity < 0x40000000u)
        capacity <<= 1;
    return capacity;
}

}  // namespace

CPvpTeam::CPvpTeam(const PvpTeamDef& def, const void* listEntry, unsigned entrySize)
    : m_def(def), m_listEntry(listEntry), m_values(ValueCapacity(entrySize)) {}

void CPvpTeam::SetValue(uint32_t key, uint32_t value) {
    if (!m_listEntry)
        return;
    m_values[key] = value;
    OnValueChanged(key, value);
}

// The sum wraps at 32 bits, so a delta of 0xFFFFFFFF takes one away. The hook receives the new
// total, not the delta.
void CPvpTeam::AddToValue(uint32_t key, uint32_t delta) {
    if (!m_listEntry)
        return;
    uint32_t& stored = m_values[key];
    stored += delta;
    OnValueChanged(key, stored);
}

uint32_t CPvpTeam::GetValue(uint32_t key) const {
    const uint32_t* value = m_values.Get(key);
    return value ? *value : 0;
}

void CPvpTeam::SetTeamInfo(uint32_t value, const void* record) {
    m_infoValue = value;
    OnTeamInfoSet(value, record);
}

void CPvpTeam::AddPlayer(const void* player) {
    for (const void* present : m_players)
        ASSERTMSG(present != player, "m_players.IndexOf(player) >= m_players.Count()");
    m_players.Add(player);
    OnPlayerAdded(player);
}

void CPvpTeam::RemovePlayer(const void* player) {
    unsigned index = 0;
    while (index < m_players.Count() && m_players[index] != player)
        ++index;
    ASSERTMSG(index < m_players.Count(), "index < m_players.Count()");
    // The last player fills the gap instead of the rest moving down: removing A from A, B, C
    // leaves C, B.
    m_players[index] = m_players.Top();
    m_players.Pop();
    OnPlayerRemoved(player);
}
