#pragma once
// Items as the inventory sees them: an item definition (the static record of
// what the item is), an item object (one item the server has told the client
// about) and the item context that finds items by id and takes them back
// when they leave the client.
//
// The inventory reads only what is declared here, and an item tells one
// listener (the inventory that holds it) about its changes. The world's item
// module derives its items from CInvItem and serves IItemContext; the store
// below is the inventory's own for tests and tools that run without it.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Core/Platform/Common/MemNew.h"

namespace CharClient {

class CInventory;

// Location types of an item.
namespace ConstItem {
constexpr uint32_t LOCATION_NONE = 0;
constexpr uint32_t LOCATION_AGENT = 1;
constexpr uint32_t LOCATION_EQUIPMENT = 2;
constexpr uint32_t LOCATION_INVENTORY = 3;
constexpr uint32_t LOCATION_INVENTORY_ACCOUNT = 4;
constexpr uint32_t LOCATION_INVENTORY_BAG_SLOT = 5;
constexpr uint32_t LOCATION_INVENTORY_OVERFLOW = 6;
constexpr uint32_t LOCATION_LOOTABLE = 7;
constexpr uint32_t LOCATION_VENDOR = 8;
constexpr uint32_t LOCATION_INVENTORY_QUICKSLOT = 9;
constexpr uint32_t LOCATION_INVENTORY_SHARED = 10;
constexpr uint32_t LOCATIONS = 11;
constexpr uint32_t MAX_STACK_QUANTITY = 250;
}  // namespace ConstItem

// Item types used by the inventory.
namespace ItemType {
constexpr uint32_t ARMOR = 0;
constexpr uint32_t BACK = 1;
constexpr uint32_t BAG = 2;
constexpr uint32_t CONSUMABLE = 3;
constexpr uint32_t CONTAINER = 4;
constexpr uint32_t GATHERING = 6;
constexpr uint32_t GIZMO = 7;
constexpr uint32_t TOOL = 13;
constexpr uint32_t TRINKET = 15;
constexpr uint32_t UPGRADE_COMPONENT = 17;
constexpr uint32_t WEAPON = 18;
}  // namespace ItemType

struct CInvItemDef;
// What a container that opens in a window shows: the key it needs (null:
// none) and how many keys one opening takes, and the pictures of its chest
// (file ids; both set).
struct ContainerUiDef {
    const CInvItemDef* keyItemDef = nullptr;
    uint32_t keyCount = 0;
    uint32_t baseImage = 0;
    uint32_t lidImage = 0;
};

struct CInvItemDef {
    uint32_t id = 0;
    uint32_t itemType = ItemType::TRINKET;
    uint32_t rarity = 0;
    uint32_t itemFlags = 0;
    // What a merchant would give: the first key of the value sort.
    uint32_t value = 0;
    bool stackable = false;
    bool twoHanded = false;
    // Bags: kind (0 ordinary), size, and whether the bag restricts what it
    // takes by type or rarity (an empty list takes everything).
    uint32_t bagKind = 0;
    uint32_t bagSize = 0;
    TArray<uint32_t> bagTypes;
    TArray<uint32_t> bagRarities;
    // The quick slot a stackable item of this definition takes, or -1.
    uint32_t quickslot = UINT32_MAX;
    // The content item record the equip rules read (null: the rules know
    // nothing of the definition, so it fits no slot); armour that is
    // clothing.
    const void* record = nullptr;
    bool clothing = false;
    // Tools: their kind (2: salvage), and the salvage record: the item flags
    // it accepts, its flags (bit 0: also items with upgrades and tools out
    // of uses; bit 1: the second-highest rarity only) and the currency it
    // needs (0: none).
    uint32_t toolKind = 0;
    uint32_t salvageMask = 0;
    uint32_t salvageFlags = 0;
    uint32_t salvageRequired = 0;
    // Consumables: their kind (9: used from the inventory by request 70).
    uint32_t consumableKind = 0;
    // Upgrade components: the key their crest counts are kept under.
    uint32_t crestSortKey = 0;
    // Containers: their container type (ItemContainerType) and, for one
    // that opens in a window, its window's record (null: none).
    uint32_t containerType = 0;
    const ContainerUiDef* containerUi = nullptr;
    // Gizmos: their kind (1: one that opens a container) and the container
    // definition that kind names (0: none).
    uint32_t gizmoKind = 0;
    uint32_t containerKey = 0;
    // Consumables of kinds 11 and 12 (they take upgrades out of an item):
    // whether their record exists, its flags (bit 0: only from an upgrade
    // list) and its first value (the highest level of item it works on).
    bool hasConsumableRecord = false;
    uint32_t consumableFlags = 0;
    uint32_t consumableValue = 0;
    // The level an item of this definition requires.
    uint32_t level = 0;
    // What the item constants say: whether the player chooses the stats of
    // such an item, and the upgrade slots it takes upgrades in (bit n: slot n).
    bool statSelectable = false;
    uint32_t upgradeSlotMask = 0;
    // Weapons: the flags of their weapon record (WEAPON_RECORD_*) and the
    // item definition the record links (0: none).
    uint32_t weaponRecordFlags = 0;
    uint32_t linkedItemDefId = 0;
};

// Flags of a weapon record that decide whether the weapon, lying in the
// world as a bundle, may be picked up.
constexpr uint32_t WEAPON_RECORD_PLAYER_FLAG = 0x1;  // the mission's player flag decides
constexpr uint32_t WEAPON_RECORD_OWNED = 0x4;        // only by its owner's world

// Container types of a container definition.
namespace ItemContainerType {
constexpr uint32_t DEFAULT = 0;
constexpr uint32_t OPEN_UI = 2;  // opened in a window of the interface
}  // namespace ItemContainerType

// Consumable kinds that take upgrades out of an item.
namespace ConsumableKind {
constexpr uint32_t UNTRANSMUTATION = 11;
constexpr uint32_t UPGRADE_REMOVAL = 12;
}  // namespace ConsumableKind

// What an item tells the inventory that holds it. The positions are the
// item's notification numbers that the inventory forwards.
class CInvItem;

// The position of an item's new dyes (a: the item's id).
constexpr uint32_t INV_ITEM_NOTIFY_COLORS = 13;

class IItemNotify {
public:
    virtual void OnItemNotify(CInvItem* item, uint32_t position, uint32_t a, uint32_t b, uint32_t c) = 0;

protected:
    ~IItemNotify() = default;
};

class CInvItem {
public:
    CInvItem(uint32_t id, const CInvItemDef* def, uint32_t quantity) : m_id(id), m_def(def), m_quantity(quantity) {}
    // The item module's items derive from this one.
    virtual ~CInvItem() = default;
    CInvItem(const CInvItem&) = delete;
    CInvItem& operator=(const CInvItem&) = delete;

