#pragma once
// Hashing for the program's hash tables and THash, the hash of intrusive lists.
//
// Integer, pointer and GUID keys hash with the byte-table hash (HashBytes);
// string keys with StrHash or StrHashI. A key type names its hash and its
// equality through THashKey (THashKeyI for case-insensitive text).

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/List.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

int MemCategoryGetHashTable();

// Tables mark empty slots with hash 0; a computed 0 is stored as this.
constexpr uint32_t HASH_ZERO_REPLACEMENT = 0x3ADE68B1;

// h = 0x325D1EAE; for each byte b, low byte first:
// h += T[h >> 24] ^ T[b] ^ (h >> 6), over a fixed table T of 256 words.
uint32_t HashBytes(const void* data, unsigned bytes);
// The table T; the compression encoder's rolling hash sums its entries.
extern const uint32_t HashByteTable[256];

// HashBytes' start value and one step of it, also for callers that hash a
// key from several pieces (numbers, then a zero-terminated text) without
// first copying them into one buffer. Each step waits on the table load of
// the step before: a key costs about that load's latency per byte.
constexpr uint32_t HASH_SEED = 0x325D1EAE;
// The first step's table and shift terms for the seed: T[0x32] ^ (seed >> 6).
constexpr uint32_t HASH_FIRST_STEP = 0x53B1BA41;

inline uint32_t HashStep(uint32_t h, uint8_t b) {
    return h + (HashByteTable[h >> 24] ^ HashByteTable[b] ^ (h >> 6));
}

// HashBytes of the value's four bytes, its first step folded into a constant.
// Inline: integer-keyed tables call it on every lookup.
inline uint32_t HashDword(uint32_t value) {
    uint32_t h = HASH_SEED + (HashByteTable[value & 0xff] ^ HASH_FIRST_STEP);
    h = HashStep(h, static_cast<uint8_t>(value >> 8));
    h = HashStep(h, static_cast<uint8_t>(value >> 16));
    return HashStep(h, static_cast<uint8_t>(value >> 24));
}

template <class K, class Enable = void>
struct THashKey;

// Integers, enumerations and pointers by their bytes.
template <class K>
struct THashKey<K, std::enable_if_t<std::is_integral_v<K> || std::is_enum_v<K> || std::is_pointer_v<K>>> {
    static uint32_t Hash(const K& key) {
        if constexpr (sizeof(K) <= 4) {
            uint32_t v = 0;
            std::memcpy(&v, &key, sizeof(K));
            return HashDword(v);
        } else {
            return HashBytes(&key, sizeof(K));
        }
    }
    static bool Equal(const K& a, const K& b) { return a == b; }
};

// A multiply-and-fold mix of a 64-bit word: one multiply in place of
// HashBytes' eight dependent table steps. For tables whose hashes stay in
// memory (writers' address maps, caches): the values differ from HashBytes'.
inline uint32_t HashWordFast(uint64_t value) {
    const unsigned __int128 product = static_cast<unsigned __int128>(value ^ 0x9E3779B97F4A7C15ull) * 0xD6E8FEB86659FD93ull;
    return static_cast<uint32_t>(static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64));
}

// Integer and pointer keys by HashWordFast.
template <class K>
struct THashKeyFast {
    static_assert(std::is_integral_v<K> || std::is_enum_v<K> || std::is_pointer_v<K>);
    static uint32_t Hash(const K& key) {
        uint64_t v = 0;
        std::memcpy(&v, &key, sizeof(K));
        return HashWordFast(v);
    }
    static bool Equal(const K& a, const K& b) { return a == b; }
};

