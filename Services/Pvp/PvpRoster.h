#pragma once
// A PvP roster (a party or a solo player queueing for an arena) as the
// portal's roster channel carries it in app data, one value at a time.

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Services/Guild/GuildTeam.h"
#include "Services/RapidAppData/RapidAppData.h"

#include <cstdint>

enum : uint32_t {
    PVP_ROSTER_KEY_ARENA,
    PVP_ROSTER_KEY_BUILD,
    PVP_ROSTER_KEY_CREATOR,
    PVP_ROSTER_KEY_ID,
    PVP_ROSTER_KEY_MODE,
    PVP_ROSTER_KEY_PARTY,
    PVP_ROSTER_KEY_VOTE,
    PVP_ROSTER_KEY_STATE,
    PVP_ROSTER_KEY_TEAM,
    PVP_ROSTER_KEY_TYPE,
    PVP_ROSTER_KEYS
};
// The key definitions of the roster channel type (5).
extern const RadKeyDef g_pvpRosterChannelKeys[PVP_ROSTER_KEYS];

enum : uint32_t { PVP_ROSTER_STATE_CREATING = 1, PVP_ROSTER_STATE_PENDING, PVP_ROSTER_STATE_READY, PVP_ROSTER_STATE_SUBMITTED };
enum : uint32_t { PVP_ROSTER_TYPE_PARTY = 1, PVP_ROSTER_TYPE_SOLO };

class PvpRosterChannelData {
public:
    PvpRosterChannelData();
    virtual ~PvpRosterChannelData();
    // A cleared value returns its field to zero; the mode key removes its mode's bit.
    virtual void OnClear(const CRadEntry& entry);
    // A bad GUID leaves the field zero and is logged; unknown tokens give 0.
    virtual void OnSet(const CRadEntry& entry);

    Guid arena;
    uint32_t build;
    Guid creator;
    uint32_t modes;  // bits of PvpVaraModeToMask
    Guid id;
    TString<char> text;  // the Party or Vote value
    uint32_t state;
    GuildTeamId team;
    uint32_t type;
};

// Builds the state and type tokens (and the PvP tokens).
void PvpRosterStartup();
