#pragma once
// The guild's escrow: what members have put into the pools that pay for
// upgrades and item manufacture (from the guild's app data), what each pool
// still needs, and the inventory items the player stages for the pools
// before they are sent to the game server (request 219).
//
//   guild->GetEscrow().StageItem(item, 30);   // capped at what is needed
//   guild->GetEscrow().SubmitStaged();

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Services/TagList/TagList.h"
#include "Vara/Guild/GldContent.h"
#include "Vara/World/Item/ItCliItem.h"

namespace GuildClient {

enum : uint32_t {
    ESCROW_POOL_TYPE_UPGRADE,
    ESCROW_POOL_TYPE_ITEM_MANUFACTURE,
    ESCROW_POOL_TYPE_UPGRADE_COMMON,
    ESCROW_POOL_TYPES,
};
enum : uint32_t {
    ESCROW_RESOURCE_TYPE_COINS,
    ESCROW_RESOURCE_TYPE_ITEM,
    ESCROW_RESOURCE_TYPE_CRAFTING_RECIPE,
    ESCROW_RESOURCE_TYPES,
};
// App-data keys of the contributions: a partial record and the full one.
constexpr uint32_t ESCROW_KEY_PARTIAL = 3;
constexpr uint32_t ESCROW_KEY_FULL = 20;
// A manufactured product is made until the guild holds this many.
constexpr uint32_t ESCROW_MANUFACTURE_TARGET = 250;
// Request 219 carries a 16-bit count.
constexpr uint32_t ESCROW_STAGE_MAX = 65535;

struct EscrowId {
    uint32_t type = 0;
    uint32_t id = 0;
    bool operator==(const EscrowId& other) const { return type == other.type && id == other.id; }
};
struct EscrowIdKey {
    static uint32_t Hash(const EscrowId& key) {
        const uint32_t hash = (key.type << 24) ^ key.id;
        return hash ? hash : 1;
    }
    static bool Equal(const EscrowId& a, const EscrowId& b) { return a == b; }
};

// What the pools cost, as the guild's records say.
class IEscrowCosts {
public:
    // An upgrade's coin cost and item costs; false for an unknown upgrade.
    virtual bool GetUpgradeCost(uint32_t upgradeId, uint64_t* coins, const TArray<EscrowItemCost>** items) const = 0;
    // The upgrades of the guild's lists that share the common pool, last
    // to first.
    virtual void CollectCommonUpgrades(TArray<uint32_t>* out) const = 0;
    // How many of a manufacture record's product the guild holds; false
    // when the record or its product is unknown.
    virtual bool GetManufactureHeld(uint32_t recordId, uint32_t* held) const = 0;
    // A number that changes whenever an upgrade's cost or the common
    // upgrades change, so that the common pool's sums can be kept between
    // questions; false when there is none (every question sums anew).
    virtual bool GetCostStamp(uint64_t* stamp) const {
        (void)stamp;
        return false;
    }

protected:
    ~IEscrowCosts() = default;
};

// How the escrow reads an item (the program's items unless a test binds
// its own).
struct EscrowItemAccess {
    uint32_t (*location)(const ItemClient::CItem* item) = nullptr;
    uint32_t (*slot)(const ItemClient::CItem* item) = nullptr;
    uint32_t (*stack)(const ItemClient::CItem* item) = nullptr;
    uint32_t (*defId)(const ItemClient::CItem* item) = nullptr;
};
void GldSetEscrowItemAccess(const EscrowItemAccess* access);
// The item definition of an item, read as the escrow reads it.
uint32_t GldEscrowItemDefId(const ItemClient::CItem* item);

struct StagedItem {
    ItemClient::CItem* item;
    uint32_t count;
};

struct IEscrowNotify {
    virtual void OnContributionsChanged() {}
    virtual void OnItemStaged(ItemClient::CItem* item, uint32_t count) { (void)item, (void)count; }
    virtual void OnItemUnstaged(ItemClient::CItem* item, uint32_t count) { (void)item, (void)count; }
    virtual void OnStagedCleared() {}
    virtual void OnStagedCountChanged(const StagedItem* entry, uint32_t previous, uint32_t now) {
        (void)entry, (void)previous, (void)now;
    }
    virtual void OnEscrowDestroyed() {}

protected:
    ~IEscrowNotify() = default;
};

class CEscrow final : public ItemClient::IItemNotify {
public:
    CEscrow(const IEscrowCosts* costs, const Guid* groupId) : m_costs(costs), m_groupId(groupId) {}
    ~CEscrow();
    CEscrow(const CEscrow&) = delete;
    CEscrow& operator=(const CEscrow&) = delete;

