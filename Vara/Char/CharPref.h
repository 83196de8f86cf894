#pragma once
// Pieces of the character preference chunks: the story-milestone flags
// packed into one byte of "plrs", and the upgrade of a version-0 "gusu"
// record (world ids) to version 1 (entries with an unlock time).

#include <cstdint>

class CTempHeap;

uint8_t PackStoryMilestoneFlags(uint32_t flags);
uint32_t UnpackStoryMilestoneFlags(uint32_t packed);

#pragma pack(push, 1)
struct GuestingSummaryEntry {
    uint32_t unlockTime;
    uint32_t shardId;
};
#pragma pack(pop)
static_assert(sizeof(GuestingSummaryEntry) == 8);

// Fills the version-1 entries (count and array from the heap) from the
// version-0 world ids, in order, each with unlock time 0.
void UpgradeGuestingSummaryV0(uint32_t oldCount, const uint32_t* oldShardIds, uint32_t* newCount,
                              GuestingSummaryEntry** newEntries, CTempHeap* heap);
