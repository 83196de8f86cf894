// The collection store.

#include "Vara/World/Collection/CsCollection.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/World/Frame/WldContext.h"

// Stores how many of each collectible are held, as a table of slot counts per collection id. A
// collection must be added before its slots can take items; AddItem then looks up the slot's item
// and passes it to AddItemDef, which asks CanAdd before writing, and RemoveItem asks CanRemove in
// the same way. ParseCollections fills the store from text through those same calls, so the
// definitions' flags apply there too. Counts are kept in 16 bits, and the unlimited count, capped
// here, doubles as the ceiling for ordinary slots.
CsCollection::CsCollection(uint32_t ownerKind, uint32_t unlimitedCount)
    : m_ownerKind(ownerKind), m_unlimitedCount(unlimitedCount <= COLLECTIBLE_MAX_COUNT ? unlimitedCount : COLLECTIBLE_MAX_COUNT) {
    ASSERTMSG(unlimitedCount <= COLLECTIBLE_MAX_COUNT, "count <= MAX_WORD");
}

CsCollection::~CsCollection() {
    // The slot tables come from MemNew in AddCollection and belong to the store; the definitions
    // are only pointed to and are left alone.
    for (auto& entry : m_collections)
        MemDelete(entry.value.slots);
}

const CsCollectionSlotDef* CsCollection::FindSlot(const CsCollectionDef* def, uint32_t slotId) {
    for (uint32_t i = 0; i < def->slotCount; ++i)
        if (def->slots[i].id == slotId)
            return &def->slots[i];
    return nullptr;
}

const CsCollection::Held* CsCollection::Find(const CsCollectionDef* def) const {
    return def ? m_collections.Get(def->id) : nullptr;
}

CsCollection::SlotTable* CsCollection::AddCollection(const CsCollectionDef* def) {
    ASSERTMSG(def, "collectionDef");
    if (!def)
        return nullptr;
    // Adding a held collection again returns its table with the counts intact.
    if (Held* held = m_collections.Get(def->id))
        return held->slots;
    auto* slots = MemNew<SlotTable>(WldMemCategory(), 8u);
    // A filled collection starts with every slot of its definition present, at 1 each or at the
    // unlimited count.
    if (def->flags & CS_COLLECTION_FLAG_FILLED) {
        const uint16_t count = Unlimited(def) ? static_cast<uint16_t>(m_unlimitedCount) : 1;
        for (uint32_t i = 0; i < def->slotCount; ++i)
            slots->Add(def->slots[i].id, count);
    }
    // The definition's pointer is kept and handed out later, so it must outlive the store.
    m_collections.Add(def->id, Held{def, slots});
    return slots;
}

bool CsCollection::HasCollection(const CsCollectionDef* def) const { return Find(def) != nullptr; }

const CsCollectionDef* CsCollection::GetCollectionDef(uint32_t id) const {
    const Held* held = m_collections.Get(id);
    return held ? held->def : nullptr;
}

// Gives 0 both for a collection that is not held and for one with no entries; HasCollection tells
// them apart.
unsigned CsCollection::GetSlotCount(const CsCollectionDef* def) const {
    const Held* held = Find(def);
    return held ? held->slots->Count() : 0;
}

const CsCollection::SlotTable* CsCollection::GetSlots(const CsCollectionDef* def) const {
    const Held* held = Find(def);
    return held ? held->slots : nullptr;
}

bool CsCollection::CanAdd(const CsCollectionDef* def, uint32_t slotId, const void* item, uint32_t quantity) const {
    ASSERTMSG(def, "targetCollection");
    ASSERTMSG(item, "collectibleItemDef");
    if (!def || !item || def->ownerKind != m_ownerKind ||
        (def->flags & (CS_COLLECTION_FLAG_LOCKED | CS_COLLECTION_FLAG_NO_ADD)))
        return false;
    const Held* held = Find(def);
    const CsCollectionSlotDef* slot = FindSlot(def, slotId);
    if (!held || !slot || slot->item != item)
        return false;
    const uint16_t* stored = held->slots->Get(slotId);
    const uint32_t before = stored ? *stored : 0;
    // A single collection takes no more once a slot holds something, though the first addition may
    // be of several.
    if (before != 0 && (def->flags & CS_COLLECTION_FLAG_SINGLE))
        return false;
    // Summed in 64 bits so a huge quantity cannot wrap under the ceiling. With a ceiling of 250
    // and 240 held, 10 more fit and 11 do not.
    return Unlimited(def) || m_unlimitedCount >= before + static_cast<uint64_t>(quantity);
}

bool CsCollection::AddItemDef(const CsCollectionDef* def, uint32_t slotId, const void* item, uint32_t quantity) {
    ASSERTMSG(def, "targetCollection");
    ASSERTMSG(item, "collectibleItemDef");
    if (!def || !item)
        return false;
    // Adding nothing succeeds before the rules are consulted, even for a locked collection or an
    // unknown slot.
    if (quantity == 0)
        return true;
    if (!CanAdd(def, slotId, item, quantity))
        return false;
    // The lookup needs no null test because CanAdd has just confirmed that the collection is held.
    SlotTable* slots = m_collections.Get(def->id)->slots;
    const uint16_t* stored = slots->Get(slotId);
    // An unlimited slot is set to the unlimited count, whatever the quantity.
    const uint64_t next = Unlimited(def) ? m_unlimitedCount : (stored ? *stored : 0) + static_cast<uint64_t>(quantity);
    if (next > COLLECTIBLE_MAX_COUNT)
        return false;
    slots->Add(slotId, static_cast<uint16_t>(next));
    return true;
}

