#pragma once
// The point-of-interest messages of the game connection (module 39, server
// only):
//   880 a resurrection shrine registers (id, position, team, flags),
//   881 the whole unlock set (at most 125 words),
//   882 a shrine's active flag,
//   883 one point of interest unlocked (flag, id),
//   884 a shrine's owning team and available flag (force: tell even when
//       the team is the same),
//   885 forget everything.
// A message that names no point of interest, a shrine never registered, a
// second registration of one or a point that is not a shrine is dropped
// with a data-check line: these are the server's faults, and the player
// keeps what was known.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t POI_MSG_MODULE = 39;

#pragma pack(push, 1)
struct PoiMsgSrv880 {
    uint16_t msgId;
    uint32_t poiId;
    uint32_t position[4];  // float bits of x, y, z and the section word
    uint32_t teamId;
    uint8_t flags;  // bit 0 active, bit 1 available
};
struct PoiMsgSrv881_word {
    uint32_t word;
};
struct PoiMsgSrv881 {
    uint16_t msgId;
    uint16_t wordsCount;
    const PoiMsgSrv881_word* words;
};
struct PoiMsgSrv882 {
    uint16_t msgId;
    uint32_t poiId;
    uint8_t active;
};
struct PoiMsgSrv883 {
    uint16_t msgId;
    uint8_t flag;
    uint32_t poiId;
};
struct PoiMsgSrv884 {
    uint16_t msgId;
    uint32_t poiId;
    uint32_t teamId;
    uint8_t available;
    uint8_t force;
};
#pragma pack(pop)
static_assert(sizeof(PoiMsgSrv880) == 27 && sizeof(PoiMsgSrv881) == 12 && sizeof(PoiMsgSrv882) == 7 &&
              sizeof(PoiMsgSrv883) == 7 && sizeof(PoiMsgSrv884) == 12);

// Registers the module on the game channel; after the message service's
// start-up and before the game connection opens.
void PoiCliMsgStartup();
