#pragma once
// A collection store: for one owner, how many of each collectible item lie
// in each slot of each collection it holds. It says whether items can be
// added or removed, keeps the counts and restores itself from the compact
// text the server keeps ("N;id;M;slot;quantity;...").
//
// A collection definition names its owner kind, its flags and its slots
// with the item each takes. The content records of collections have no
// layout in this build yet: the owners hand in the definitions, and the
// text's collection ids are found through the lookup the store is given.

#include <cstdint>

#include "Core/Collections/Dictionary.h"

constexpr uint32_t CS_COLLECTION_FLAG_LOCKED = 1u << 0;     // items can be neither added nor removed
constexpr uint32_t CS_COLLECTION_FLAG_UNLIMITED = 1u << 1;  // every slot reports the unlimited count
constexpr uint32_t CS_COLLECTION_FLAG_FILLED = 1u << 3;     // filled when the store adds it
constexpr uint32_t CS_COLLECTION_FLAG_SINGLE = 1u << 4;     // a slot holds a single item
constexpr uint32_t CS_COLLECTION_FLAG_NO_ADD = 1u << 5;     // items cannot be added
constexpr uint32_t COLLECTIBLE_MAX_COUNT = 0xFFFF;

struct CsCollectionSlotDef {
    uint32_t id;
    const void* item;  // the item definition the slot takes, or null
};
struct CsCollectionDef {
    uint32_t id;
    uint32_t ownerKind;
    uint32_t flags;
    const CsCollectionSlotDef* slots;
    uint32_t slotCount;
};
// The definition of a collection id, or null.
using CsCollectionDefLookup = const CsCollectionDef* (*)(uint32_t id, void* context);

// What ParseCollections made of a text.
enum CsParseResult : uint32_t {
    CS_PARSE_OK,
    CS_PARSE_BAD_NUMBER,     // a number is missing, too long or not decimal
    CS_PARSE_BAD_SEPARATOR,  // something other than ";" between two numbers
    CS_PARSE_BAD_COUNT,      // a quantity above 0xFFFF
};

class CsCollection {
public:
    using SlotTable = TDictionary<uint32_t, uint16_t, THashKeyFast<uint32_t>>;

    // CsCollectionInit: an empty store; the unlimited count is cut to 0xFFFF.
    CsCollection(uint32_t ownerKind, uint32_t unlimitedCount);
    ~CsCollection();
    CsCollection(const CsCollection&) = delete;
    CsCollection& operator=(const CsCollection&) = delete;

    // The definition's table, made when absent (a filled collection starts
    // with every slot at 1, or at the unlimited count when unlimited).
    SlotTable* AddCollection(const CsCollectionDef* def);
    bool HasCollection(const CsCollectionDef* def) const;
    const CsCollectionDef* GetCollectionDef(uint32_t id) const;
    // Inline: lists read it slot after slot.
    uint16_t GetCount(const CsCollectionDef* def, uint32_t slotId) const {
        if (!def)
            return 0;
        if (Unlimited(def))
            return static_cast<uint16_t>(m_unlimitedCount);
        const SlotTable* slots = SlotsOf(def->id);
        const uint16_t* count = slots ? slots->Get(slotId) : nullptr;
        return count ? *count : 0;
    }
    unsigned GetSlotCount(const CsCollectionDef* def) const;
    // The slot table, or null when the store holds none for def.
    const SlotTable* GetSlots(const CsCollectionDef* def) const;

    bool CanAdd(const CsCollectionDef* def, uint32_t slotId, const void* item, uint32_t quantity) const;
    bool AddItem(const CsCollectionDef* def, uint32_t slotId, uint32_t quantity);
    bool AddItemDef(const CsCollectionDef* def, uint32_t slotId, const void* item, uint32_t quantity);
    bool CanRemove(const CsCollectionDef* def, uint32_t slotId, uint32_t quantity, bool allowEmptySlot) const;
    bool RemoveItem(const CsCollectionDef* def, uint32_t slotId, uint32_t quantity);

    // Restores counts from the text; stops at the first fault, keeping what
    // it read before it (logged). *end is where reading stopped.
    CsParseResult ParseCollections(const char* text, CsCollectionDefLookup lookup, void* context,
                                   const char** end);

    uint32_t GetOwnerKind() const { return m_ownerKind; }
    uint32_t GetUnlimitedCount() const { return m_unlimitedCount; }

private:
    struct Held {
        const CsCollectionDef* def;
        SlotTable* slots;
    };
    static const CsCollectionSlotDef* FindSlot(const CsCollectionDef* def, uint32_t slotId);
    bool Unlimited(const CsCollectionDef* def) const { return (def->flags & CS_COLLECTION_FLAG_UNLIMITED) != 0; }
    const Held* Find(const CsCollectionDef* def) const;
    // The slot table of a collection id, or null; the last one found is
    // kept, so that counts read slot after slot of one collection look up
    // the collection once. Tables are never removed before the store goes,
    // so the kept one stays valid. Like the rest of the store, for one
    // thread.
    const SlotTable* SlotsOf(uint32_t id) const {
        if (m_lastSlots && m_lastId == id)
            return m_lastSlots;
        const Held* held = m_collections.Get(id);
        if (!held)
            return nullptr;
        m_lastId = id;
        m_lastSlots = held->slots;
        return held->slots;
    }

    TDictionary<uint32_t, Held, THashKeyFast<uint32_t>> m_collections{8};
    mutable uint32_t m_lastId = 0;
    mutable const SlotTable* m_lastSlots = nullptr;
    uint32_t m_ownerKind;
    uint32_t m_unlimitedCount;
};
