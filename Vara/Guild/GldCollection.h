#pragma once
// The guild's item collection: how many of each collectable item the guild
// holds, per collection record and item, as the guild app data
// "collection_item" reports them, and a value per item for the current
// mission generation. Upgrade costs and missions read it.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/World/Collection/CsCollection.h"

namespace GuildClient {

class CGuild;
struct CollectionDef;

class CItemCollection {
public:
    explicit CItemCollection(CGuild* guild);
    CItemCollection(const CItemCollection&) = delete;
    CItemCollection& operator=(const CItemCollection&) = delete;

    // Adds count of the item (by its id) to the record's slot of it; nothing
    // when the record does not list the item.
    void AddItems(uint32_t recordId, uint32_t itemId, uint32_t count);
    void RemoveItems(uint32_t recordId, uint32_t itemIndex, uint32_t count);
    uint32_t GetItemCount(uint32_t recordId, uint32_t itemIndex) const;
    // The item's value of the current generation, 0 when none.
    uint32_t GetGenerationValue(uint32_t recordId, uint32_t itemId) const;
    // The mission generation's key (a file time); 0 and the current key
    // change nothing. A new key empties the values of the old one; the
    // first key applies the values that came before it.
    void SetGenerationKey(uint32_t low, uint32_t high);
    uint64_t GetGenerationKey() const { return m_key; }
    unsigned PendingCount() const { return m_pending.Count(); }
    const CsCollection& GetCollection() const { return m_collection; }

    // The guild's range-indexed app data: key 31 (record id, item id, text).
    void OnRangeAppData(uint32_t key, uint32_t first, uint32_t second, const char* value);

private:
    struct Value {
        uint32_t recordId;
        uint32_t itemId;
        uint64_t key;
        uint32_t value;
    };
    static uint64_t ValueKey(uint32_t recordId, uint32_t itemId) { return uint64_t{recordId} << 32 | itemId; }
    static const CollectionDef* FindRecord(uint32_t recordId);
    void StoreValue(const Value& value);

    CGuild* m_guild;
    CsCollection m_collection;
    uint64_t m_key = 0;
    TDictionary<uint64_t, uint32_t> m_values{8};  // (record, item) of the current key
    TArray<Value> m_pending{10};
};

}  // namespace GuildClient
