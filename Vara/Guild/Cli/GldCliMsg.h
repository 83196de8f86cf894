#pragma once
// The guild messages of the game server (module 21, channel 0) and the
// guild requests the client sends there.
//
// Server messages (640-673): the bank session's log, bags, coins, items and
// notes (640-649), the guild's name and tag (650), emblem (652), results
// (653), unlock bits (654), upgrade queue (655, 657, 658) and values (656),
// new-member wait (659), keyed values (660, 661), threshold (662), mission
// times, targets and slots (663-665), reset and event times (666, 667), flag
// (668), team texts (669), boosts (670, 671) and the dialogs (651, 672, 673).
// Each handler checks what the server sent before it reaches the guild
// context; what it cannot take is dropped with a data-check line.
//
// Requests: 186-193 the bank session's deposits, withdrawals, note, split,
// move and end; 199 create, 201 represent, 211 role name, 212 role permission,
// 213 message of the day, 194-197, 205-210, 217 and 218 the upgrades,
// emblem and queue, 214-216 team create, delete and role,
// 219 an escrow contribution
// (GldRequests.h fills them).

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Vara/Guild/GldBank.h"
#include "Vara/Guild/GldRequests.h"
#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t GLD_MSG_MODULE = 21;

constexpr unsigned GLD_MSG_NAME_CHARS = 120;
constexpr unsigned GLD_MSG_TAG_CHARS = 16;
constexpr unsigned GLD_MSG_UNLOCK_WORDS = 255;
constexpr unsigned GLD_MSG_KEYED_PAIRS = 30;
constexpr unsigned GLD_MSG_TEAM_TEXT_CHARS = 120;
constexpr unsigned GLD_MSG_BAG_NAME_CHARS = 32;
constexpr unsigned GLD_MSG_BAG_NOTE_CHARS = 75;
constexpr unsigned GLD_MSG_MISSION_BYTES = 31;
constexpr unsigned GLD_MSG_MISSION_SLOTS = 31;
constexpr unsigned GLD_MSG_MISSION_TARGETS = 30;
constexpr unsigned GLD_MSG_CREATE_NAME_CHARS = 32;
constexpr unsigned GLD_MSG_CREATE_TAG_CHARS = 6;
constexpr unsigned GLD_MSG_MOTD_CHARS = 1000;

