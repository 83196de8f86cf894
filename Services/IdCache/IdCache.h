#pragma once
// CIdCache: a small hash set of non-zero 32-bit ids, open addressing with
// linear probing over a power-of-two slot array (0 marks an empty slot).
// The table grows before it is 60% full and never shrinks; removal moves
// later entries of a probe run back, so no tombstones are left.

#include <cstdint>

#include "Core/Collections/Array.h"

constexpr unsigned ID_CACHE_NOT_FOUND = static_cast<unsigned>(-1);

class CIdCache {
public:
    // True when the id was not yet present and has been stored.
    bool Add(uint32_t id);
    // The id's slot index, or ID_CACHE_NOT_FOUND.
    unsigned Find(uint32_t id) const;
    // True when the id was present and has been removed.
    bool Remove(uint32_t id);
    // The id in the first used slot at or after *position, moving *position
    // past it; 0 when none is left. From 0, visits every id once in slot order.
    uint32_t NextId(unsigned* position) const;
    // Appends every id, in slot order.
    void CopyTo(TArray<uint32_t>* out) const;

    unsigned Count() const { return m_count; }
    unsigned Capacity() const { return m_slots.Count(); }

private:
    unsigned Home(uint32_t id) const;
    void Reserve(unsigned ids);

    unsigned m_count = 0;
    TArray<uint32_t> m_slots;
};
