#pragma once
// The guesting state of the account: the at most two other worlds it may
// visit now, each with the server time (seconds since 2001) at which its
// slot unlocks. Kept across restarts in the account preference chunk
// "gusu", which is read only when it belongs to the home world's region.

#include <cstdint>

#include "Core/Collections/Array.h"

class CTempHeap;
class IPackFile;

namespace CharClient {

constexpr uint32_t CHAR_GUESTING_SHARD_LIMIT = 2;

struct GuestingEntry {
    uint32_t unlockTime;
    uint32_t shardId;
};

// The region of a world: world id / 1000 when that is 1..9, else 0.
uint32_t CharWorldRegion(uint32_t worldId);

class CGuestingState {
public:
    // Whether the world may be joined at server time now: true with fewer
    // than two entries, for a world of the entries that is still locked
    // (*secondsRemaining its time left), or once the earliest unlock time
    // has passed.
    bool CanJoin(uint32_t worldId, uint32_t now, uint32_t* secondsRemaining) const;
    // The world ids of the entries, in order; their count.
    unsigned GetWorlds(TArray<uint32_t>* worlds) const;
    // From the server: refused (false, logged) with more than two worlds or
    // counts that differ; otherwise the entries are replaced.
    bool SetWorlds(const uint32_t* shardIds, unsigned shardCount, const uint32_t* unlockTimes, unsigned timeCount);
    unsigned GetCount() const { return m_entries.Count(); }
    const GuestingEntry& GetEntry(unsigned index) const { return m_entries[index]; }

    // The chunk of an account pack (null: none): the entries are emptied,
    // then filled from a chunk of one or two entries whose first world is in
    // the home world's region.
    void Import(IPackFile* pack, uint32_t homeShardId);
    void Export(IPackFile* writer, CTempHeap* heap) const;

private:
    TArray<GuestingEntry> m_entries{32};
};

}  // namespace CharClient
