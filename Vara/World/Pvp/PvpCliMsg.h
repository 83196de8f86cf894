#pragma once
// The PvP game's state message of the game connection (module 40, server
// only): 929 {game state (byte), duration ms (packed), game clock ms
// (packed)} moves the PvP game client context's game state on. A state
// below the current one is dropped with a data-check line; the game's
// timers and clock are not kept here.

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
#pragma pack(pop)
static_assert(sizeof(PvpMsgSrv929) == 11);

void PvpCliMsgStartup();
