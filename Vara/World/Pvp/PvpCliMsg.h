#pragma once
// The PvP game's messages of the game connection (module 40). The server's
// 914-932 build and update the game of the PvP client context; the client's
// 248-258 are its requests. Records are the packed forms the message layer
// fills (u32 fields are packed on the wire). A content id names a record
// of its type (team 320, stat 267, game 208, value 264, camera 265); 0 or
// an id of no such record reads as none. Messages that name a player by
// its unique id are ignored when no player has it; what the game cannot
// take (a player announced twice, an earlier state, a second victor, a
// team on no record) is dropped with a data-check line.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t PVP_MSG_MODULE = 40;
constexpr unsigned PVP_NAME_CHARS = 255;
constexpr unsigned PVP_CONFIG_BYTES = 4096;

#pragma pack(push, 1)
struct PvpMsgSrv929 {
    uint16_t msgId;
    uint8_t state;
    uint32_t durationMs;
    uint32_t clockMs;
};
struct PvpMsgSrv918 {
    uint16_t msgId;
    uint8_t guild[16];
    uint32_t guildTeam;
    uint8_t bot;
    uint8_t identityHead[16];
    uint32_t identityTail;
    uint8_t secondIdentity[16];
    uint32_t uniqueId;
};
struct PvpMsgSrvId {
    uint16_t msgId;
    uint32_t value;
};
struct PvpMsgSrvIdPair {
    uint16_t msgId;
    uint32_t first;
    uint32_t second;
};
struct PvpMsgSrvIdFlag {
    uint16_t msgId;
    uint32_t uniqueId;
    uint8_t on;
};
struct PvpMsgSrv915 {
    uint16_t msgId;
    uint32_t value;
    uint32_t key;
    uint32_t teamDef;
};
struct PvpMsgSrv916 {
    uint16_t msgId;
    uint16_t value;
    uint32_t statDef;
    uint8_t kind;
};
struct PvpMsgSrv917 {
    uint16_t msgId;
    uint32_t agentId;
    const char16_t* name;
    uint32_t playerId;
    uint8_t nameFlag;
    uint32_t uniqueId;
};
struct PvpMsgSrv921 {
    uint16_t msgId;
    uint16_t kind;
    uint32_t value;
};
struct PvpMsgSrv925 {
    uint16_t msgId;
    uint32_t uniqueId;
    uint8_t a;
    uint32_t b;
    uint32_t c;
    uint32_t d;
};
struct PvpMsgSrv926 {
    uint16_t msgId;
    uint32_t value;
    uint32_t uniqueId;
    uint32_t statDef;
};
struct PvpMsgSrv928 {
    uint16_t msgId;
    uint16_t textBytes;
    const uint8_t* text;
    uint32_t gameDef;
    uint8_t flag;
    uint32_t configWord;
};
struct PvpMsgSrv930 {
    uint16_t msgId;
    uint32_t teamValue;
    uint32_t valueRecord;
    uint32_t teamDef;
};
struct PvpMsgSrv932 {
    uint16_t msgId;
    uint32_t teamDef;
    uint16_t a;
    uint16_t b;
    uint32_t value;
};

struct PvpMsgCliId {
    uint16_t msgId;
    uint32_t value;
};
struct PvpMsgCliByte {
    uint16_t msgId;
    uint8_t value;
};
struct PvpMsgCliEmpty {
    uint16_t msgId;
};
#pragma pack(pop)
static_assert(sizeof(PvpMsgSrv929) == 11);
static_assert(sizeof(PvpMsgSrv918) == 63);
static_assert(sizeof(PvpMsgSrvId) == 6);
static_assert(sizeof(PvpMsgSrv917) == 15 + sizeof(void*));

void PvpCliMsgStartup();
// The requests (false when the game connection is not up).
bool PvpSendId(uint16_t msgId, uint32_t value);
bool PvpSendByte(uint16_t msgId, uint8_t value);
bool PvpSendEmpty(uint16_t msgId);