    uint32_t GetId() const { return m_id; }
    const CInvItemDef* GetDef() const { return m_def; }
    // Items without a stack count as one.
    bool GetStackable() const { return m_def->stackable; }
    uint32_t GetQuantity() const { return m_def->stackable ? m_quantity : 1; }
    void SetQuantity(uint32_t quantity) { m_quantity = quantity; }
    bool IsTwoHanded() const { return m_def->twoHanded; }
    // What the item module answers about salvage: whether the item may be
    // salvaged, whether a tool may be used, and a tool's uses left.
    bool IsSalvageable() const { return m_salvageable; }
    bool IsUsable() const { return m_usable; }
    uint32_t GetUsesLeft() const { return m_usesLeft; }
    void SetSalvageState(bool salvageable, bool usable, uint32_t usesLeft) {
        m_salvageable = salvageable;
        m_usable = usable;
        m_usesLeft = usesLeft;
    }
    // What the item module answers before an equip: whether an item in
    // account storage may be used from there, and the two weapon states
    // (a weapon in the first and not the second may not be equipped).
    bool IsAccountUsable() const { return m_accountUsable; }
    bool GetWeaponStateA() const { return m_weaponStateA; }
    bool GetWeaponStateB() const { return m_weaponStateB; }
    void SetEquipState(bool accountUsable, bool weaponStateA, bool weaponStateB) {
        m_accountUsable = accountUsable;
        m_weaponStateA = weaponStateA;
        m_weaponStateB = weaponStateB;
    }
    // The skin record shown instead of the definition's look, or null.
    const void* GetSkin() const { return m_skin; }
    void SetSkin(const void* skin) { m_skin = skin; }
    // Binding: 0 none, 1 to the account, 2 to the character (soulbound); and
    // whether using the item binds it.
    uint32_t GetBinding() const { return m_binding; }
    bool IsItemSoulbound() const { return m_binding == 2; }
    bool IsBindingRequiredOnUse() const { return m_bindOnUse; }
    void SetBinding(uint32_t binding, bool bindOnUse) {
        m_binding = binding;
        m_bindOnUse = bindOnUse;
    }
    // An item taken from loot or a vendor becomes the character's own.
    bool IsOwned() const { return m_owned; }
    void SetOwned() { m_owned = true; }

    uint32_t GetLocationType() const { return m_locationType; }
    CInventory* GetLocationInventory(uint32_t* slot) const {
        if (slot)
            *slot = m_slot;
        return m_inventory;
    }
    void SetLocation(uint32_t type, CInventory* inventory, uint32_t slot) {
        CInventory* const oldInventory = m_inventory;
        const uint32_t oldType = m_locationType, oldSlot = m_slot;
        m_locationType = type;
        m_inventory = inventory;
        m_slot = slot;
        if (oldInventory != inventory || oldType != type || oldSlot != slot)
            OnLocationChanged(oldInventory, oldType, oldSlot);
    }
    void ClearLocation() { SetLocation(ConstItem::LOCATION_NONE, nullptr, 0); }

