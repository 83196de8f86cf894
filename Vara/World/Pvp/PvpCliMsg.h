#pragma once
// The PvP game's messages of the game connection (module 40, server only):
// 929 {game state (byte), duration ms (packed), game clock ms (packed)}
// moves the PvP game client context's game state on; a state below the
// current one is dropped with a data-check line; the game's timers and
// clock are not kept here. 918 adds a player {guild (16 bytes), guild team
// number (packed), bot (byte), 16 bytes, packed, second identity (16
// bytes), unique id (packed)}: the first four bytes of the fourth field are
// value E, its other twelve and the packed word after it the identity; a
// unique id already present is dropped with a data-check line. 919
// {unique id (packed)} removes a player (an unknown id is ignored); 931
// {team definition (packed)} names the winner.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t PVP_MSG_MODULE = 40;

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
#pragma pack(pop)
static_assert(sizeof(PvpMsgSrv929) == 11);
static_assert(sizeof(PvpMsgSrv918) == 63);
static_assert(sizeof(PvpMsgSrvId) == 6);

void PvpCliMsgStartup();
