// The guesting state and its preference chunk.

#include "Vara/Char/Cli/CharCliGuest.h"

#include "Core/Basics/DataCheck.h"
#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Pref/PrChunks.h"

namespace CharClient {

// Holds a short list of worlds with their unlock times and decides from it whether another world
// can be joined. The list is filled by SetWorlds from values handed in or by Import from a saved
// preference chunk; both replace it as a whole and keep it within CHAR_GUESTING_SHARD_LIMIT.
// Export writes the chunk that Import reads back. Import compares regions through CharWorldRegion,
// so a chunk whose first world lies outside the home region leaves the list empty.
uint32_t CharWorldRegion(uint32_t worldId) {
    const uint32_t region = worldId / 1000;
    return region >= 1 && region <= 9 ? region : 0;
}

bool CGuestingState::CanJoin(uint32_t worldId, uint32_t now, uint32_t* secondsRemaining) const {
    ASSERTMSG(secondsRemaining, "secondsRemaining");
    *secondsRemaining = 0;
    bool found = false;
    uint32_t earliest = UINT32_MAX;
    for (const GuestingEntry& entry : m_entries) {
        // The times are unsigned, so the comparison comes first: 100 - 160 would wrap to a huge
        // wait instead of 0.
        const uint32_t left = entry.unlockTime > now ? entry.unlockTime - now : 0;
        if (entry.shardId == worldId && left > 0) {
            *secondsRemaining = left;
            found = true;
        }
        if (entry.unlockTime < earliest)
            earliest = entry.unlockTime;
    }
    return m_entries.Count() < CHAR_GUESTING_SHARD_LIMIT || found || earliest < now;
}

unsigned CGuestingState::GetWorlds(TArray<uint32_t>* worlds) const {
    worlds->Clear();
    for (const GuestingEntry& entry : m_entries)
        worlds->Add(entry.shardId);
    return worlds->Count();
}

bool CGuestingState::SetWorlds(const uint32_t* shardIds, unsigned shardCount, const uint32_t* unlockTimes,
                               unsigned timeCount) {
    // Both checks come before the Clear, so a refused call leaves the previous entries in place.
    DATA_CHECK(shardCount <= CHAR_GUESTING_SHARD_LIMIT, false, "guesting: %s",
               "shardIds.Count() <= CHAR_GUESTING_SHARD_LIMIT");
    DATA_CHECK(shardCount == timeCount, false, "guesting: %s", "shardIds.Count() == unlockTimes.Count()");
    m_entries.Clear();
    for (unsigned i = 0; i < shardCount; ++i)
        m_entries.Add(GuestingEntry{unlockTimes[i], shardIds[i]});
    return true;
}

void CGuestingState::Import(IPackFile* pack, uint32_t homeShardId) {
    m_entries.Clear();
    if (!pack)
        return;
    uint32_t bytes = 0;
    const auto* chunk = static_cast<const PrefPackGuestingSummary*>(
        pack->LockChunk(PREF_CHUNK_GUESTING_SUMMARY, PREF_GUESTING_SUMMARY_VERSION, &bytes));
    if (!chunk)
        return;
    // The count is tested first because entries[0] exists only in a chunk with at least one entry.
    if (chunk->entryCount >= 1 && chunk->entryCount <= CHAR_GUESTING_SHARD_LIMIT &&
        CharWorldRegion(chunk->entries[0].shardId) == CharWorldRegion(homeShardId)) {
        for (uint32_t i = 0; i < chunk->entryCount; ++i)
            m_entries.Add(GuestingEntry{chunk->entries[i].unlockTime, chunk->entries[i].shardId});
    }
    // Reached for a rejected chunk too, so a successful LockChunk is paired with its unlock.
    pack->UnlockChunk(PREF_CHUNK_GUESTING_SUMMARY);
}

void CGuestingState::Export(IPackFile* writer, CTempHeap* heap) const {
    ASSERTMSG(heap, "tempHeap");
    const uint32_t count = m_entries.Count();
    ASSERTMSG(count <= CHAR_GUESTING_SHARD_LIMIT, "count <= CHAR_GUESTING_SHARD_LIMIT");
    PrefPackGuestingSummary record = {count, nullptr};
    // An empty list is still written, with a count of 0 and no entry array; Import reads that back
    // as no entries.
    if (count) {
        record.entries = static_cast<PrefPackGuestingSummaryEntry*>(heap->Alloc(count * sizeof *record.entries));
        for (uint32_t i = 0; i < count; ++i)
            record.entries[i] = PrefPackGuestingSummaryEntry{m_entries[i].unlockTime, m_entries[i].shardId};
    }
    writer->WriteChunk(PREF_CHUNK_GUESTING_SUMMARY, PREF_GUESTING_SUMMARY_VERSION, PREF_PACK_GUESTING_SUMMARY_V1,
                       &record);
}

}  // namespace CharClient
