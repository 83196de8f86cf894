#pragma once
// The item messages of the game connection (module 24): the server creates
// items with a full-state message of their kind (712 to 716, 721 to 724),
// changes them (706 to 708, 710, 711, 725 to 727, 729), reports the owner
// of an item lying in the world (709) and its status (728). 717 to 720 are
// not used. Every handler hands its record to the item context.

#include <cstdint>

#include "Vara/World/Frame/WldMsg.h"

constexpr uint32_t ITEM_CLI_MSG_MODULE = 24;
constexpr unsigned ITEM_CLI_INFUSIONS_MAX = 4;
constexpr unsigned ITEM_CLI_DYES = 4;

#pragma pack(push, 1)
struct ItMsgGuid {
    uint8_t bytes[16];
};
struct ItMsgId {
    uint32_t id;
};
// Upgrades as 713, 714, 722, 724 and 727 carry them.
struct ItMsgInfusions {
    uint8_t count;
    const ItMsgId* ids;
};
struct ItMsgSrv706 {
    uint16_t msgId;
    uint32_t itemId;
    uint8_t animationIndex;
};
struct ItMsgSrv707 {
    uint16_t msgId;
    uint32_t itemId;
    uint16_t dyes[ITEM_CLI_DYES];
};
struct ItMsgSrv708 {
    uint16_t msgId;
    uint32_t itemId;
    uint8_t flags;
};
struct ItMsgSrv709 {
    uint16_t msgId;
    uint32_t agentId;
    ItMsgGuid owner;
};
struct ItMsgSrv710 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t quantity;
};
struct ItMsgSrv711 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t delayMs;
};
struct ItMsgSrv712 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t itemDefId;
    uint8_t flags;
    const ItMsgGuid* guid;
};
struct ItMsgSrv713 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t itemDefId;
    uint8_t flags;
    uint32_t skinId;
    uint16_t dyes[ITEM_CLI_DYES];
    uint32_t statId;
    uint32_t upgradePrimary;
    uint32_t upgradeSecondary;
    ItMsgInfusions infusions;
    const ItMsgGuid* guid;
};
struct ItMsgSrv714 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t itemDefId;
    uint8_t flags;
    uint32_t skinId;
    uint32_t statId;
    uint32_t upgradePrimary;
    uint32_t upgradeSecondary;
    ItMsgInfusions infusions;
    const ItMsgGuid* guid;
};
using ItMsgSrv715 = ItMsgSrv712;
struct ItMsgSrv716 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t itemDefId;
    uint8_t flags;
    uint8_t animationIndex;
    uint8_t usesLeft;
    const ItMsgGuid* guid;
};
struct ItMsgSrv721 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t itemDefId;
    uint8_t flags;
    uint32_t quantity;
    const ItMsgGuid* guid;
};
struct ItMsgSrv722 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t itemDefId;
    uint8_t flags;
    uint32_t statId;
    uint32_t upgradePrimary;
    uint32_t upgradeSecondary;
    ItMsgInfusions infusions;
    const ItMsgGuid* guid;
};
struct ItMsgSrv723 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t itemDefId;
    uint8_t flags;
    uint8_t usesLeft;
    const ItMsgGuid* guid;
};
struct ItMsgSrv724 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t itemDefId;
    uint8_t flags;
    uint32_t skinId;
    uint32_t statId;
    uint32_t upgradePrimary;
    uint32_t upgradeSecondary;
    uint8_t animationIndex;
    uint32_t team;
    ItMsgInfusions infusions;
    const ItMsgGuid* guid;
};
struct ItMsgSrv725 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t team;
};
struct ItMsgSrv726 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t skinId;
};
struct ItMsgSrv727 {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t statId;
    uint32_t upgradePrimary;
    uint32_t upgradeSecondary;
    ItMsgInfusions infusions;
};
struct ItMsgSrv728 {
    uint16_t msgId;
    uint32_t itemId;
    uint8_t status;
};
struct ItMsgSrv729 {
    uint16_t msgId;
    uint32_t itemId;
    uint8_t usesLeft;
};
#pragma pack(pop)

// What a full-state message shares: its id, the item, the definition, the
// flags and the optional Guid.
struct ItMsgFullState {
    uint16_t msgId;
    uint32_t itemId;
    uint32_t itemDefId;
    uint8_t flags;
    const ItMsgGuid* guid;
};
// The upgrades of a full-state or an upgrades message.
struct ItMsgUpgrades {
    uint32_t statId;
    uint32_t upgradePrimary;
    uint32_t upgradeSecondary;
    ItMsgInfusions infusions;
};

// Registers module 24 on channel 0 (WldMsgsStartup calls it).
void ItemCliMsgStartup();
