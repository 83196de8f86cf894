#pragma once
// PvP game and arena records as the platform's PvP service sends them: the
// game a player is sent to (map, match, season, rules, players), the game
// mode of a queue, and the arenas with their maps, limits and time-outs.
// Readers follow the record element and error conventions of PvpUtil.h.

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Services/Guild/GuildTeam.h"

#include <cstdint>

class IXmlNode;

struct PvpVaraPlayer {
    GuildTeamId GuildTeam{};
    int32_t Ladder = 0;
    int32_t PartySize = 0;
    Guid PortalId{};
    int32_t Rank = 0;
    Guid RosterId{};
    uint32_t TeamColor = 1;

    // A bad portal id fails; a bad roster id or team id is left zero.
    bool Read(const IXmlNode* node);
};

struct PvpVara {
    uint32_t Flags = 0;
    Guid MapId{};
    Guid MatchId{};
    int32_t MinPlayers = 0;
    TArray<PvpVaraPlayer> Players{3};
    double Prediction = 0;
    uint32_t RatingType = 0;
    uint32_t RespawnTime = 0;  // ms
    uint32_t RespawnType = 0;
    int32_t ScoreLimit = 0;
    Guid SeasonId{};
    uint32_t StartTime = 0;  // ms
    int32_t TeamSize = 0;
    uint32_t TimeLimit = 0;  // ms
    uint32_t Type = 0;

    void Clear();
    // Players are appended to those already held: read into a new or cleared record.
    bool Read(const IXmlNode* node);
    const PvpVaraPlayer* FindPlayer(const Guid& portalId) const;
};

struct PvpVaraMode {
    int32_t MinRank = 0;
    uint32_t Mode = 0;

    bool Read(const IXmlNode* node);
};

struct ArenaTimeouts {
    uint32_t disconnected = 120000;
    uint32_t limbo = 300000;
    uint32_t pending = 60000;
    uint32_t ready = 5000;
    uint32_t unconfirmed = 20000;
    uint32_t voting = 15000;

    // Attributes of "Timeout" (or of the node); always true.
    bool Read(const IXmlNode* node);
};

struct Arena {
    Guid Id{};
    uint32_t Flags = 0;
    uint32_t LadderType = 0;
    TArray<Guid> MapIds{16};
    int32_t MaxGames = 0;
    int32_t MaxRoster = 0;
    int32_t MinPlayers = 0;
    int32_t MinRank = 0;
    int32_t MinRoster = 0;
    uint32_t RatingType = 0;
    uint32_t RotationType = 0;
    int32_t TeamSize = 0;
    ArenaTimeouts Timeouts;
    TArray<Guid> UniqueMapIds{16};

    bool Read(const IXmlNode* node);
};
