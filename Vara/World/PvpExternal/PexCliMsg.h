#pragma once
// The competitive-play messages. On the game connection (module value 0,
// channel 0) the client sends 246 {map Guid, session Guid} to enter a
// match's game and 247 {game or queue Guid, join Guid, queue bits (packed),
// join value (packed)} to join a queue; the server sends 933 {8 bytes}, a
// notice whose first 16-bit word is not zero.
//
// The PvP service's replies travel from the portal thread to the client
// thread as local records of their own (their 16-bit code in the id place,
// the portal request's 8-byte status last), packed with the message
// framework:
//   99  queue list       {count ≤ 16 × queue entry}
//   100 wait times       {queue Guid, average, min, max (seconds, packed)}
//   101 game modes       {count ≤ 16 × {value (packed), mode (byte)}}
//   103 match server     {server Guid, match Guid}
//   104 match start      {match Guid, state (byte), duration ms (packed)}
//   106 statistics       {mask (packed), key Guid, key number (packed), nine
//                         optional parts in the order of PexSvcMsg106}

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Protocols/Srv2PvpStat/Srv2PvpStat.h"
#include "Services/StsInetError/StsInetError.h"
#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t PVP_EXTERNAL_MSG_MODULE = 0;

// The service's lists as the local records carry them.
constexpr unsigned PEX_QUEUE_ENTRIES_MAX = 16;
constexpr unsigned PEX_QUEUE_MAPS_MAX = 16;
constexpr unsigned PEX_MODE_ENTRIES_MAX = 16;
// Statistics lists past these are cut (with a data-check line) before they
// are packed: the records of one reply stay a few kilobytes.
constexpr unsigned PEX_STATS_LIST_MAX = 64;
constexpr unsigned PEX_STATS_SMALL_LIST_MAX = 16;

enum : uint16_t {
    PEX_SVC_QUEUES = 99,
    PEX_SVC_WAIT_TIMES = 100,
    PEX_SVC_MODES = 101,
    PEX_SVC_MATCH_SERVER = 103,
    PEX_SVC_MATCH_START = 104,
    PEX_SVC_STATS = 106,
};

#pragma pack(push, 1)
struct PexMsgCli246 {
    uint16_t msgId;
    Guid map;
    Guid session;
};
struct PexMsgCli247 {
    uint16_t msgId;
    Guid game;
    Guid join;
    uint32_t queueBits;
    uint32_t joinValue;
};
struct PexMsgSrv933 {
    uint16_t msgId;
    uint64_t value;
};

struct PexSvcGuid {
    Guid id;
};
struct PexSvcQueueEntry {
    Guid id;
    uint32_t timeouts[6];  // ms: disconnected, limbo, pending, ready, unconfirmed, voting
    uint32_t flags;
    uint8_t ladderType;
    uint8_t mapCount;
    const PexSvcGuid* maps;
    uint8_t maxGames;
    uint8_t maxRoster;
    uint8_t minPlayers;
    uint8_t minRank;
    uint8_t ratingType;
    uint8_t rotationType;
    uint8_t teamSize;
    uint8_t uniqueMapCount;
    const PexSvcGuid* uniqueMaps;
};
struct PexSvcMsg99 {
    uint16_t code;
    uint8_t count;
    const PexSvcQueueEntry* entries;
    StsErrorPacked status;
};
struct PexSvcMsg100 {
    uint16_t code;
    Guid id;
    uint32_t waitAverage;
    uint32_t waitMin;
    uint32_t waitMax;
    StsErrorPacked status;
};
struct PexSvcModeEntry {
    uint32_t value;
    uint8_t mode;
};
struct PexSvcMsg101 {
    uint16_t code;
    uint8_t count;
    const PexSvcModeEntry* entries;
    StsErrorPacked status;
};
struct PexSvcMsg103 {
    uint16_t code;
    Guid server;
    Guid match;
    StsErrorPacked status;
};
struct PexSvcMsg104 {
    uint16_t code;
    Guid match;
    uint8_t state;
    uint32_t durationMs;
    StsErrorPacked status;
};
struct PexSvcMsg106 {
    uint16_t code;
    uint32_t mask;
    Guid key;
    uint32_t keyNumber;
    PvpStatAggregateMsg* aggregate;
    PvpStatDishonorMsg* dishonor;
    PvpStatDishonorConfigMsg* dishonorConfig;
    PvpStatListMsg<PvpStatDishonorHistoryMsg>* history;  // bit 3
    PvpStatListMsg<PvpStatVaraMsg>* games;               // bit 5
    PvpStatLadderMsg* ladder;
    PvpStatListMsg<PvpStatProfessionMsg>* professions;
    PvpStatListMsg<PvpStatRatingMsg>* ratings;
    PvpStatListMsg<PvpStatSeasonMsg>* seasons;
    StsErrorPacked status;
};
#pragma pack(pop)
static_assert(sizeof(PexMsgCli246) == 34 && sizeof(PexMsgCli247) == 42 && sizeof(PexMsgSrv933) == 10);
static_assert(sizeof(PexSvcMsg100) == 38 && sizeof(PexSvcMsg104) == 31);

// The local record's definition for a code, null for any other.
MsgFieldDef* PexSvcMsgDef(uint32_t code);
uint32_t PexSvcMsgSize(uint32_t code);

bool PexSendEnterVara(const Guid& map, const Guid& session);  // 246
bool PexSendJoinQueue(const Guid& game, const Guid& join, uint32_t queueBits, uint32_t joinValue);  // 247

void PexCliMsgStartup();