bool CsCollection::AddItem(const CsCollectionDef* def, uint32_t slotId, uint32_t quantity) {
    ASSERTMSG(def, "targetCollection");
    if (!def)
        return false;
    if (quantity == 0)
        return true;
    const CsCollectionSlotDef* slot = FindSlot(def, slotId);
    if (!slot || !slot->item)
        return false;
    return AddItemDef(def, slotId, slot->item, quantity);
}

bool CsCollection::CanRemove(const CsCollectionDef* def, uint32_t slotId, uint32_t quantity, bool allowEmptySlot) const {
    ASSERTMSG(def, "targetCollection");
    if (!def || def->ownerKind != m_ownerKind || (def->flags & CS_COLLECTION_FLAG_LOCKED))
        return false;
    const CsCollectionSlotDef* slot = FindSlot(def, slotId);
    // With allowEmptySlot a slot that is undefined or has no item passes, and the held count alone
    // decides.
    if ((!slot || !slot->item) && !allowEmptySlot)
        return false;
    return GetCount(def, slotId) >= quantity;
}

bool CsCollection::RemoveItem(const CsCollectionDef* def, uint32_t slotId, uint32_t quantity) {
    ASSERTMSG(def, "targetCollection");
    ASSERTMSG(quantity <= COLLECTIBLE_MAX_COUNT, "quantity <= COLLECTIBLE_MAX_COUNT");
    if (!def || quantity > COLLECTIBLE_MAX_COUNT)
        return false;
    if (quantity == 0)
        return true;
    if (!CanRemove(def, slotId, quantity, false))
        return false;
    Held* held = m_collections.Get(def->id);
    ASSERTMSG(held, "collection");
    if (!held)
        return false;
    // Unlimited slots accept the removal but keep their count.
    if (Unlimited(def))
        return true;
    const uint16_t* stored = held->slots->Get(slotId);
    const uint32_t count = stored ? *stored : 0;
    // A slot emptied exactly loses its entry, so GetSlotCount no longer counts it; removing 2 of 5
    // writes back 3. CanRemove has ruled out a quantity above the count.
    if (quantity == count)
        held->slots->Remove(slotId);
    else
        held->slots->Add(slotId, static_cast<uint16_t>(count - quantity));
    return true;
}

namespace {

// A decimal number of at most ten digits that fits 32 bits.
bool CsReadNumber(const char** cursor, uint32_t* value) {
    const char* at = *cursor;
    uint64_t number = 0;
    unsigned digits = 0;
    while (*at >= '0' && *at <= '9') {
        // Stopping after ten digits keeps the 64-bit sum from overflowing; the 32-bit limit is
        // tested once the digits end. On failure the caller's cursor stays at the number's start.
        if (++digits > 10)
            return false;
        number = number * 10 + static_cast<uint32_t>(*at - '0');
        ++at;
    }
    if (!digits || number > 0xFFFFFFFFull)
        return false;
    *cursor = at;
    *value = static_cast<uint32_t>(number);
    return true;
}

bool CsReadSeparated(const char** cursor, uint32_t* value, CsParseResult* fault) {
    if (**cursor != ';') {
        *fault = CS_PARSE_BAD_SEPARATOR;
        return false;
    }
    // The separator stays consumed when the number after it is bad, so the reported position is
    // that of the number.
    ++*cursor;
    if (!CsReadNumber(cursor, value)) {
        *fault = CS_PARSE_BAD_NUMBER;
        return false;
    }
    return true;
}

}  // namespace

// Reads a collection count, then for each an id and a slot count followed by slot and quantity
// pairs, all separated by semicolons. "1;7;2;3;5;4;1" is one collection, 7, with 5 in slot 3 and 1
// in slot 4. What was added before a fault stays in the store.
CsParseResult CsCollection::ParseCollections(const char* text, CsCollectionDefLookup lookup, void* context,
                                             const char** end) {
    const char* cursor = text ? text : "";
    CsParseResult result = CS_PARSE_OK;
    uint32_t collections = 0;
    if (!CsReadNumber(&cursor, &collections))
        result = CS_PARSE_BAD_NUMBER;
    for (uint32_t c = 0; c < collections && result == CS_PARSE_OK; ++c) {
        uint32_t id = 0, slots = 0;
        if (!CsReadSeparated(&cursor, &id, &result) || !CsReadSeparated(&cursor, &slots, &result))
            break;
        // An id without a definition is not a fault: its pairs are still read, without being
        // stored, so the cursor reaches the next collection.
        const CsCollectionDef* def = lookup ? lookup(id, context) : nullptr;
        if (def)
            AddCollection(def);
        for (uint32_t s = 0; s < slots; ++s) {
            uint32_t slotId = 0, quantity = 0;
            // This break leaves only the inner loop; the fault now in result ends the outer one.
            if (!CsReadSeparated(&cursor, &slotId, &result) || !CsReadSeparated(&cursor, &quantity, &result))
                break;
            if (quantity > COLLECTIBLE_MAX_COUNT) {
                result = CS_PARSE_BAD_COUNT;
                break;
            }
            // What the store refuses (a locked collection, a slot it lacks)
            // is the definition's rule, not a fault of the text.
            if (def)
                AddItem(def, slotId, quantity);
        }
    }
    if (result != CS_PARSE_OK)
        LogPrintfA(LOG_ERROR, "Collections: the text stops making sense at character %u (fault %u): the rest is left",
                   static_cast<unsigned>(cursor - (text ? text : cursor)), static_cast<unsigned>(result));
    // Set on success and on failure, so a caller can go on with text that follows the collections.
    if (end)
        *end = cursor;
    return result;
}
