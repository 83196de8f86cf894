// The id set's probing, growth and backward-shift removal.

#include "Services/IdCache/IdCache.h"

#include <bit>

#include "Core/Basics/Assert.h"
#include "Core/Collections/Hash.h"

// The mask works as a modulo because the slot count is a power of two; the table must not be empty
// here.
unsigned CIdCache::Home(uint32_t id) const { return HashDword(id) & (m_slots.Count() - 1); }

void CIdCache::Reserve(unsigned ids) {
    const unsigned capacity = m_slots.Count();
    // Widened to 64 bits so the products cannot overflow. With 8 slots, 4 ids fit (20 < 24), while
    // a fifth (25) grows the table to bit_ceil(10) = 16.
    if (uint64_t{ids} * 5 < uint64_t{capacity} * 3)
        return;
    ASSERT(ids <= 0x40000000u);
    TArray<uint32_t> old(std::move(m_slots));
    m_slots.SetCount(std::bit_ceil(ids * 2));  // value-initialised: all empty
    // Add counts each id again as it is re-homed. Its nested Reserve returns at once, as the new
    // table has at least twice as many slots as ids.
    m_count = 0;
    for (uint32_t id : old) {
        if (id)
            Add(id);
    }
}

bool CIdCache::Add(uint32_t id) {
    ASSERT(id);
    // Runs before the duplicate check, so adding an id already present can still grow the table.
    // It also guarantees an empty slot, which ends the loop below.
    Reserve(m_count + 1);
    const unsigned mask = m_slots.Count() - 1;
    uint32_t* slots = m_slots.Data();
    const unsigned start = Home(id);
    unsigned index = start;
    for (;;) {
        if (!slots[index]) {
            slots[index] = id;
            ++m_count;
            return true;
        }
        if (slots[index] == id)
            return false;
        index = (index + 1) & mask;
        ASSERT(index != start);
    }
}

unsigned CIdCache::Find(uint32_t id) const {
    // Covers the table with no slots yet, and id 0, which would otherwise match an empty slot.
    if (!m_count || !id)
        return ID_CACHE_NOT_FOUND;
    const unsigned mask = m_slots.Count() - 1;
    const uint32_t* slots = m_slots.Data();
    const unsigned start = Home(id);
    unsigned index = start;
    do {
        if (slots[index] == id)
            return index;
        if (!slots[index])
            return ID_CACHE_NOT_FOUND;
        index = (index + 1) & mask;
    } while (index != start);
    return ID_CACHE_NOT_FOUND;
}

bool CIdCache::Remove(uint32_t id) {
    unsigned hole = Find(id);
    if (hole == ID_CACHE_NOT_FOUND)
        return false;
    const unsigned mask = m_slots.Count() - 1;
    uint32_t* slots = m_slots.Data();
    // Later entries of the run move back unless their home lies cyclically
    // in (hole, next]: then the hole does not cut them off from it.
    for (unsigned next = (hole + 1) & mask; slots[next]; next = (next + 1) & mask) {
        const unsigned home = Home(slots[next]);
        // The second form handles a wrapped run. With hole 6 and next 1, home 7 stays, while home
        // 5 moves into slot 6.
        const bool stays = hole < next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (!stays) {
            slots[hole] = slots[next];
            hole = next;
        }
    }
    slots[hole] = 0;
    --m_count;
    return true;
}

// Do not add or remove ids during a walk: removal can move an unvisited id back behind *position,
// and growth rearranges all slots.
uint32_t CIdCache::NextId(unsigned* position) const {
    const unsigned capacity = m_slots.Count();
    while (*position < capacity && !m_slots.Data()[*position])
        ++*position;
    if (*position >= capacity)
        return 0;
    return m_slots.Data()[(*position)++];
}

void CIdCache::CopyTo(TArray<uint32_t>* out) const {
    out->GrowFor(out->Count() + m_count);
    for (uint32_t id : m_slots) {
        if (id)
            out->Add(id);
    }
}
