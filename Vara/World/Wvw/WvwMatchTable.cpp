// The WvW match table: one record per match, reached from the match id and
// from each of its worlds.

#include "Vara/World/Wvw/WvwMatchTable.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

void WvwMatchTable::Add(uint32_t matchId, uint32_t worldTeam1, uint32_t worldTeam2, uint32_t worldTeam3) {
    const uint32_t worlds[] = {worldTeam1, worldTeam2, worldTeam3};
    WvwMatchRecord*& slot = m_matches[matchId];
    if (!slot) {
        slot = MemNew<WvwMatchRecord>(MemCategoryGetUncategorized());
        *slot = {};
    }
    WvwMatchRecord* record = slot;
    // The worlds the record held before and no longer names leave the table,
    // unless a later match has taken them.
    for (unsigned team = WVW_TEAM_FIRST; team <= WVW_TEAM_LAST; ++team) {
        const uint32_t old = record->worlds[team];
        if (old == worlds[0] || old == worlds[1] || old == worlds[2])
            continue;
        const WorldEntry* entry = m_worlds.Get(old);
        if (entry && entry->record == record)
            m_worlds.Remove(old);
    }
    record->matchId = matchId;
    for (unsigned i = 0; i < 3; ++i)
        record->worlds[WVW_TEAM_FIRST + i] = worlds[i];
    // A world named for two teams answers the first of them.
    for (unsigned i = 0; i < 3; ++i)
        if (i == 0 || (worlds[i] != worlds[0] && (i == 1 || worlds[i] != worlds[1])))
            m_worlds.Add(worlds[i], WorldEntry{record, WVW_TEAM_FIRST + i});
}

const WvwMatchRecord* WvwMatchTable::FindMatch(uint32_t matchId) const {
    WvwMatchRecord* const* record = m_matches.Get(matchId);
    return record ? *record : nullptr;
}

void WvwMatchTable::Clear() {
    for (auto& entry : m_matches)
        MemDelete(entry.value);
    m_matches.Clear();
    m_worlds.Clear();
}
