#pragma once
// The reader of the platform's custom-server searches: the XML body of a
// search answer becomes a run of packed records, each handed to a sink:
//
//   77 {transaction}                           the search begins
//   78 server record (TournSearchServer)       per "Tournament", in order,
//   79 member list (TournSearchList) x 4       Admins, Banned, Guilds, Members
//   80 {transaction}                           the search ends
//
// The portal glue packs the answer on its own thread and posts the records
// to the client context as network events of those sub-types; the
// tournament context unpacks them there (TournSearchUnpack checks every
// length). The flags arrive in the search layout and are stored in the
// match layout of the PvP game.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Vara/Portal/PlEvent.h"

class IXmlNode;
class MsgBlockHeap;

enum : uint32_t {
    TOURN_EVENT_SEARCH_BEGIN = 77,
    TOURN_EVENT_SERVER = 78,
    TOURN_EVENT_LIST = 79,
    TOURN_EVENT_SEARCH_END = 80,
};

constexpr unsigned TOURN_TEXT_CHARS = 64;       // descriptions and names, terminator not counted
constexpr unsigned TOURN_PASSWORD_CHARS = 16;
constexpr unsigned TOURN_LIST_ENTRIES_MAX = 50;
constexpr unsigned TOURN_SEARCH_MAPS_MAX = 255;

enum : uint8_t { TOURN_LIST_ADMINS, TOURN_LIST_BANNED, TOURN_LIST_GUILDS, TOURN_LIST_MEMBERS, TOURN_LISTS };
enum : uint32_t { TOURN_STATE_ACTIVE, TOURN_STATE_INACTIVE, TOURN_STATE_OTHER };
enum : uint32_t { TOURN_RESPAWN_INDIVIDUAL, TOURN_RESPAWN_WAVE, TOURN_RESPAWN_UNSET };

// Match-layout flags (the PvP game's).
enum : uint32_t {
    TOURN_MATCH_AUTOBALANCE = 0x001,
    TOURN_MATCH_LOCK_GEAR = 0x002,
    TOURN_MATCH_LOCK_SKILLS = 0x004,
    TOURN_MATCH_DISABLE_STATS = 0x008,
    TOURN_MATCH_READY_BUTTON = 0x010,
    TOURN_MATCH_SPECTATORS = 0x020,
    TOURN_MATCH_PASSWORD = 0x080,
    TOURN_MATCH_NO_GLORY = 0x100,
    TOURN_MATCH_TOURN_COMMANDS = 0x200,
    TOURN_MATCH_FORCE_RESPAWN = 0x400,
};

// The search layout (TRNSRCH_FLAG_*) to the match layout and back; bits
// without a counterpart are dropped.
uint32_t TournSearchFlagsToMatch(uint32_t searchFlags);
uint32_t TournMatchFlagsToSearch(uint32_t matchFlags);

#pragma pack(push, 1)
struct TournSearchMark {  // 77, 80
    uint16_t msgId;
    uint32_t transaction;
};
struct TournSearchMap {
    uint32_t mapId;
};
struct TournSearchServer {  // 78
    uint16_t msgId;
    uint32_t transaction;
    Guid serverId;
    uint64_t chargeTimeRemaining;  // minutes
    uint32_t currentMapId;
    uint8_t currentPlayers;
    uint32_t flags;  // match layout
    uint8_t mapCount;
    const TournSearchMap* maps;
    uint8_t minPlayers;
    const char16_t* description;
    const char16_t* name;
    Guid ownerId;
    uint8_t reservedSlots;
    uint32_t respawnTime;
    uint8_t respawnType;
    uint16_t scoreLimit;
    uint8_t state;
    uint8_t teamSize;
    uint8_t timeLimit;
};
struct TournSearchEntry {
    Guid id;
    uint64_t time;
};
struct TournSearchList {  // 79
    uint16_t msgId;
    uint32_t transaction;
    Guid serverId;
    uint8_t listType;  // TOURN_LIST_*
    uint8_t entryCount;
    const TournSearchEntry* entries;
};
#pragma pack(pop)

// Packs the answer: 77, then per "Tournament" of the body's "Tournaments"
// 78 and a 79 per list present, then 80. The signature of the portal's
// tournament search packer.
void TournSearchPack(const IXmlNode* body, uint32_t transaction, PlEventSink sink, void* user);

// One posted record (header, no first argument, packed bytes) of a kind
// 77-80 into the heap; null, with a log line, when anything is malformed.
const void* TournSearchUnpack(uint32_t kind, const void* payload, uint32_t payloadBytes, MsgBlockHeap* heap);

// Registers TournSearchPack with the portal's event packers, once.
void TournSearchStartup();