#pragma pack(push, 1)
// ---- Server messages ----
struct GldMsgSrv640 {
    uint16_t msgId;
    uint32_t age;
    uint32_t eventId;
    uint8_t type;
    Guid user;
    uint32_t values[2];
    uint8_t flag;
    uint32_t more[2];
};
struct GldMsgSrv641 {
    uint16_t msgId;
    uint8_t whitelisted;
};
struct GldMsgSrv643 {
    uint16_t msgId;
    uint32_t bag;
    uint32_t upgradeId;
    const char16_t* name;
    uint32_t flags;
};
struct GldMsgSrv644 {
    uint16_t msgId;
    uint32_t bag;
    uint64_t coins;
};
struct GldMsgSrv645 {
    uint16_t msgId;
    uint32_t bag;
    uint8_t slot;
    uint32_t itemId;
    uint16_t quantity;
};
struct GldMsgSrv646 {
    uint16_t msgId;
    uint32_t bag;
    const char16_t* note;
};
struct GldMsgSrv647 {
    uint16_t msgId;
    uint16_t kind;
};
struct GldMsgSrv649 {
    uint16_t msgId;
    uint32_t value;
    uint64_t amount;
};
struct GldMsgSrv650 {
    uint16_t msgId;
    Guid guild;
    const char16_t* name;
    const char16_t* tag;
};
struct GldMsgColour {
    uint16_t colour;
};
struct GldMsgSrv652 {
    uint16_t msgId;
    Guid guild;
    uint16_t background;
    uint16_t foreground;
    const GldMsgColour* colours;  // three
    uint8_t flags;
};
struct GldMsgSrv653 {
    uint16_t msgId;
    Guid guild;
    uint8_t code;
};
struct GldMsgWord {
    uint32_t word;
};
struct GldMsgSrv654 {
    uint16_t msgId;
    Guid guild;
    uint8_t wordsACount;
    const GldMsgWord* wordsA;
    uint8_t wordsBCount;
    const GldMsgWord* wordsB;
};
struct GldMsgSrvGuild {  // 655, 657
    uint16_t msgId;
    Guid guild;
};
struct GldMsgByte {
    uint8_t value;
};
struct GldMsgSrv656 {
    uint16_t msgId;
    Guid guild;
    const GldMsgByte* values;  // three
};
struct GldMsgSrv658 {
    uint16_t msgId;
    Guid guild;
    uint8_t uniqueId;
    uint8_t position;
    uint16_t upgradeId;
    uint32_t seconds;
};
struct GldMsgSrv659 {
    uint16_t msgId;
    Guid guild;
    uint32_t elapsed;
};
struct GldMsgKeyedPair {
    uint32_t key;
    uint32_t value;
};
struct GldMsgSrv660 {
    uint16_t msgId;
    Guid guild;
    uint8_t clear;
    uint8_t pairCount;
    const GldMsgKeyedPair* pairs;
};
struct GldMsgSrv661 {
    uint16_t msgId;
    Guid guild;
    uint32_t key;
};
struct GldMsgSrv662 {
    uint16_t msgId;
    uint16_t value;
};
struct GldMsgSrv663 {
    uint16_t msgId;
    Guid guild;
    uint8_t missionType;
    uint32_t seconds;
};
struct GldMsgSrv664 {
    uint16_t msgId;
    Guid guild;
    uint64_t stamp;
    uint8_t first;
    uint8_t second;
    uint8_t byteCount;
    const GldMsgByte* bytes;
};
struct GldMsgTarget {
    uint32_t targetId;
};
struct GldMsgMissionSlot {
    uint32_t missionOpId;
    uint8_t targetCount;
    const GldMsgTarget* targets;
    uint8_t flag;
};
struct GldMsgSrv665 {
    uint16_t msgId;
    uint64_t stamp;
    uint8_t category;
    uint8_t state;
    uint8_t slotCount;
    const GldMsgMissionSlot* slots;
};
struct GldMsgSrvSeconds {  // 666, 667
    uint16_t msgId;
    uint32_t seconds;
};
struct GldMsgSrv668 {
    uint16_t msgId;
    Guid guild;
    uint8_t value;
};
struct GldMsgSrv669 {
    uint16_t msgId;
    Guid guild;
    uint32_t team;
    const char16_t* text;
};
struct GldMsgSrv670 {
    uint16_t msgId;
    Guid guild;
    uint16_t upgradeId;
    uint32_t seconds;
};
struct GldMsgSrv671 {
    uint16_t msgId;
    Guid guild;
    uint16_t upgradeId;
};
struct GldMsgSrv673 {
    uint16_t msgId;
    Guid guild;
    uint32_t upgradeId;
    uint8_t value;
};

