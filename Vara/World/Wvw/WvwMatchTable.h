#pragma once
// The world-versus-world matches the WvW context has been told of: each
// match record holds the match id and the world that fights as each team,
// found by its match id or by any of its worlds.
//
// Matches and worlds are kept under separate keys, so a world whose id
// happens to equal a match id leads to its own match, not to that one. A
// match recorded again with other worlds takes its worlds from the new
// record: a world it no longer names has no entry any more (unless another
// match took it since). A world named by a later match belongs to that
// match. The table owns its records and frees them when it is cleared or
// goes.

#include <cstdint>

#include "Core/Collections/Dictionary.h"

// The team ids of a match: 0 and 4 are not player teams and stay 0.
constexpr unsigned WVW_TEAM_IDS = 5;
constexpr unsigned WVW_TEAM_FIRST = 1;
constexpr unsigned WVW_TEAM_LAST = 3;

struct WvwMatchRecord {
    uint32_t matchId;
    uint32_t worlds[WVW_TEAM_IDS];  // by team id
};

class WvwMatchTable {
public:
    WvwMatchTable() = default;
    ~WvwMatchTable() { Clear(); }
    WvwMatchTable(const WvwMatchTable&) = delete;
    WvwMatchTable& operator=(const WvwMatchTable&) = delete;

    // Records the match with the worlds of teams 1, 2 and 3.
    void Add(uint32_t matchId, uint32_t worldTeam1, uint32_t worldTeam2, uint32_t worldTeam3);

    // The match record, or null.
    const WvwMatchRecord* FindMatch(uint32_t matchId) const;
    // The match the world fights in, or null; *team (when asked) is the
    // first team slot that holds the world.
    const WvwMatchRecord* FindWorld(uint32_t worldId, unsigned* team = nullptr) const {
        const WorldEntry* entry = m_worlds.Get(worldId);
        if (!entry)
            return nullptr;
        if (team)
            *team = entry->team;
        return entry->record;
    }

    unsigned GetMatchCount() const { return m_matches.Count(); }
    unsigned GetWorldCount() const { return m_worlds.Count(); }

    // Forgets every match and frees the records.
    void Clear();

private:
    // A world's entry keeps its team beside the record, so a lookup by
    // world reads one slot and not the record's team slots too.
    struct WorldEntry {
        WvwMatchRecord* record;
        uint32_t team;
    };
    // The keys live only in memory, so the one-multiply mix serves.
    using MatchTable = TDictionary<uint32_t, WvwMatchRecord*, THashKeyFast<uint32_t>>;
    using WorldTable = TDictionary<uint32_t, WorldEntry, THashKeyFast<uint32_t>>;
    MatchTable m_matches;
    WorldTable m_worlds;
};