template <>
struct THashKey<Guid> {
    static uint32_t Hash(const Guid& key) { return HashBytes(&key, sizeof key); }
    static bool Equal(const Guid& a, const Guid& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

// Text keys: the table keeps the pointer, the owner keeps the text.
template <>
struct THashKey<const char*> {
    static uint32_t Hash(const char* key) { return StrHash(key); }
    static bool Equal(const char* a, const char* b) { return StrCmp(a, b) == 0; }
};
template <>
struct THashKey<const char16_t*> {
    static uint32_t Hash(const char16_t* key) { return StrHash(key); }
    static bool Equal(const char16_t* a, const char16_t* b) { return StrCmp(a, b) == 0; }
};

template <class K>
struct THashKeyI {
    static uint32_t Hash(K key) { return StrHashI(key); }
    static bool Equal(K a, K b) { return StrCmpI(a, b) == 0; }
};

// The two links and the stored hash that a node of a THash carries.
template <class T>
struct THashLink {
    TLink<T> slotLink;
    TLink<T> fullLink;
    uint32_t hash = 0;
};

// Slot-list storage in the "HashTable" category.
template <class T>
using TAllocatorHashSlots = TAllocatorArrayObject<T, MemCategoryGetHashTable>;

// A power-of-two array of slot lists plus a list of every node. Nodes stay
// where they are; each carries a THashLink at the offset given to Setup and a
// key that T::GetKey() returns.
template <class T, class K, class Traits = THashKey<K>>
class THash {
public:
    constexpr THash() = default;
    THash(const THash&) = delete;
    THash& operator=(const THash&) = delete;
    ~THash() { Clear(); }

    // On an empty hash: at least 8 slots, rounded up to a power of two.
    void Setup(unsigned slotCount, int offset) {
        ASSERT(!m_fullList.Head());
        ASSERT(!m_slotListArray.Count());
        ASSERT(!m_slotMask);
        if (m_offset != static_cast<int>(LINK_OFFSET_UNINIT))
            ASSERT(offset == m_offset);
        unsigned count = 8;
        while (count < slotCount && count < 0x80000000u)
            count <<= 1;
        ASSERT(!(count & (count - 1)));
        m_offset = offset;
        m_fullList.SetLinkOffset(offset + static_cast<int>(offsetof(THashLink<T>, fullLink)));
        m_slotListArray.SetCount(count);
        for (TList<T>& list : m_slotListArray)
            list.SetLinkOffset(offset + static_cast<int>(offsetof(THashLink<T>, slotLink)));
        m_slotMask = count - 1;
    }

    THashLink<T>* GetLink(const T* node) const {
        return reinterpret_cast<THashLink<T>*>(reinterpret_cast<uintptr_t>(node) + static_cast<uintptr_t>(m_offset));
    }

    // Stores the hash in the node and links it into its slot list and the full list.
    void Add(T* node, uint32_t hash) {
        ASSERT(m_slotMask);
        GetLink(node)->hash = hash;
        m_slotListArray[hash & m_slotMask].InsertTail(node);
        m_fullList.InsertTail(node);
        ++m_count;
    }
    void Add(T* node) { Add(node, Traits::Hash(node->GetKey())); }

    T* Find(const K& key) const { return Find(Traits::Hash(key), key); }
    // Walks the hash's slot list, comparing the stored hash before the key.
    T* Find(uint32_t hash, const K& key) const {
        if (!m_slotMask)
            return nullptr;
        const TList<T>& list = m_slotListArray.Data()[hash & m_slotMask];
        for (T* node = list.Head(); node; node = list.Next(node)) {
            if (GetLink(node)->hash == hash && Traits::Equal(node->GetKey(), key))
                return node;
        }
        return nullptr;
    }

    void Remove(T* node) {
        THashLink<T>* link = GetLink(node);
        ASSERT(link->fullLink.IsLinked());
        link->slotLink.Unlink();
        link->fullLink.Unlink();
        --m_count;
    }

    // Every node, in the order added.
    T* Head() const { return m_fullList.Head(); }
    T* Next(const T* node) const { return m_fullList.Next(node); }
    unsigned Count() const { return m_count; }
    unsigned SlotCount() const { return m_slotMask ? m_slotMask + 1 : 0; }

    // Unlinks every node and frees the slot lists.
    void Clear() {
        while (T* node = m_fullList.Head())
            Remove(node);
        m_slotListArray.Free();
        m_slotMask = 0;
    }

private:
    TArray<TList<T>, TAllocatorHashSlots<TList<T>>> m_slotListArray;
    unsigned m_slotMask = 0;
    unsigned m_count = 0;
    TList<T> m_fullList;
    int m_offset = static_cast<int>(LINK_OFFSET_UNINIT);
};
