#pragma once
// The open-addressing hash table behind TSetBasic, TDictionary and THashTable.
//
// Capacity (a power of two), count, slot array (allocated on first use) and
// the allocator word. A slot holds an entry (the key first, then any value)
// and the key's 32-bit hash; hash 0 marks an empty slot. Lookups probe
// linearly and compare the stored hash before the key; the table doubles when
// an insertion finds (count * 3 + 3) >= capacity * 2, re-inserting slots by
// their stored hashes; removal shifts the rest of the probe run back, so no
// tombstones are left. Slot arrays come from the memory API, or from the
// traits when they have `static void* AllocSlots(size_t bytes)` and
// `static void FreeSlots(void*)` (blocks at least 8-byte aligned). A table
// with INLINE_SLOTS keeps that many slots in itself and uses them while its
// capacity fits (such a table cannot be moved).

#include "Core/Basics/Assert.h"
#include "Core/Collections/Hash.h"
#include "Core/Platform/Common/Mem.h"

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

int MemCategoryGetDictionary();

template <class TEntry, class Traits, int (*CATEGORY)() = MemCategoryGetDictionary, unsigned INLINE_SLOTS = 0>
class THashTableBase {
public:
    using Key = std::remove_cv_t<decltype(TEntry::key)>;

    static constexpr unsigned DEFAULT_CAPACITY = 16;

    constexpr explicit THashTableBase(unsigned capacity = DEFAULT_CAPACITY) : m_capacity(capacity) {}
    THashTableBase(const THashTableBase&) = delete;
    THashTableBase& operator=(const THashTableBase&) = delete;
    THashTableBase(THashTableBase&& other) noexcept
        requires(INLINE_SLOTS == 0)
        : m_capacity(other.m_capacity), m_count(other.m_count), m_table(other.m_table), m_tag(other.m_tag) {
        other.m_count = 0;
        other.m_table = nullptr;
    }
    ~THashTableBase() { Free(); }

    unsigned Count() const { return m_count; }
    unsigned Capacity() const { return m_capacity; }

    // The slot index of the key, or of the first empty slot met; callers test
    // IsUsed. Allocates the slot array when there is none yet.
    unsigned Find(const Key& key) {
        Prepare();
        return Probe(HashOf(key), key);
    }
    bool IsUsed(unsigned index) const { return m_table && index < m_capacity && m_table[index].hash != 0; }
    TEntry& At(unsigned index) {
        ASSERT(m_table[index].hash != 0);
        return *m_table[index].Entry();
    }
    const TEntry& At(unsigned index) const {
        ASSERT(m_table[index].hash != 0);
        return *m_table[index].Entry();
    }
    uint32_t HashAt(unsigned index) const { return m_table[index].hash; }

    // The entry of the key, or null; never allocates.
    TEntry* Lookup(const Key& key) {
        if (!m_table || !m_count)
            return nullptr;
        const unsigned i = Probe(HashOf(key), key);
        return m_table[i].hash ? m_table[i].Entry() : nullptr;
    }
    const TEntry* Lookup(const Key& key) const { return const_cast<THashTableBase*>(this)->Lookup(key); }

    // The key's slot, or a newly claimed one whose entry holds the key and
    // otherwise value-initialised members.
    unsigned FindOrAdd(const Key& key, bool* existed = nullptr) { return FindOrAddKey(key, existed); }
    // The same; a newly claimed entry takes the key over (an existing one keeps its own).
    unsigned FindOrAdd(Key&& key, bool* existed = nullptr) { return FindOrAddKey(std::move(key), existed); }
    // The same for a caller that hashed the key ahead (at build time, say):
    // keyHash must be what the traits' Hash gives for the key.
    unsigned FindOrAddHashed(const Key& key, uint32_t keyHash, bool* existed = nullptr) {
        return FindOrAddAt(key, keyHash ? keyHash : HASH_ZERO_REPLACEMENT, existed);
    }

    bool Remove(const Key& key) {
        if (!m_table || !m_count)
            return false;
        const unsigned i = Probe(HashOf(key), key);
        if (!m_table[i].hash)
            return false;
        RemoveAt(i);
        return true;
    }

