#pragma once
// VIP levels and tiers: the level that VIP points reach, its tier, and the
// bag slots and account storage rows that the two VIP content tables
// unlock at a level.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"

constexpr uint32_t VIP_MAX_LEVEL = 20;
constexpr uint32_t VIP_TIERS = 5;

// The tables' records (content type 1: a list of VIP levels, ascending).
extern const Guid VIP_BAG_TABLE_GUID;
extern const Guid VIP_STORAGE_TABLE_GUID;

struct VipTableInfo {
    uint32_t stepsReached;       // entries not above the level
    uint32_t tableSize;
    uint32_t previousThreshold;  // the entry before, 0 at the first
    uint32_t nextThreshold;      // the next entry, VIP_MAX_LEVEL after the last
};

// From startLevel up while below VIP_MAX_LEVEL and the points reach the next level's threshold.
uint32_t VipLevelFromPoints(uint32_t points, uint32_t startLevel);
uint32_t VipTierFromLevel(uint32_t level);
// All four 0 when the record is missing or its list is empty or damaged.
void VipGetTableInfo(uint32_t level, const Guid& tableGuid, VipTableInfo* info);
uint32_t VipGetBagSlotCount(uint32_t level);
uint32_t VipGetStorageRowCount(uint32_t level);
uint32_t VipGetNextBagLevel(uint32_t level);
uint32_t VipGetNextStorageRowLevel(uint32_t level);
void VipGetProgress(uint32_t points, uint32_t* progress, uint32_t* needed);
uint32_t VipGetTierIcon(uint32_t tier);
// The text ids of a level's two title variants (level 0 shares one) and of
// a tier's name (0 for tier 0).
uint32_t VipGetLevelTextId(uint32_t level, bool firstVariant);
uint32_t VipGetTierTextId(uint32_t tier);
// Account storage slots 30 to 69 open by rows of ten; other slots are neither.
bool IsVipStorageSlotLocked(uint32_t level, uint32_t slot);
bool IsVipStorageSlotUnlocked(uint32_t level, uint32_t slot);
