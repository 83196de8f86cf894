#pragma once
// The account's material storage as the client sees it: collections, each
// holding a 16-bit stored count per collectible slot, and a per-slot
// capacity the account raises in steps of 250 up to 5000. It answers
// whether a stack may be deposited or withdrawn, sums an item's stored
// count over the collections (crafting counts it as owned material), and
// sends the deposit and withdraw requests when their Can test passes.

#include <cstdint>

#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/MemNew.h"
#include "Services/TagList/TagList.h"

namespace CharClient {

class CCollectionMgr;
class CPlayer;

constexpr uint32_t COLLECTION_CAPACITY_STEP = 250;
constexpr uint32_t COLLECTION_CAPACITY_MAX = 5000;
constexpr uint32_t COLLECTION_WITHDRAW_MAX = 250;

// Collection flags.
constexpr uint32_t COLLECTION_FLAG_NO_WITHDRAW = 0x01;
constexpr uint32_t COLLECTION_FLAG_NO_LIMIT = 0x02;
constexpr uint32_t COLLECTION_FLAG_SPECIAL_ACCESS = 0x04;  // deposit nothing; reached by interaction kind 11
constexpr uint32_t COLLECTION_FLAG_NO_TOP_UP = 0x10;
constexpr uint32_t COLLECTION_FLAG_NO_DEPOSIT = 0x20;
constexpr uint8_t COLLECTION_SPECIAL_INTERACTION = 11;
// The interaction kind of a crafting station.
constexpr uint8_t COLLECTION_STATION_INTERACTION = 4;

struct CollectionSlotDef {
    uint32_t itemDefId;
    uint32_t collectibleId;
};
struct CollectionDef {
    uint32_t id;
    uint32_t flags;
    const CollectionSlotDef* slots;
    uint32_t slotCount;
};

// The collection definitions of the content; tools and tests install them
// (none by default: the content database has no collection layout).
class ICollectionContent {
public:
    virtual const CollectionDef* FindCollection(uint32_t collectionId) = 0;

protected:
    ~ICollectionContent() = default;
};
void CharSetCollectionContent(ICollectionContent* content);

class ICollectionMgrNotify {
public:
    // The slot is null when the collection has none of that collectible id.
    virtual void OnStoredCountChanged(CCollectionMgr*, const CollectionDef* collection, const CollectionSlotDef* slot,
                                      uint32_t previousCount, uint32_t newCount) {
        (void)collection, (void)slot, (void)previousCount, (void)newCount;
    }
    // Listeners unregister here.
    virtual void OnCollectionMgrDestroyed(CCollectionMgr*) {}

protected:
    ~ICollectionMgrNotify() = default;
};

class CCollectionMgr {
public:
    explicit CCollectionMgr(CPlayer* player) : m_player(player) {}
    ~CCollectionMgr();
    CCollectionMgr(const CCollectionMgr&) = delete;
    CCollectionMgr& operator=(const CCollectionMgr&) = delete;

    bool HasCollection(uint32_t collectionId) const { return m_collections.Get(collectionId) != nullptr; }
    // A stack of `stackCount` of the item into the collectible's slot.
    bool CanDeposit(uint32_t collectionId, uint32_t collectibleId, uint32_t itemDefId, uint32_t stackCount) const;
    // `count` of the slot's item to an inventory place (ConstItem location, slot).
    bool CanWithdraw(uint32_t collectionId, uint32_t collectibleId, uint32_t count, uint32_t destLocation,
                     uint32_t destSlot) const;
    bool CanRaiseCapacity() const { return m_capacity + COLLECTION_CAPACITY_STEP <= COLLECTION_CAPACITY_MAX; }
    uint32_t GetCapacity() const { return m_capacity; }
    void SetCapacity(uint32_t capacity) { m_capacity = capacity; }
    uint32_t GetStoredCount(uint32_t collectionId, uint32_t collectibleId) const;
    // Over every held collection, the count of its first slot of the item.
    uint32_t GetStoredCountOfItem(uint32_t itemDefId) const;
    uint32_t GetStoredSlotCount(uint32_t collectionId) const;
    bool IsCollectionAccessible(const CollectionDef& collection) const;
    // Requests 35 and 36; false: not sent.
    bool Deposit(uint32_t collectionId, uint32_t collectibleId, uint32_t itemId, uint32_t itemDefId,
                 uint32_t quantity);
    bool Withdraw(uint32_t collectionId, uint32_t collectibleId, uint32_t count, uint32_t destLocation,
                  uint32_t destSlot);
    void RegisterNotify(ICollectionMgrNotify* notify);
    void UnregisterNotify(ICollectionMgrNotify* notify);

    // Message 138: a count of 0 removes the entry; nothing without the collection.
    void SetStoredCount(uint32_t collectionId, uint32_t collectibleId, uint32_t count);
    // Message 139: bit n of the words is collectible id n, whose count is
    // the next of `counts`; false (logged, nothing added) for a collection
    // held already or counts that do not match the bits.
    bool AddCollection(uint32_t collectionId, const uint32_t* words, unsigned wordCount, const uint16_t* counts,
                       unsigned countCount);

private:
    using Counts = TDictionary<uint32_t, uint16_t>;
    bool DepositAllowed(const CollectionDef& collection, uint32_t collectibleId, uint32_t itemDefId,
                        uint32_t amount) const;

    CPlayer* m_player;
    TDictionary<uint32_t, TMemOwner<Counts>> m_collections{8};
    TTagList<ICollectionMgrNotify> m_notify;
    uint32_t m_capacity = COLLECTION_CAPACITY_STEP;
};

}  // namespace CharClient