    // Empties the slot, then moves back each later slot of the probe run whose
    // home does not lie cyclically in (hole, slot].
    void RemoveAt(unsigned index) {
        ASSERT(m_table[index].hash != 0);
        m_table[index].Entry()->~TEntry();
        m_table[index].hash = 0;
        --m_count;
        const unsigned mask = m_capacity - 1;
        unsigned hole = index;
        for (unsigned i = (index + 1) & mask; m_table[i].hash; i = (i + 1) & mask) {
            const unsigned home = m_table[i].hash & mask;
            const bool inRange = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
            if (inRange)
                continue;
            MoveSlot(hole, i);
            hole = i;
        }
    }

    // Room for count entries without growing: the capacity doubles until
    // adding the count-th entry would not grow the table. Never shrinks;
    // the entries stay where they can be found.
    void Reserve(unsigned count) {
        ASSERT(count < 0x40000000u);
        unsigned capacity = m_capacity;
        while (uint64_t{count} * 3 >= uint64_t{capacity} * 2)
            capacity *= 2;
        if (capacity == m_capacity)
            return;
        if (m_table)
            Rehash(capacity);
        else
            m_capacity = capacity;
    }

    // Every entry gone, the capacity kept.
    void Clear() {
        if (!m_table)
            return;
        if constexpr (std::is_trivially_destructible_v<TEntry>) {
            // Nothing to destroy: every hash is cleared, used or not, without a test.
            for (unsigned i = 0; i < m_capacity; ++i)
                m_table[i].hash = 0;
            m_count = 0;
            return;
        }
        for (unsigned i = 0; i < m_capacity; ++i) {
            if (m_table[i].hash) {
                m_table[i].Entry()->~TEntry();
                m_table[i].hash = 0;
            }
        }
        m_count = 0;
    }
    void Free() {
        // Slots of entries without a destructor go unvisited: they are freed as they are.
        if constexpr (std::is_trivially_destructible_v<TEntry>)
            m_count = 0;
        else
            Clear();
        ASSERT(m_count == 0);
        if (m_table)
            ReleaseSlots(m_table);
        m_table = nullptr;
    }

    // Iteration over used slots, first to last.
    class Iterator {
    public:
        Iterator(THashTableBase* table, unsigned index) : m_table(table), m_index(index) { Skip(); }
        TEntry& operator*() const { return m_table->At(m_index); }
        TEntry* operator->() const { return &m_table->At(m_index); }
        Iterator& operator++() {
            ++m_index;
            Skip();
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_index != other.m_index; }
        unsigned Index() const { return m_index; }

    private:
        void Skip() {
            const unsigned end = m_table->m_table ? m_table->m_capacity : 0;
            while (m_index < end && !m_table->m_table[m_index].hash)
                ++m_index;
            if (m_index > end)
                m_index = end;
        }
        THashTableBase* m_table;
        unsigned m_index;
    };
    Iterator begin() { return Iterator(this, 0); }
    Iterator end() { return Iterator(this, m_table ? m_capacity : 0); }

private:
    template <class K>
    unsigned FindOrAddKey(K&& key, bool* existed) {
        const uint32_t hash = HashOf(key);
        return FindOrAddAt(std::forward<K>(key), hash, existed);
    }
    // The probe and the claim stay small enough to inline where they are
    // called; the first allocation and the growth are calls of their own.
    template <class K>
    unsigned FindOrAddAt(K&& key, uint32_t hash, bool* existed) {
        if (!m_table) [[unlikely]]
            Prepare();
        unsigned i = Probe(hash, key);
        if (m_table[i].hash) {
            if (existed)
                *existed = true;
            return i;
        }
        if (uint64_t{m_count} * 3 + 3 >= uint64_t{m_capacity} * 2) [[unlikely]]
            i = GrowFor(hash, key);
        TEntry* entry = new (m_table[i].storage) TEntry();
        entry->key = std::forward<K>(key);
        m_table[i].hash = hash;
        ++m_count;
        if (existed)
            *existed = false;
        return i;
    }

    struct Slot {
        alignas(TEntry) unsigned char storage[sizeof(TEntry)];
        uint32_t hash;
        TEntry* Entry() { return std::launder(reinterpret_cast<TEntry*>(storage)); }
    };

public:
    // The bytes a slot takes: the entry and its hash.
    static constexpr size_t SLOT_BYTES = sizeof(Slot);

private:

    static uint32_t HashOf(const Key& key) {
        const uint32_t h = Traits::Hash(key);
        return h ? h : HASH_ZERO_REPLACEMENT;
    }

    unsigned Probe(uint32_t hash, const Key& key) const {
        const unsigned mask = m_capacity - 1;
        unsigned i = hash & mask;
        while (m_table[i].hash) {
            if (m_table[i].hash == hash && Traits::Equal(m_table[i].Entry()->key, key))
                return i;
            i = (i + 1) & mask;
        }
        return i;
    }

    Slot* AllocSlots(unsigned capacity) {
        ASSERT(capacity && !(capacity & (capacity - 1)));
        Slot* slots;
        if constexpr (requires { Traits::AllocSlots(size_t{}); }) {
            static_assert(alignof(Slot) <= 8);
            slots = static_cast<Slot*>(Traits::AllocSlots(size_t{capacity} * sizeof(Slot)));
        } else {
            constexpr unsigned ALIGN = alignof(Slot) > 16 ? alignof(Slot) : 0;
            slots = static_cast<Slot*>(MemAlloc(static_cast<uint8_t>(m_tag), size_t{capacity} * sizeof(Slot), ALIGN,
                                                false, __FILE__, __LINE__, CATEGORY()));
        }
        return ClearHashes(slots, capacity);
    }
    // Only the hashes say anything about an empty slot. Locals: the stores
    // would otherwise reload the table's members each time round.
    static Slot* ClearHashes(Slot* slots, unsigned capacity) {
        for (Slot *slot = slots, *end = slots + capacity; slot != end; ++slot)
            slot->hash = 0;
        return slots;
    }

    static void FreeSlots(Slot* slots) {
        if constexpr (requires { Traits::FreeSlots(nullptr); })
            Traits::FreeSlots(slots);
        else
            MemFree(slots, __FILE__, __LINE__);
    }
    // A slot array given back: the table's own is kept.
    void ReleaseSlots(Slot* slots) {
        if constexpr (INLINE_SLOTS != 0) {
            if (slots == m_inline.Slots())
                return;
        }
        FreeSlots(slots);
    }

    // The table's own slots are taken in line, the others by a call.
    void Prepare() {
        if (m_table)
            return;
        if constexpr (INLINE_SLOTS != 0) {
            if (m_capacity <= INLINE_SLOTS) {
                m_table = ClearHashes(m_inline.Slots(), m_capacity);
                return;
            }
        }
        Allocate();
    }
    [[gnu::noinline]] void Allocate() { m_table = AllocSlots(m_capacity); }
    // Doubles the table for an entry to be added; the slot it goes to.
    [[gnu::noinline]] unsigned GrowFor(uint32_t hash, const Key& key) {
        Rehash(m_capacity * 2);
        return Probe(hash, key);
    }

    void Relocate(Slot* to, Slot* from) {
        new (to->storage) TEntry(std::move(*from->Entry()));
        from->Entry()->~TEntry();
        to->hash = from->hash;
        from->hash = 0;
    }
    void MoveSlot(unsigned to, unsigned from) { Relocate(&m_table[to], &m_table[from]); }

    // Re-inserts every used slot by its stored hash.
    void Rehash(unsigned capacity) {
        Slot* old = m_table;
        const unsigned oldCapacity = m_capacity;
        m_table = AllocSlots(capacity);
        m_capacity = capacity;
        const unsigned mask = capacity - 1;
        for (unsigned i = 0; i < oldCapacity; ++i) {
            if (!old[i].hash)
                continue;
            unsigned j = old[i].hash & mask;
            while (m_table[j].hash)
                j = (j + 1) & mask;
            Relocate(&m_table[j], &old[i]);
        }
        ReleaseSlots(old);
    }

    // The table's own slots (none when INLINE_SLOTS is 0).
    template <unsigned N, class = void>
    struct InlineSlots {
        Slot* Slots() { return std::launder(reinterpret_cast<Slot*>(bytes)); }
        alignas(Slot) unsigned char bytes[N * sizeof(Slot)];
    };
    template <class V>
    struct InlineSlots<0, V> {};

    unsigned m_capacity;
    unsigned m_count = 0;
    Slot* m_table = nullptr;
    uint32_t m_tag = 1;
    [[no_unique_address]] InlineSlots<INLINE_SLOTS> m_inline;
};
