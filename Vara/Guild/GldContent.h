#pragma once
// The guild's content records as the guild code reads them: the guild
// permissions (the rights a rank may hold, some of which stand for a group of
// others) and the upgrades. The content context's tables bind a source at
// start-up (GldContentTables.h reads the content database's); without one
// the guild knows no permission kept in app data and no upgrade.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/Guild/GldBank.h"
#include "Vara/World/Collection/CsCollection.h"

namespace GuildClient {

constexpr uint32_t GUILD_PERMISSIONS = 41;

struct PermissionDef {
    uint32_t number = 0;    // the permission id (0 to 40)
    uint32_t bitIndex = 0;  // its bit in a role's permission bits
    uint32_t nameText = 0;  // the coded text of its name
    TArray<uint32_t> memberBits;  // a group's members, by bit index
};

constexpr uint32_t GUILD_UPGRADE_TYPE_CATEGORY = 4;
constexpr uint32_t GUILD_UPGRADE_TYPE_TECH_ITEM = 9;
constexpr uint32_t GUILD_UPGRADE_TYPE_GUILD_HALL = 11;
constexpr uint32_t GUILD_UPGRADE_TYPE_UNLOCKS = 12;
constexpr uint32_t UPGRADE_BOOST_FLAG_SECOND_CURRENCY = 0x1;

// An item an upgrade costs, and how many of it.
struct EscrowItemCost {
    uint32_t itemId;
    uint32_t count;
};

struct UpgradeDef {
    uint32_t id = 0;
    uint32_t type = 0;
    uint32_t boostFlags = 0;  // for a boost
    int64_t worth = 0;        // of a tech item, per unit
    TArray<uint32_t> unlockMaps;  // a guild hall's maps (type 11), the unlock ids of type 12
    TArray<uint32_t> prerequisites;  // the upgrade ids needed first
    uint32_t category = 0;           // of an upgrade of type 4
    uint32_t itemId = 0;             // of a tech item (type 9)
    // What the upgrade costs: coins and items, paid into the escrow; an
    // upgrade that shares the common pool pays from there.
    uint64_t coinCost = 0;
    TArray<EscrowItemCost> itemCosts;
    bool commonPool = false;
    uint32_t buildSeconds = 0;
    // A boost's price of a whole build, and the second currency's factor
    // when the boost is paid in it.
    uint64_t boostPrice = 0;
    uint32_t boostFactor = 0;
    uint32_t maxCount = 0;     // how many the guild may own; 0: no limit
    uint32_t schematicId = 0;  // the recipe that crafts it; 0: none
    // An upgrade that provides a bank bag carries its data.
    bool hasBankBag = false;
    BankBagDef bankBag;
};

// A guild progress record: its lifetime (0 to 4) and target (below 1: none).
struct ProgressDef {
    uint32_t id = 0;
    uint32_t lifetime = 0;
    int32_t target = 0;
};

// The guild settings record; without one a guild has none of its own.
struct GuildSettings {
    uint32_t missionCategories = 0;
    uint32_t missionSlots = 0;
};

// The owner kind of the collections a guild keeps.
constexpr uint32_t GUILD_COLLECTION_OWNER_KIND = 2;

// A collection record as the guild's item collection uses it: slot i takes
// the item whose data id is itemIds[i] (its item record, or null when the
// content has none).
struct CollectionDef {
    CollectionDef() = default;
    CollectionDef(const CollectionDef&) = delete;
    CollectionDef& operator=(const CollectionDef&) = delete;

    CsCollectionDef def = {};  // def.slots points into slots
    TArray<CsCollectionSlotDef> slots;
    TArray<uint32_t> itemIds;
    // Adds the slot of an item, then points the definition at the slots.
    void AddItem(uint32_t itemId, const void* item) {
        slots.Add(CsCollectionSlotDef{slots.Count(), item});
        itemIds.Add(itemId);
        def.slots = slots.Data();
        def.slotCount = slots.Count();
    }
    // The slot of an item id, or -1 when the collection does not list it.
    int32_t IndexOf(uint32_t itemId) const {
        for (unsigned i = 0; i < itemIds.Count(); ++i)
            if (itemIds[i] == itemId)
                return static_cast<int32_t>(i);
        return -1;
    }
};

class IGuildContent {
public:
    virtual unsigned PermissionCount() const = 0;
    virtual const PermissionDef* PermissionAt(unsigned index) const = 0;
    // The permission whose bit index is bit, or null.
    virtual const PermissionDef* PermissionByBit(uint32_t bit) const = 0;
    virtual const UpgradeDef* FindUpgrade(uint32_t id) const = 0;
    // Every upgrade in turn (a source without a list answers none).
    virtual unsigned UpgradeCount() const { return 0; }
    virtual const UpgradeDef* UpgradeAt(unsigned index) const {
        (void)index;
        return nullptr;
    }
    // How many of a manufacture record's product the guild holds; false
    // when the record or its product is unknown.
    virtual bool GetManufactureHeld(uint32_t recordId, uint32_t* held) const {
        (void)recordId, (void)held;
        return false;
    }
    // The progress record of an id, or null.
    virtual const ProgressDef* FindProgress(uint32_t id) const {
        (void)id;
        return nullptr;
    }
    // The settings record, or null.
    virtual const GuildSettings* GetSettings() const { return nullptr; }
    // The Guid of a mission operation (type 176) or a mission target
    // (type 18) by its id; false when the content has none.
    virtual bool FindMissionOp(uint32_t id, Guid* outGuid) const {
        (void)id, (void)outGuid;
        return false;
    }
    virtual bool FindMissionTarget(uint32_t id, Guid* outGuid) const {
        (void)id, (void)outGuid;
        return false;
    }
    // The collection record of an id, or null.
    virtual const CollectionDef* FindCollection(uint32_t id) const {
        (void)id;
        return nullptr;
    }

protected:
    ~IGuildContent() = default;
};

void GldSetContent(const IGuildContent* content);
const IGuildContent* GldGetContent();
// Changes whenever the content behind GldGetContent changes.
uint32_t GldContentGeneration();

}  // namespace GuildClient
