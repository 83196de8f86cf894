// The guesting-summary chunk's version 0 and its upgrade.

#include "Vara/Pref/PrGuesting.h"

#include <cstddef>
#include <cstring>

#include "Services/TempHeap/TempHeap.h"

// The size of 12 is 4 bytes for the time plus 8 for the array, which is stored as a 32-bit count
// and a 32-bit pointer.
constexpr PackFieldDef PREF_PACK_GUESTING_SUMMARY_V0[] = {
    PackField(PACK_FIELD_DWORD, "unlockTime"),
    PackFieldRef(PACK_FIELD_ARRAY, "guestShardIds", PACK_SCHEMA_DWORD),
    PackFieldEnd("PrefPackGuestingSummary", 12),
};
PACK_SCHEMA_CHECK(PrefPackGuestingSummaryV0, PREF_PACK_GUESTING_SUMMARY_V0);

// The ids 5 and 9 become the entries {0, 5} and {0, 9}. With a count of 0 nothing is allocated and
// the entries are null.
void UpgradeGuestingSummaryV0(uint32_t oldCount, const uint32_t* oldShardIds, uint32_t* newCount,
                              PrefPackGuestingSummaryEntry** newEntries, CTempHeap* heap) {
    *newCount = oldCount;
    *newEntries = oldCount ? static_cast<PrefPackGuestingSummaryEntry*>(
                                 heap->Alloc(size_t{oldCount} * sizeof(PrefPackGuestingSummaryEntry)))
                           : nullptr;
    for (uint32_t i = 0; i < oldCount; ++i) {
        // The old ids lie in pack memory at any address.
        uint32_t shardId = 0;
        std::memcpy(&shardId, reinterpret_cast<const uint8_t*>(oldShardIds) + size_t{i} * sizeof shardId, sizeof shardId);
        (*newEntries)[i] = PrefPackGuestingSummaryEntry{0, shardId};
    }
}

void PrefGuestingSummaryUpgrade1(void*, const void* oldData, void* newData, CTempHeap* heap) {
    // Both records lie in pack memory at any address: their fields are
    // copied through locals, never referenced in place.
    const PrefPackGuestingSummaryV0* old = static_cast<const PrefPackGuestingSummaryV0*>(oldData);
    const uint32_t oldCount = old->guestShardIdCount;
    const uint32_t* oldIds = old->guestShardIds;
    uint32_t count = 0;
    PrefPackGuestingSummaryEntry* entries = nullptr;
    // The entries are allocated from the heap and the new record only points to them, so the heap
    // must outlive the use of that record.
    UpgradeGuestingSummaryV0(oldCount, oldIds, &count, &entries, heap);
    auto* data = static_cast<uint8_t*>(newData);
    // Writing through byte offsets avoids an aligned store into a record that may start at an odd
    // address.
    std::memcpy(data + offsetof(PrefPackGuestingSummary, entryCount), &count, sizeof count);
    std::memcpy(data + offsetof(PrefPackGuestingSummary, entries), &entries, sizeof entries);
}