    // One listener: the inventory the item is in.
    void SetNotify(IItemNotify* notify) { m_notify = notify; }
    IItemNotify* GetNotify() const { return m_notify; }
    // The item module raises its notifications through this.
    void RaiseNotify(uint32_t position, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0) {
        if (m_notify)
            m_notify->OnItemNotify(this, position, a, b, c);
    }

    // Upgrades: two single slots and a list. The item module reports a
    // change as notification 11 (single slot) or 12 (list) with the new and
    // the old upgrade's definition ids.
    const CInvItemDef* GetUpgrade(uint32_t slot) const { return slot < 2 ? m_upgrades[slot] : nullptr; }
    void SetUpgrade(uint32_t slot, const CInvItemDef* upgrade) {
        if (slot < 2)
            m_upgrades[slot] = upgrade;
    }
    const TArray<const CInvItemDef*>& GetUpgradeList() const { return m_upgradeList; }
    TArray<const CInvItemDef*>& GetUpgradeList() { return m_upgradeList; }
    // The stats the player chose for an item whose stats are chosen (0: none
    // yet), as the item module answers.
    uint32_t GetSelectedStats() const { return m_selectedStats; }
    void SetSelectedStats(uint32_t stats) { m_selectedStats = stats; }
    // The world value of the item's owner, for items lying in the world (0:
    // none).
    uint32_t GetOwnerValue() const { return m_ownerValue; }
    void SetOwnerValue(uint32_t value) { m_ownerValue = value; }

protected:
    // After every change of the location; the item module tells its
    // listeners from here.
    virtual void OnLocationChanged(CInventory* oldInventory, uint32_t oldType, uint32_t oldSlot) {
        (void)oldInventory, (void)oldType, (void)oldSlot;
    }

private:
    uint32_t m_id;
    const CInvItemDef* m_def;
    uint32_t m_quantity;
    uint32_t m_locationType = ConstItem::LOCATION_NONE;
    CInventory* m_inventory = nullptr;
    uint32_t m_slot = 0;
    IItemNotify* m_notify = nullptr;
    bool m_owned = false;
    bool m_accountUsable = true;
    bool m_weaponStateA = false;
    bool m_weaponStateB = false;
    const void* m_skin = nullptr;
    uint32_t m_binding = 0;
    bool m_bindOnUse = false;
    bool m_salvageable = true;
    bool m_usable = true;
    uint32_t m_usesLeft = 1;
    const CInvItemDef* m_upgrades[2] = {};
    TArray<const CInvItemDef*> m_upgradeList;
    uint32_t m_selectedStats = 0;
    uint32_t m_ownerValue = 0;
};

// Finds items and definitions by id; takes back the items that leave the
// client (the inventory hands an item back when it removes it).
class IItemContext {
public:
    virtual CInvItem* FindItem(uint32_t itemId) = 0;
    virtual const CInvItemDef* FindItemDef(uint32_t itemDefId) = 0;
    virtual void ReleaseItem(CInvItem* item) = 0;

protected:
    ~IItemContext() = default;
};

// The key of the store's id tables. Every inventory message looks its items
// up by id, so the id is mixed with one multiply (the product's high half
// folded onto the low bits the table indexes with) instead of the byte-table
// hash's four dependent steps.
struct InvIdKey {
    static uint32_t Hash(uint32_t id) {
        const uint64_t x = uint64_t{id} * 0x9E3779B97F4A7C15ull;
        return static_cast<uint32_t>(x ^ (x >> 32));
    }
    static bool Equal(uint32_t a, uint32_t b) { return a == b; }
};

// An item context that owns its definitions and items: items the server
// announces are created here, and a released item is destroyed.
class CInvItemStore final : public IItemContext {
public:
    CInvItemStore() = default;
    ~CInvItemStore() = default;
    CInvItemStore(const CInvItemStore&) = delete;
    CInvItemStore& operator=(const CInvItemStore&) = delete;

    CInvItemDef* AddDef(uint32_t id, uint32_t itemType);
    // Null when the id is taken or the definition unknown.
    CInvItem* CreateItem(uint32_t itemId, uint32_t itemDefId, uint32_t quantity = 1);
    unsigned ItemCount() const;

    CInvItem* FindItem(uint32_t itemId) override;
    const CInvItemDef* FindItemDef(uint32_t itemDefId) override;
    void ReleaseItem(CInvItem* item) override;

private:
    TDictionary<uint32_t, TMemOwner<CInvItemDef>, InvIdKey> m_defs;
    TDictionary<uint32_t, TMemOwner<CInvItem>, InvIdKey> m_items;
};

}  // namespace CharClient
