// VIP levels, tiers and the VIP tables.

#include "Vara/Char/CharVip.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Const/ConstTable.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"

namespace {

// Turns VIP points into levels, and levels into tiers, bag slots, storage rows and text ids.
// Unlock counts come from content tables of level thresholds, found by the two Guids and read by
// one routine that the bag, storage and progress functions share. Progress goes from points to
// level, from level to a storage-table step, then from that step's thresholds back to points.
// Nothing is cached, so each such query looks its table up again.
constexpr Guid MakeGuid(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Guid guid = {};
    const uint32_t words[4] = {a, b, c, d};
    for (unsigned i = 0; i < 16; ++i)
        reinterpret_cast<uint8_t*>(&guid)[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
    return guid;
}

constexpr uint32_t STORAGE_FIRST_SLOT = 30;
constexpr uint32_t STORAGE_END_SLOT = 70;
constexpr uint32_t STORAGE_ROW_SLOTS = 10;
constexpr uint32_t TIER_ICONS[VIP_TIERS + 1] = {291386, 288081, 288082, 288083, 288084, 288085};

uint32_t PointsFor(uint32_t level) { return static_cast<uint32_t>(ConstGetExperienceForVipLevel(level)); }

}  // namespace

const Guid VIP_BAG_TABLE_GUID = MakeGuid(0x73C18B58, 0x4BFAA3BF, 0x9207D294, 0xCC4C7179);
const Guid VIP_STORAGE_TABLE_GUID = MakeGuid(0xD510FCE4, 0x463F9CAE, 0xB388D486, 0x19EBCDAB);

uint32_t VipLevelFromPoints(uint32_t points, uint32_t startLevel) {
    uint32_t level = startLevel;
    // The level bound is tested first, so no points are asked for beyond the top level. The start
    // level is never lowered, even if the points fall short of it.
    while (level < VIP_MAX_LEVEL && points >= PointsFor(level + 1))
        ++level;
    return level;
}

// Four levels share a tier: level 0 gives tier 0, 1 to 4 give 1, and 5 gives 2.
uint32_t VipTierFromLevel(uint32_t level) { return (level + 3) / 4; }

void VipGetTableInfo(uint32_t level, const Guid& tableGuid, VipTableInfo* info) {
    ASSERTMSG(level <= VIP_MAX_LEVEL, "currentVipLevel <= VIP_MAX_LEVEL");
    ASSERTMSG(info, "info");
    *info = VipTableInfo{};
    const Content::CContext* content = ContentContext();
    const void* record = content ? content->FindByGuid(tableGuid) : nullptr;
    if (!record)
        return;
    const uint32_t base = ContentArenaOffsetOf(record);
    const uint8_t* head = ContentArenaRange(base + ContentSchema::LIST_SLOT, 8);
    const uint32_t count = head ? BytesLoadLe32(head + 4) : 0;
    const uint8_t* levels =
        count && count < 0x10000 ? ContentArenaRange(BytesLoadLe32(head), count * 4) : nullptr;
    // An empty or damaged table unlocks nothing.
    DATA_CHECK_VOID(levels, "VIP table: %u levels not in the content", count);
    uint32_t reached = 0;
    // Stops at the first threshold above the level, so the list must ascend. With thresholds 2, 5
    // and 9, level 6 reaches 2 steps, with 5 as the previous threshold and 9 as the next.
    while (reached < count && BytesLoadLe32(levels + reached * 4) <= level)
        ++reached;
    info->stepsReached = reached;
    info->tableSize = count;
    info->previousThreshold = reached ? BytesLoadLe32(levels + (reached - 1) * 4) : 0;
    // With every step reached there is no next entry, so the top level stands in; VipGetProgress
    // detects this by comparing stepsReached with tableSize.
    info->nextThreshold = reached < count ? BytesLoadLe32(levels + reached * 4) : VIP_MAX_LEVEL;
}

uint32_t VipGetBagSlotCount(uint32_t level) {
    VipTableInfo info;
    VipGetTableInfo(level, VIP_BAG_TABLE_GUID, &info);
    return info.stepsReached;
}

uint32_t VipGetStorageRowCount(uint32_t level) {
    VipTableInfo info;
    VipGetTableInfo(level, VIP_STORAGE_TABLE_GUID, &info);
    return info.stepsReached;
}

uint32_t VipGetNextBagLevel(uint32_t level) {
    VipTableInfo info;
    VipGetTableInfo(level, VIP_BAG_TABLE_GUID, &info);
    return info.nextThreshold;
}

uint32_t VipGetNextStorageRowLevel(uint32_t level) {
    VipTableInfo info;
    VipGetTableInfo(level, VIP_STORAGE_TABLE_GUID, &info);
    return info.nextThreshold;
}

void VipGetProgress(uint32_t points, uint32_t* progress, uint32_t* needed) {
    VipTableInfo info;
    VipGetTableInfo(VipLevelFromPoints(points, 0), VIP_STORAGE_TABLE_GUID, &info);
    *progress = 0;
    *needed = 0;
    if (!points || info.stepsReached >= info.tableSize)
        return;
    // Thresholds come from content, so they are capped at the top level before the points lookup.
    // With thresholds 5 and 9 around the level, progress counts from level 5's points and needed
    // spans levels 5 to 9.
    const uint32_t previous = PointsFor(info.previousThreshold > VIP_MAX_LEVEL ? VIP_MAX_LEVEL : info.previousThreshold);
    const uint32_t next = PointsFor(info.nextThreshold > VIP_MAX_LEVEL ? VIP_MAX_LEVEL : info.nextThreshold);
    *progress = points - previous;
    *needed = next - previous;
}

// The string files keep the level titles and tier names in three blocks.
constexpr uint32_t LEVEL_TEXT_FIRST = 601000;
constexpr uint32_t LEVEL_TEXT_SECOND = 601100;
constexpr uint32_t TIER_TEXT = 601200;

uint32_t VipGetLevelTextId(uint32_t level, bool firstVariant) {
    ASSERTMSG(level <= VIP_MAX_LEVEL, "vipLevel <= VIP_MAX_LEVEL");
    // Level 0 takes the first block for either variant; level 7 gives 601007 or 601107.
    return (firstVariant || level == 0 ? LEVEL_TEXT_FIRST : LEVEL_TEXT_SECOND) + level;
}

uint32_t VipGetTierTextId(uint32_t tier) {
    ASSERTMSG(tier <= VIP_TIERS, "vipTier <= VIP_TIERS");
    return tier ? TIER_TEXT + tier : 0;
}

uint32_t VipGetTierIcon(uint32_t tier) {
    ASSERTMSG(tier <= VIP_TIERS, "vipTier <= VIP_TIERS");
    return TIER_ICONS[tier];
}

bool IsVipStorageSlotLocked(uint32_t level, uint32_t slot) {
    if (slot < STORAGE_FIRST_SLOT || slot >= STORAGE_END_SLOT)
        return false;
    // Two rows cover slots 30-49, so 50 is the first locked one.
    return slot >= STORAGE_FIRST_SLOT + STORAGE_ROW_SLOTS * VipGetStorageRowCount(level);
}

// Not the plain negation of the locked test: for slots outside 30-69 both return false.
bool IsVipStorageSlotUnlocked(uint32_t level, uint32_t slot) {
    if (slot < STORAGE_FIRST_SLOT || slot >= STORAGE_END_SLOT)
        return false;
    return slot < STORAGE_FIRST_SLOT + STORAGE_ROW_SLOTS * VipGetStorageRowCount(level);
}