    void RegisterNotify(IEscrowNotify* listener);
    bool UnregisterNotify(IEscrowNotify* listener);

    bool CanStageItem(const ItemClient::CItem* item) const;
    bool IsItemStaged(const ItemClient::CItem* item) const { return Find(item) >= 0; }
    bool EnumStaged(unsigned* index, ItemClient::CItem** item, uint64_t* count) const;
    unsigned StagedCount() const { return m_staged.Count(); }
    // Stages up to count of the item, never more than the pools need; true
    // when something changed.
    bool StageItem(ItemClient::CItem* item, uint32_t count);
    void ClearStaged();
    // Request 219 for every staged item, then the list is cleared.
    unsigned SubmitStaged();
    bool UnstageItem(ItemClient::CItem* item);

    // ---- Pools ----
    uint64_t GetRequiredAmount(const EscrowId& pool, const EscrowId& resource) const;
    // Contributed and required (0 when unknown).
    void GetContributed(const EscrowId& pool, const EscrowId& resource, uint64_t* contributed,
                        uint64_t* required) const;
    // What the common pool still needs of an item, as a count of at most
    // 2^32 - 1 (0 when it has been met or passed).
    uint32_t GetItemNeed(uint32_t itemDefId) const;
    // The next item resource of the common pool; false at the end.
    bool EnumNeededItems(unsigned* index, uint32_t* itemDefId, uint64_t* contributed, uint64_t* required) const;
    // The next manufacture pool, with its recipe resource; false at the end.
    bool EnumManufacturePools(unsigned* index, uint32_t* recordId, uint64_t* contributed, uint64_t* required) const;

    // ---- The guild's app data (keys 3 and 20) ----
    void OnContribution(uint32_t key, uint32_t poolCode, uint32_t resourceCode, const char* value);

    // ---- ItemClient::IItemNotify ----
    void OnItemLocationChanged(ItemClient::CItem* item, CharClient::CInventory* oldOwner, uint32_t oldType,
                               uint32_t oldSlot) override;
    void OnItemQuantityChanged(ItemClient::CItem* item, uint32_t oldQuantity) override;
    void OnItemDestroyed(ItemClient::CItem* item) override;

private:
    using Amounts = TDictionary<EscrowId, uint64_t, EscrowIdKey>;
    static constexpr uint32_t FLAG_FULL_RECORD = 0x1;

    int Find(const ItemClient::CItem* item) const;
    uint32_t StagedOfDef(uint32_t defId) const;
    void RemoveAt(unsigned index, bool notify);
    void CollectResources(const EscrowId& pool, TArray<EscrowId>* resources, TArray<uint64_t>* required) const;
    // The common pool's merged resources and their sums, kept while the
    // costs' stamp stays.
    struct CommonNeeds {
        bool kept = false;
        uint64_t stamp = 0;
        TArray<EscrowId> resources;
        TArray<uint64_t> required;
        TDictionary<EscrowId, uint64_t, EscrowIdKey> byResource{16};
        // What each item still needs after the contributions, while both the
        // sums and the contributions stay; items needing nothing are absent.
        bool itemNeedKept = false;
        TDictionary<uint32_t, uint32_t, THashKeyFast<uint32_t>> itemNeed{16};
    };
    const CommonNeeds& GetCommonNeeds() const;
    uint32_t ItemNeedOf(uint32_t itemDefId) const;

    const IEscrowCosts* m_costs;
    const Guid* m_groupId;
    TTagList<IEscrowNotify> m_listeners;
    TArray<StagedItem> m_staged{32};
    TDictionary<EscrowId, Amounts, EscrowIdKey> m_pools{8};
    uint32_t m_flags = 0;
    mutable CommonNeeds m_common;
};

}  // namespace GuildClient
