#pragma once
// The chat chunk's older versions ('chat', current version in PrChunks.h)
// and their upgrades: version 0's tabs gain the notify flag, version 1's
// first tab the group-finding channel, version 2's 32-bit masks widen (the
// first tab gains the guild channels, every combat tab the combat
// sub-channels), versions 3 and 4 give the information tabs their newer
// sub-channels.

#include <cstdint>

#include "Vara/Pref/PrChunks.h"

#pragma pack(push, 1)
struct PrefPackChatTabV0 {
    uint8_t targetChannel;
    uint32_t channelMask;
    const char16_t* name;
};
struct PrefPackChatTabV1 {
    uint8_t targetChannel;
    uint32_t channelMask;
    const char16_t* name;
    uint8_t flags;
};
struct PrefPackChatV0 {
    uint8_t flags;
    uint8_t filterLevel;
    uint8_t textSize;
    uint8_t selected;
    uint32_t tabCount;
    PrefPackChatTabV0* tabs;
    uint16_t width;
    uint16_t height;
};
struct PrefPackChatV1 {
    uint8_t flags;
    uint8_t filterLevel;
    uint8_t textSize;
    uint8_t selected;
    uint32_t tabCount;
    PrefPackChatTabV1* tabs;
    uint16_t width;
    uint16_t height;
};
#pragma pack(pop)

extern const PackFieldDef PREF_PACK_CHAT_V0[];
extern const PackFieldDef PREF_PACK_CHAT_V1[];

// The registry's upgrade steps to versions 1-5.
void PrefChatUpgrade1(void* context, const void* oldData, void* newData, CTempHeap* heap);
void PrefChatUpgrade2(void* context, const void* oldData, void* newData, CTempHeap* heap);
void PrefChatUpgrade3(void* context, const void* oldData, void* newData, CTempHeap* heap);
void PrefChatUpgrade4(void* context, const void* oldData, void* newData, CTempHeap* heap);
void PrefChatUpgrade5(void* context, const void* oldData, void* newData, CTempHeap* heap);
