#pragma once
// The sector messages of the game connection (module 48, server only):
//   952 the current sector (its data id; 0 for none),
//   953 the whole reveal set (at most 125 words),
//   954 one sector revealed or hidden (flag, data id).
// A sector id that names no sector record sets none in 952 and drops 954.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t SCT_MSG_MODULE = 48;

#pragma pack(push, 1)
struct SctMsgSrv952 {
    uint16_t msgId;
    uint32_t sectorId;
};
struct SctMsgSrv953_word {
    uint32_t word;
};
struct SctMsgSrv953 {
    uint16_t msgId;
    uint16_t wordsCount;
    const SctMsgSrv953_word* words;
};
struct SctMsgSrv954 {
    uint16_t msgId;
    uint8_t revealed;
    uint32_t sectorId;
};
#pragma pack(pop)
static_assert(sizeof(SctMsgSrv952) == 6 && sizeof(SctMsgSrv953) == 12 && sizeof(SctMsgSrv954) == 7);

// Registers the module on the game channel; after the message service's
// start-up and before the game connection opens.
void SctCliMsgStartup();
