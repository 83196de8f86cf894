#pragma once
// Version 0 of the guesting-summary chunk ('gusu', current version in
// PrChunks.h) and its upgrade: one entry per old world id, unlock time 0
// (the old record's single unlock time is dropped).

#include <cstdint>

#include "Vara/Pref/PrChunks.h"

#pragma pack(push, 1)
struct PrefPackGuestingSummaryV0 {
    uint32_t unlockTime;
    uint32_t guestShardIdCount;
    uint32_t* guestShardIds;
};
#pragma pack(pop)

extern const PackFieldDef PREF_PACK_GUESTING_SUMMARY_V0[];

// Fills the version-1 entries (count and array from the heap) from the
// version-0 world ids, in order.
void UpgradeGuestingSummaryV0(uint32_t oldCount, const uint32_t* oldShardIds, uint32_t* newCount,
                              PrefPackGuestingSummaryEntry** newEntries, CTempHeap* heap);
// The registry's upgrade step from version 0 to 1.
void PrefGuestingSummaryUpgrade1(void* context, const void* oldData, void* newData, CTempHeap* heap);