// ---- Requests ----
struct GldMsgCli186 {
    uint16_t msgId;
    uint8_t currency;
    uint32_t coins;
    uint32_t bag;
};
struct GldMsgCli187 {
    uint16_t msgId;
    uint8_t location;
    uint8_t sourceSlot;
    uint32_t bag;
    uint8_t slot;
};
struct GldMsgCli188 {
    uint16_t msgId;
};
struct GldMsgCli189 {
    uint16_t msgId;
    uint32_t bag;
    const char16_t* note;
};
struct GldMsgCli190 {
    uint16_t msgId;
    uint32_t amount;
    uint32_t itemId;
    uint32_t quantity;
    uint32_t sourceBag;
    uint8_t sourceSlot;
    uint32_t destinationBag;
    uint8_t destinationSlot;
};
struct GldMsgCli191 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t quantity;
    uint32_t sourceBag;
    uint8_t sourceSlot;
    uint32_t destinationBag;
    uint8_t destinationSlot;
};
struct GldMsgCli192 {
    uint16_t msgId;
    uint32_t bag;
    uint32_t coins;
    uint8_t currency;
};
struct GldMsgCli193 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t quantity;
    uint32_t bag;
    uint8_t slot;
    uint8_t location;
    uint8_t destinationSlot;
};
struct GldMsgCliRankName {
    const char16_t* name;
};
struct GldMsgCli199 {
    uint16_t msgId;
    uint32_t requestId;
    const char16_t* name;
    const char16_t* tag;
    const GldMsgCliRankName* rankNames;  // three
};
struct GldMsgCli201 {
    uint16_t msgId;
    Guid guild;
};
struct GldMsgCliMissionSlot {  // 202 start, 203 stop, 204 select
    uint16_t msgId;
    Guid guild;
    uint8_t slot;
};
struct GldMsgCli211 {
    uint16_t msgId;
    Guid guild;
    uint32_t requestId;
    uint8_t icon;
    const char16_t* name;
    const char16_t* key;
};
struct GldMsgCli212 {
    uint16_t msgId;
    Guid guild;
    uint32_t requestId;
    uint8_t enable;
    uint32_t permissionIndex;
    const char16_t* role;
};
struct GldMsgCli213 {
    uint16_t msgId;
    Guid guild;
    uint32_t requestId;
    const char16_t* motd;
};
struct GldMsgCli214 {
    uint16_t msgId;
    Guid guild;
    const char16_t* name;
    uint8_t type;
};
struct GldMsgCli215 {
    uint16_t msgId;
    Guid guild;
    uint32_t team;
};
struct GldMsgCliGuildIdValue16 {  // 194, 208, 209
    uint16_t msgId;
    Guid guild;
    uint32_t requestId;
    uint16_t value;
};
struct GldMsgCliGuildOnly {  // 195, 218
    uint16_t msgId;
    Guid guild;
};
struct GldMsgCli196 {
    uint16_t msgId;
    Guid guild;
    uint32_t requestId;
    uint8_t queueItem;
};
struct GldMsgCli197 {
    uint16_t msgId;
    Guid guild;
    uint8_t value;
};
struct GldMsgCliDestination {  // 205, 206
    uint16_t msgId;
    Guid guild;
    uint32_t destination;
    uint16_t value;
    uint8_t small;
};
struct GldMsgCliColour {
    uint16_t colour;
};
struct GldMsgCli207 {
    uint16_t msgId;
    Guid guild;
    uint16_t background;
    uint16_t foreground;
    const GldMsgCliColour* colours;  // three
    uint8_t flags;
};
struct GldMsgCli210 {
    uint16_t msgId;
};
struct GldMsgCliQueueEntry {
    uint16_t entry;
};
struct GldMsgCli217 {
    uint16_t msgId;
    Guid guild;
    uint32_t requestId;
    uint8_t flag;
    uint8_t entryCount;
    const GldMsgCliQueueEntry* entries;
};
struct GldMsgCli219 {
    uint16_t msgId;
    Guid guild;
    uint8_t location;
    uint8_t slot;
    uint16_t count;
};
struct GldMsgCli216 {
    uint16_t msgId;
    Guid guild;
    uint8_t role;
    Guid user;
    uint32_t team;
};
#pragma pack(pop)

// Packs a guild request into its record and sends it on the game
// connection; false for a request it does not know, a text too long for its
// field, or no connection.
bool GldCliMsgSendRequest(const GuildClient::GuildRequest& request);
bool GldCliMsgSendBankRequest(const GuildClient::BankRequest& request);

// Registers the guild messages and requests, and binds the guild's request
// sender to the game connection.
void GldCliMsgStartup();
