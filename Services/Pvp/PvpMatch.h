#pragma once
// A PvP match in its two forms: the XML "Match" record of the service's
// replies (games with scores and states, teams with their players, owner,
// duration, rating, state, type) and the live app data of the match's portal
// channel (owner, build, state, votes, map, session).

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Services/RapidAppData/RapidAppData.h"

#include <cstdint>

class IXmlNode;

struct PvpMatchPlayer {
    TString<char> Name;  // UTF-8
    uint32_t Profession = 0;
};

struct PvpMatchTeam {
    TArray<PvpMatchPlayer> Players{12};
    uint32_t TeamColor = 0;
};

struct PvpMatchVara {
    uint64_t Date = 0;  // file time
    Guid MapId{};
    int32_t ScoreBlue = 0;
    int32_t ScoreRed = 0;
    uint32_t State = 0;
    uint32_t TimeLeft = 0;  // ms
    uint32_t Winner = 0;
};

struct PvpMatch {
    uint32_t Duration = 0;  // ms
    TArray<PvpMatchVara> Games{5};
    Guid Id{};
    Guid OwnerId{};
    uint32_t RatingType = 0;
    uint32_t State = 0;
    TArray<PvpMatchTeam> Teams{10};
    uint32_t Type = 0;

    // Lists are appended to: read into a new match. Stops at the first bad
    // field (the thread's last error tells which).
    bool Read(const IXmlNode* node);
};

enum : uint32_t {
    PVP_MATCH_KEY_ID = 0,
    PVP_MATCH_KEY_BUILD = 1,
    PVP_MATCH_KEY_STATE = 2,
    PVP_MATCH_KEY_VOTE = 3,
    PVP_MATCH_KEY_MAP = 4,
    PVP_MATCH_KEY_SESSION = 5,
    PVP_MATCH_KEY_TYPE = 6,
    PVP_MATCH_KEY_OWNER = 7,
    PVP_MATCH_KEYS
};
// The key definitions of the match channel type (3), in registration order.
extern const RadKeyDef g_pvpMatchChannelKeys[PVP_MATCH_KEYS];

struct PvpMatchVote {
    Guid voter;
    uint32_t value;
};

class PvpMatchChannelData {
public:
    PvpMatchChannelData();
    virtual ~PvpMatchChannelData();
    virtual void OnClear(const CRadEntry& entry);
    // A bad GUID leaves its field zero and is logged.
    virtual void OnSet(const CRadEntry& entry);
    void SetVote(const Guid& voter, uint32_t value);
    void RemoveVote(const Guid& voter);

    Guid Id;
    uint32_t Type;
    Guid Owner;
    uint32_t Build;
    uint32_t State;
    TArray<PvpMatchVote> Votes{12};
    Guid Map;
    Guid Session;
};
