// The guesting-summary chunk's version 0 and its upgrade.

#include "Vara/Pref/PrGuesting.h"

#include "Services/TempHeap/TempHeap.h"

constexpr PackFieldDef PREF_PACK_GUESTING_SUMMARY_V0[] = {
    PackField(PACK_FIELD_DWORD, "unlockTime"),
    PackFieldRef(PACK_FIELD_ARRAY, "guestShardIds", PACK_SCHEMA_DWORD),
    PackFieldEnd("PrefPackGuestingSummary", 12),
};
PACK_SCHEMA_CHECK(PrefPackGuestingSummaryV0, PREF_PACK_GUESTING_SUMMARY_V0);

void UpgradeGuestingSummaryV0(uint32_t oldCount, const uint32_t* oldShardIds, uint32_t* newCount,
                              PrefPackGuestingSummaryEntry** newEntries, CTempHeap* heap) {
    *newCount = oldCount;
    *newEntries = oldCount ? static_cast<PrefPackGuestingSummaryEntry*>(
                                 heap->Alloc(size_t{oldCount} * sizeof(PrefPackGuestingSummaryEntry)))
                           : nullptr;
    for (uint32_t i = 0; i < oldCount; ++i)
        (*newEntries)[i] = PrefPackGuestingSummaryEntry{0, oldShardIds[i]};
}

void PrefGuestingSummaryUpgrade1(void*, const void* oldData, void* newData, CTempHeap* heap) {
    const auto* old = static_cast<const PrefPackGuestingSummaryV0*>(oldData);
    auto* data = static_cast<PrefPackGuestingSummary*>(newData);
    UpgradeGuestingSummaryV0(old->guestShardIdCount, old->guestShardIds, &data->entryCount, &data->entries, heap);
}
