#pragma once
// CInventory: the client's picture of what a character carries: equipped
// items, bags and the items in them, account storage, shared slots, the
// overflow area and the quick slots, with the few per-character settings the
// server sends (weapon sets, outfit, gathering slot, bag slot count).
//
// The game server is the only authority. The inventory never moves an item
// on its own: the request operations send a client message, and the update
// operations apply the server's answers. An update whose values fail a check
// is logged, changes nothing and returns false; listeners hear of every
// change that was applied, after it was stored.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/CharCommon.h"
#include "Vara/Char/CharEquipSlots.h"
#include "Vara/Char/CharEquipment.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Char/Cli/CharCliInvOwner.h"

namespace CharClient {

constexpr uint32_t CHAR_INVENTORY_BAG_MAX_SIZE = 20;
constexpr uint32_t CHAR_INVENTORY_SLOTS_MAX = 200;
constexpr uint32_t CHAR_INVENTORY_ACCOUNT_SLOTS_MAX = 460;
constexpr uint32_t CHAR_INVENTORY_SHARED_SLOTS_MAX = 20;
constexpr uint32_t CHAR_INVENTORY_INVALID_SLOT = UINT32_MAX;
constexpr uint32_t CHAR_INVENTORY_STORAGE_TABS_MAX = 14;
constexpr uint32_t CHAR_WEAPON_SET_TOY = 6;
constexpr uint32_t CHAR_OUTFITS = 4;
constexpr uint32_t CHAR_OUTFIT_CLOTHING = 1;
constexpr uint32_t CHAR_GATHER_SLOT_FIRST = 34;
constexpr uint32_t CHAR_GATHER_SLOTS = 3;
constexpr uint32_t CHAR_INVENTORY_UNLOCK_WORDS_MAX = 4;
// Bag slot types.
constexpr uint32_t CHAR_INVENTORY_BAG_SLOT_OPEN = 0;
constexpr uint32_t CHAR_INVENTORY_BAG_SLOT_CLOSED = 1;
constexpr uint32_t CHAR_INVENTORY_BAG_SLOT_VIP = 2;
constexpr uint32_t CHAR_INVENTORY_BAG_SLOT_VIP_LOCKED = 3;
// Salvage-all modes; 3 is none.
constexpr uint32_t SALVAGE_ALL_NONE = 3;
// Character locales.
constexpr uint32_t CHAR_LOCALE_LAND = 0;
constexpr uint32_t CHAR_LOCALE_AQUATIC = 1;

// One entry of an item list the server announces (message 207).
struct InvItemListEntry {
    uint8_t count;
    const CInvItemDef* itemDef;
    uint32_t itemDefId;
};

// The inventory's listeners; the first argument is the owner character.
class IInventoryNotify {
public:
    virtual void OnItemListReceived(CCharacter*, const InvItemListEntry* entries, uint32_t count, uint32_t kind,
                                    uint32_t value) {
        (void)entries, (void)count, (void)kind, (void)value;
    }
    // The server's item list read as the results of a container's opening:
    // the entries received, how many of them (the last ones) were the
    // guaranteed items, and the coins received.
    virtual void OnContainerResults(CCharacter*, const InvItemListEntry* results, uint32_t count,
                                    uint32_t guaranteedCount, uint32_t coins) {
        (void)results, (void)count, (void)guaranteedCount, (void)coins;
    }
    virtual void OnItemAdded(CCharacter*, CInvItem*, uint32_t locationType, uint32_t slot, uint32_t quiet) {
        (void)locationType, (void)slot, (void)quiet;
    }
    virtual void OnInventoryAcknowledged(CCharacter*) {}
    virtual void OnOverflowChanged(CCharacter*, bool hasOverflow) { (void)hasOverflow; }
    virtual void OnItemEquipped(CCharacter*, uint32_t equipSlot) { (void)equipSlot; }
    virtual void OnEquipRequested(CCharacter*, CInvItem*, uint32_t equipSlot) { (void)equipSlot; }
    virtual void OnItemSignalled(CCharacter*, CInvItem*) {}
    virtual void OnItemStateChanged(CCharacter*, uint32_t) {}
    virtual void OnItemDataChanged(CCharacter*, uint32_t, uint32_t, uint32_t) {}
    virtual void OnItemSkinChanged(CCharacter*, uint32_t) {}
    // An item's dyes changed (its id).
    virtual void OnItemColorsChanged(CCharacter*, uint32_t) {}
    virtual void OnItemDefReceived(CCharacter*, const CInvItemDef*) {}
    virtual void OnItemsSwapped(CCharacter*, uint32_t sourceType, uint32_t sourceSlot, uint32_t destType,
                                uint32_t destSlot) {
        (void)sourceType, (void)sourceSlot, (void)destType, (void)destSlot;
    }
    virtual void OnItemRemoved(CCharacter*, CInvItem*, uint32_t locationType, uint32_t slot) {
        (void)locationType, (void)slot;
    }
    virtual void OnSalvageRequested(CCharacter*, CInvItem* salvageItem, CInvItem* targetItem) {
        (void)salvageItem, (void)targetItem;
    }
    virtual void OnInventoryEvent(CCharacter*, uint32_t value) { (void)value; }
    virtual void OnGatheringSlotChanged(CCharacter*, uint32_t oldSlot) { (void)oldSlot; }
    virtual void OnActiveOutfitChanged(CCharacter*, uint32_t oldOutfit) { (void)oldOutfit; }
    virtual void OnBagChanged(CCharacter*, CInvItem* bag, uint32_t bagIndex) { (void)bag, (void)bagIndex; }
    virtual void OnBagSlotCountChanged(CCharacter*, uint32_t oldCount, uint32_t newCount) {
        (void)oldCount, (void)newCount;
    }
    virtual void OnSpendFromStorageChanged(CCharacter*, bool enabled) { (void)enabled; }
    virtual void OnUnlockBitChanged(CCharacter*, uint32_t bit, bool value) { (void)bit, (void)value; }
    virtual void OnItemStatusChanged(CCharacter*, uint32_t, uint32_t) {}
    virtual void OnSalvageAllSelectionChanged(CCharacter*) {}
    virtual void OnSelectedWeaponSetChanged(CCharacter*, uint32_t oldMainSlot, uint32_t oldOffSlot) {
        (void)oldMainSlot, (void)oldOffSlot;
    }
    virtual void OnInventoryCapacityChanged(CCharacter*, uint32_t oldCapacity) { (void)oldCapacity; }
    virtual void OnAccountSlotCountChanged(CCharacter*, uint32_t newCount) { (void)newCount; }
    virtual void OnSharedSlotCountChanged(CCharacter*, uint32_t oldCount) { (void)oldCount; }
    virtual void OnActiveWeaponSetChanged(CCharacter*, uint32_t oldMainSlot, uint32_t oldOffSlot) {
        (void)oldMainSlot, (void)oldOffSlot;
    }
    virtual void OnServerValueCChanged(CCharacter*, uint32_t value) { (void)value; }
    virtual void OnContainerItemNotice(CCharacter*, CInvItem*) {}
    virtual void OnItemReceived(CCharacter*, CInvItem*, uint32_t count) { (void)count; }
    virtual void OnItemMoved(CCharacter*, uint32_t sourceType, uint32_t sourceSlot, uint32_t destType,
                             uint32_t destSlot) {
        (void)sourceType, (void)sourceSlot, (void)destType, (void)destSlot;
    }
    virtual void OnItemUseRequested(CCharacter*, CInvItem*) {}
    virtual void OnItemUnequipped(CCharacter*, CInvItem*, uint32_t equipSlot) { (void)equipSlot; }
    virtual void OnInventoryDestroyed(CCharacter*) {}
    virtual void OnEquipmentSlotAffected(CCharacter*, uint32_t equipSlot) { (void)equipSlot; }
    virtual void OnItemAttributeChanged(CCharacter*, uint32_t, uint32_t, uint32_t) {}
    virtual void OnItemUpgradeSlotChanged(CCharacter*, CInvItem*, const CInvItemDef* newUpgrade,
                                          const CInvItemDef* oldUpgrade, uint32_t value) {
        (void)newUpgrade, (void)oldUpgrade, (void)value;
    }
    virtual void OnItemUpgradeListChanged(CCharacter*, CInvItem*, const CInvItemDef* newUpgrade,
                                          const CInvItemDef* oldUpgrade, uint32_t value) {
        (void)newUpgrade, (void)oldUpgrade, (void)value;
    }

protected:
    ~IInventoryNotify() = default;
};

// One entry of a transmutation: the item, the content id of the chosen skin
// or skin unlock, and the value that goes with it.
struct TransmuteChoice {
    CInvItem* item;
    uint32_t contentId;
    uint32_t value;
};
constexpr uint32_t CHAR_TRANSMUTE_ENTRIES = 60;

// The wardrobe's transmutation rules, installed by the module that owns
// skins. Without them no transmutation is requested.
class ITransmuteRules {
public:
    // The skin that the chosen content gives (a skin or a skin unlock), or
    // null for content of any other type.
    virtual const void* GetChosenSkin(uint32_t contentId) const = 0;
    // Whether the skin transmutes well onto the item definition.
    virtual bool TransmutesWell(const void* skin, const CInvItemDef* itemDef) const = 0;

protected:
    ~ITransmuteRules() = default;
};
void InvSetTransmuteRules(const ITransmuteRules* rules);

class CInventory final : private IItemNotify {
public:
    CInventory(IComponentOwner* owner, IItemContext* items, IRequestSender* sender);
    ~CInventory();
    CInventory(const CInventory&) = delete;
    CInventory& operator=(const CInventory&) = delete;

    // ---- Listeners, kept with the name of the module that registered ----
    void RegisterNotify(IInventoryNotify* notify, const char16_t* moduleName);
    void UnregisterNotify(IInventoryNotify* notify, const char16_t* moduleName);
    bool IsNotifyRegistered(const IInventoryNotify* notify) const { return m_notifier.IsRegistered(notify); }

    IComponentOwner* GetOwner() const { return m_owner; }
    CCharacter* GetOwnerCharacter() const { return m_owner->GetOwnerCharacter(); }

    // ---- Queries by location ----
    uint32_t GetSlotCount(uint32_t locationType) const;
    CInvItem* GetItem(uint32_t locationType, uint32_t slotIndex) const;
    CInvItem* GetEquippedItem(uint32_t equipSlot) const;
    CInvItem* GetInventorySlotItem(uint32_t slot) const;
    CInvItem* GetAccountSlotItem(uint32_t slot) const;
    CInvItem* GetOverflowItem(uint32_t index) const;
    CInvItem* GetQuickslotItem(uint32_t index) const;
    CInvItem* GetSharedItem(uint32_t index) const;
    CInvItem* GetBag(uint32_t bagIndex) const;
    uint32_t GetBagSize(uint32_t bagIndex) const;
    uint32_t GetBagSlotCount() const { return m_bagSlotCount; }
    uint32_t GetBagSlotType(uint32_t bagIndex) const;
    uint32_t GetBagIndexOfSlot(uint32_t slot) const;
    bool IsValidBagSlot(uint32_t bagIndex, uint32_t slotInBag) const;
    bool IsInventorySlotValid(uint32_t slot) const;
    bool IsOrdinaryBag(uint32_t bagIndex) const;
    // An ordinary bag that restricts nothing: the bags the sort reorders.
    bool IsPlainBag(uint32_t bagIndex) const;
    bool IsInventorySlotUsable(uint32_t slot) const;
    bool BagHasItems(uint32_t bagIndex) const;
    uint32_t GetInventorySlotLimit() const { return m_bagSlotCount * CHAR_INVENTORY_BAG_MAX_SIZE; }
    uint32_t GetInventoryCapacity() const;
    uint32_t GetUsedInventorySlotCount() const;
    uint32_t GetFreeInventorySlotCount() const;
    uint32_t GetUsableAccountSlotCount() const;
    uint32_t GetUsedAccountSlotCount() const;
    uint32_t GetFreeAccountSlotCount() const;
    uint32_t GetSharedSlotCount() const { return m_sharedSlots.Count(); }
    uint32_t GetUsedSharedSlotCount() const;
    uint32_t GetFreeSharedSlotCount() const { return GetSharedSlotCount() - GetUsedSharedSlotCount(); }
    uint32_t GetOverflowSlotCount() const { return m_overflowSlots.Count(); }
    bool HasOverflow() const { return m_overflowSlots.Count() != 0; }
    uint32_t GetQuickslotCount() const { return m_quickslotSlots.Count(); }
    uint32_t GetAccountSlotArrayCount() const { return m_accountSlots.Count(); }
    uint32_t GetInventorySlotArrayCount() const { return m_inventorySlots.Count(); }
    uint32_t CountItemDef(const CInvItemDef* itemDef) const;
    uint32_t CountAccountItemDef(const CInvItemDef* itemDef) const;
    bool ContainsItem(const CInvItem* item) const;
    // The slot of an item that is really in this inventory at that location;
    // 60 (equipment) or -1 otherwise.
    uint32_t GetEquipSlotOf(const CInvItem* item) const;
    uint32_t FindSlotOf(const CInvItem* item, uint32_t locationType) const;
    CInvItem* FindInventoryItemByDef(const CInvItemDef* itemDef) const;
    CInvItem* FindItemByDef(uint32_t locationMask, const CInvItemDef* itemDef) const;
    bool HasItemOfRarity(uint32_t minRarity) const;

    // Iteration: the cursor starts at 0 and moves past empty slots.
    CInvItem* GetNextItem(uint32_t locationType, uint32_t& cursor) const;
    CInvItem* GetNextInventoryItem(uint32_t& cursor) const;
    CInvItem* GetNextUsableInventoryItem(uint32_t& cursor) const;
    CInvItem* GetNextAccountItem(uint32_t& cursor) const;
    CInvItem* GetNextOverflowItem(uint32_t& cursor) const;
    CInvItem* GetNextQuickslotItem(uint32_t& cursor) const;
    CInvItem* GetNextSharedItem(uint32_t& cursor) const;

    // ---- Weapon sets, outfits and gathering ----
    uint32_t GetActiveWeaponSet() const { return m_activeWeaponSet; }
    uint32_t GetActiveMainHandSlot() const;
    uint32_t GetActiveOffHandSlot() const;
    CInvItem* GetActiveMainHandItem() const;
    CInvItem* GetActiveOffHandItem() const;
    uint32_t GetSelectedWeaponSet(uint32_t charLocale) const;
    uint32_t GetSelectedMainHandSlot(uint32_t charLocale) const;
    uint32_t GetSelectedOffHandSlot(uint32_t charLocale) const;
    CInvItem* GetSelectedMainHandItem(uint32_t charLocale) const;
    CInvItem* GetSelectedOffHandItem(uint32_t charLocale) const;
    bool IsInSelectedWeaponSet(uint32_t equipSlot) const;
    uint32_t GetActiveOutfit() const { return m_activeOutfit; }
    uint32_t GetGatheringSlot() const { return m_gatheringSlot; }
    CInvItem* GetGatheringTool() const { return GetEquippedItem(m_gatheringSlot); }
    CInvItem* GetBundleSlotItem() const { return GetEquippedItem(26); }
    bool HasGatheringToolOfType(uint32_t gatheringType) const;
    // The armour slot of a piece kind in the active outfit, for the current locale.
    uint32_t GetEquipSlotForPiece(uint32_t pieceKind) const;
    CInvItem* GetEquippedItemForPiece(uint32_t pieceKind) const {
        return GetEquippedItem(GetEquipSlotForPiece(pieceKind));
    }
    // Whether what a slot holds counts now: the current gathering tool while
    // gathering, the active outfit's armour, the active weapons.
    bool IsEquipSlotActive(uint32_t equipSlot) const;

    // ---- Crests: equipped upgrade components counted per outfit ----
    uint32_t GetCrestCount(const CInvItemDef* upgradeDef, uint32_t outfit) const;
    bool HasMoreCrests(const CInvItemDef* upgradeDef, uint32_t count, uint32_t outfit) const {
        return count < GetCrestCount(upgradeDef, outfit);
    }

    // ---- Other accessors ----
    bool IsSpendFromStorageEnabled() const { return (m_flags & FLAG_SPEND_FROM_STORAGE) != 0; }
    bool IsInventoryTimerRunning() const { return (m_flags & FLAG_TIMER_RUNNING) != 0; }
    bool IsLootEffectEnabled() const { return (m_flags & FLAG_LOOT_EFFECT) != 0; }
    bool TestUnlockBit(uint32_t bit) const;
    uint32_t GetSalvageAllMode() const { return m_salvageAllMode; }
    uint32_t GetSalvageAllTool() const { return m_salvageAllTool; }
    float GetServerValueA() const { return m_serverValueA; }
    // The loot-nearby range (message 216 sets it).
    float GetLootRange() const { return m_serverValueA; }
    float GetInventoryTimerPeriod() const { return m_timerPeriod; }
    uint32_t GetServerValueC() const { return m_serverValueC; }

    // ---- Placement and capacity checks ----
    bool IsSlotUsable(uint32_t locationType, uint32_t slot) const;
    bool IsSlotVipRestricted(uint32_t locationType, uint32_t slot) const;
    bool IsItemSlotVipRestricted(const CInvItem* item) const;
    bool FindFreeSlot(uint32_t locationType, uint32_t* slot) const;
    bool FindFreeInventorySlot(uint32_t* slot) const {
        return FindFreeSlot(ConstItem::LOCATION_INVENTORY, slot);
    }
    uint32_t FindInventorySlotForItemDef(const CInvItemDef* itemDef) const;
    bool CanAddItemDef(const CInvItemDef* itemDef, uint32_t quantity, uint32_t locationType, uint32_t slot) const;
    bool CanAddItemDefQuantity(const CInvItemDef* itemDef, uint32_t quantity) const;
    // Whether a bundle lying in the world may be picked up into the bundle
    // slot (26).
    bool CanPickUpBundle(const CInvItem* bundleItem) const;
    // The collection manager's answer for the item (0: its definition is in
    // no collection).
    uint32_t QueryCollectionSlot(const CInvItem* item) const;
    bool CanAddItem(const CInvItem* item) const;
    uint32_t GetFreeStackSpace(const TArray<CInvItem*>& slots, const CInvItemDef* itemDef) const;
    bool HasItemQuantity(const CInvItemDef* itemDef, uint32_t quantity) const;
    bool HasItemQuantityToRemove(const CInvItemDef* itemDef, uint32_t quantity) const;
    bool CanAddBagSlot() const { return m_bagSlotCount < CHAR_INVENTORY_BAGS_MAX; }
    bool CanOpenContainer(const CInvItem* item) const;
    bool CanAccessAccountStorage() const { return m_owner->CanAccessAccountStorage(); }

    // ---- Equip rules; flags: the failed-rule mask (may be null) ----
    bool CheckEquipRules(const CInvItemDef* itemDef, const void* skin, uint32_t equipSlot, uint32_t* flags) const;
    bool CanEquipItem(const CInvItem* item, uint32_t equipSlot, uint32_t* flags = nullptr) const;
    bool CanEquipAnywhere(const CInvItemDef* itemDef, const void* skin, uint32_t* flags) const;
    bool CanEquipItemAnywhere(const CInvItem* item) const {
        return CanEquipAnywhere(item->GetDef(), item->GetSkin(), nullptr);
    }
    // The lowest empty slot that takes the item, else an occupied one of a
    // selected, toy or non-weapon set; 60 for none.
    uint32_t FindEquipSlotForItem(const CInvItem* item) const;

    // ---- Salvage ----
    // 0: allowed; otherwise the first reason that applies (see the rules).
    uint32_t CheckSalvage(const CInvItem* salvageTool, const CInvItem* itemToSalvage) const;
    bool CanSalvage(const CInvItem* salvageTool, const CInvItem* itemToSalvage) const {
        return CheckSalvage(salvageTool, itemToSalvage) == 0;
    }
    // The stack quantities of the inventory items a salvage-all run with the
    // tool and mode would take; *hasNonEquipment: one of them is no armour,
    // back, trinket or weapon.
    uint32_t CountSalvageAllItems(const CInvItem* tool, uint32_t mode, bool* hasNonEquipment) const;
    uint32_t CountSelectedSalvageAllItems(bool* hasNonEquipment) const;
    bool IsSelectedForSalvageAll(const CInvItem* item) const;

    // ---- Updates from the server; false: refused (logged), nothing changed ----
    bool AddToEquipment(CInvItem* item, uint32_t equipSlot);
    bool AddToInventory(CInvItem* item, uint32_t slot, uint32_t quiet);
    bool AddToAccount(CInvItem* item, uint32_t slot, uint32_t quiet);
    bool AddToOverflow(CInvItem* item, uint32_t slot, uint32_t quiet);
    bool AddToQuickslot(CInvItem* item, uint32_t quiet);
    bool AddToShared(CInvItem* item, uint32_t slot, uint32_t quiet);
    bool PlaceItem(CInvItem* item, uint32_t destType, uint32_t destSlot);
    bool SwapItems(CInvItem* sourceItem, CInvItem* destItem);
    bool RemoveItem(CInvItem* item);
    bool RemoveFromEquipment(CInvItem* item);
    bool SetBag(uint32_t bagIndex, CInvItem* bagItem);
    bool RemoveBag(CInvItem* bagItem);
    bool EquipBag(uint32_t bagIndex, CInvItem* bagItem);
    bool UnequipBag(uint32_t bagIndex, uint32_t destType, uint32_t destSlot);
    bool SetBagSlotCount(uint32_t count);
    bool SetInventorySlotCount(uint32_t count);
    bool SetAccountSlotCount(uint32_t count);
    bool SetSharedSlotCount(uint32_t count, bool updateBagState);
    bool SetAccountSlotCountFromAccount();
    bool SetSharedSlotCountFromAccount();
    bool SetGatheringSlot(uint32_t slot);
    bool SetActiveOutfit(uint32_t outfit);
    bool SetActiveWeaponSet(uint32_t weaponSet);
    bool SetSelectedWeaponSet(uint32_t charLocale, uint32_t weaponSet);
    bool SetUnlockBits(const uint32_t* words, uint32_t count);
    void SetServerValueA(float value) { m_serverValueA = value; }
    void SetInventoryTimerPeriod(float value) { m_timerPeriod = value; }
    void ToggleInventoryTimer();
    // The owner's inventory timer ran out: the next period in seconds, the
    // stored period while the timer runs, else 0 (the timer stops).
    float RefreshTimer() const { return IsInventoryTimerRunning() ? m_timerPeriod : 0.0f; }
    void ToggleLootEffect() { m_flags ^= FLAG_LOOT_EFFECT; }
    void SetServerValueC(uint32_t value);
    void SetSpendFromStorageEnabled(bool enabled);
    bool UpdateBagSlotTypes(uint32_t bagSlotCount);
    void SetSalvageAllSelection(const CInvItem* toolItem, uint32_t mode);
    void NotifyItemSignal(CInvItem* item);
    void NotifyItemReceived(CInvItem* item, uint32_t count);
    void NotifyContainerItem(CInvItem* item);
    void NotifyItemDefReceived(const CInvItemDef* itemDef);
    void NotifyItemList(const InvItemListEntry* entries, uint32_t count, uint32_t kind, uint32_t value);
    void SendInventoryAck();
    // Hand the server's dialog requests (212, 438) to the dialogs; the
    // inventory keeps nothing of them.
    void ForwardDialogRequest(const CInvItemDef* containerDef, const CInvItemDef* const* itemDefs, uint32_t count,
                              uint32_t value) {
        m_owner->OpenContainerDialog(containerDef, itemDefs, count, value);
    }
    void ForwardDialogValue(const CInvItemDef* itemDef) { m_owner->OpenStoreItemDialog(itemDef); }

    // ---- Requests to the server (nothing changes until the answer) ----
    // Refused equips tell the player why through a chat line (state 0x4000,
    // level 0x0010) and send nothing.
    bool RequestEquipItem(CInvItem* item, uint32_t equipSlot);
    bool RequestMoveItem(CInvItem* item, uint32_t quantity, uint32_t destType, uint32_t destSlot);
    bool RequestMoveItemToBag(CInvItem* item, uint32_t quantity, uint32_t bagIndex);
    bool RequestStoreItem(CInvItem* item, uint32_t destType);
    bool RequestUnequipItem(CInvItem* item, uint32_t destType, uint32_t destSlot);
    bool RequestUnequipToFreeSlot(CInvItem* item);
    bool RequestQuantityAction(CInvItem* item, uint32_t quantity);
    bool RequestSetOutfit(uint32_t outfit);
    // Only the equipment slots that may be hidden; others send nothing.
    bool RequestHideEquipment(uint32_t equipSlot, bool hidden);
    bool RequestUseConsumable(CInvItem* item);
    // Four dye definition ids (0: none) for an armour item.
    bool RequestApplyDyes(const uint32_t (&dyes)[4], CInvItem* armorItem);
    bool RequestBindOnUse(CInvItem* item);
    bool RequestBindItem(CInvItem* item, uint32_t binding);
    bool RequestOpenContainer(CInvItem* item, uint32_t value);
    bool RequestUseItem(CInvItem* item) { return RequestUse(item, 0); }
    bool RequestUseItemAlt(CInvItem* item) { return RequestUse(item, 1); }
    bool RequestSalvage(CInvItem* salvageItem, CInvItem* targetItem);
    bool RequestSalvageAll();
    bool RequestSwapBags(uint32_t sourceBag, uint32_t destBag);
    bool RequestEquipBag(CInvItem* bagItem, uint32_t bagIndex);
    bool RequestUnequipBag(uint32_t bagIndex, uint32_t destType, uint32_t destSlot);
    // The container window of a container definition, or of the container a
    // gizmo of kind 1 names; the container must open in a window.
    bool RequestOpenContainerUi(const CInvItemDef* itemDef);
    // Takes the upgrades out of the target with a consumable of kind 11 or 12
    // that works on the target's level; only when there is an upgrade to take.
    bool RequestRemoveUpgrades(CInvItem* splitterItem, CInvItem* targetItem);
    // Gives up to 60 items the look of a chosen skin (or skin unlock): only
    // for a player, when every entry has its item, the item does not show
    // that skin already and the skin transmutes well onto the item.
    bool RequestTransmute(const TransmuteChoice* choices, uint32_t count);
    // Chooses the stats of an item whose stats are chosen, once (or again
    // for rarity 7).
    bool RequestSelectItemStats(CInvItem* targetItem, uint32_t statsValue);
    // Puts an upgrade component into a slot of the target that takes it.
    bool RequestApplyUpgrade(CInvItem* targetItem, CInvItem* upgradeItem, uint32_t upgradeSlot);
    bool RequestItemAction73(CInvItem* item);
    bool RequestItemAction74(CInvItem* item);
    void RequestSimple71();
    void RequestSendValue(uint16_t value);
    void NotifyInventoryEvent(uint32_t value);
    // Hands an item whose definition belongs to a collection to the
    // player's collection manager (the character decides).
    void DepositCollectible(CInvItem* item);
    // Updates the loot and, while the loot effect is on, plays it on the owner.
    void PlayLootEffect();
    // Method 0 orders the plain bags by value, rarity and slot; method 1
    // first fills partial stacks, then keeps the order and closes the gaps.
    bool Sort(uint32_t sortMethod);

private:
    static constexpr uint8_t FLAG_SPEND_FROM_STORAGE = 0x1;
    static constexpr uint8_t FLAG_TIMER_RUNNING = 0x2;
    static constexpr uint8_t FLAG_LOOT_EFFECT = 0x4;

    void OnItemNotify(CInvItem* item, uint32_t position, uint32_t a, uint32_t b, uint32_t c) override;
    void AddCrest(const CInvItemDef* upgrade, uint32_t equipSlot, int delta);
    void AddCrests(const CInvItem* item, uint32_t equipSlot, int delta);

    template <class M, class... A>
    void Notify(M method, A&&... args) {
        // Nobody listening: the owner's character is not even asked for.
        if (!m_notifier.IsEmpty())
            m_notifier.Notify(method, GetOwnerCharacter(), args...);
    }

    void Place(CInvItem* item, uint32_t type, uint32_t slot);
    void Release(CInvItem* item);
    CInvItem** SlotRef(uint32_t locationType, uint32_t slot);
    void CompactOverflow();
    void AfterAcquired(CInvItem* item, uint32_t quiet, bool deposit);
    bool ResizeSlots(TArray<CInvItem*>& slots, uint32_t count, const char* what);
    uint32_t FindEmptySlotInBag(uint32_t bagIndex) const;
    bool CheckMoveQuantity(const CInvItem* item, uint32_t quantity) const;
    bool RequestUse(CInvItem* item, uint8_t alternative);
    bool IsWeaponSlotAvailable(uint32_t equipSlot) const;
    bool MatchesSalvageAll(const CInvItem* tool, uint32_t mode, const CInvItem* item) const;
    template <class R>
    void Send(const R& record) {
        if (m_sender)
            m_sender->SendRecord(&record, sizeof record);
    }

    IComponentOwner* m_owner;
    IItemContext* m_items;
    IRequestSender* m_sender;
    TTagList<IInventoryNotify> m_notifier;
    struct ModuleName {
        IInventoryNotify* notify;
        const char16_t* name;
    };
    TArray<ModuleName> m_moduleNames;
    uint8_t m_flags = 0;
    TArray<CInvItem*> m_accountSlots{64};
    TArray<CInvItem*> m_inventorySlots{64};
    TArray<CInvItem*> m_overflowSlots{64};
    TArray<CInvItem*> m_quickslotSlots{64};
    TArray<CInvItem*> m_sharedSlots{64};
    CInvItem* m_equipmentSlots[CHAR_EQUIP_SLOTS] = {};
    CInvItem* m_bags[CHAR_INVENTORY_BAGS_MAX] = {};
    uint32_t m_bagSlotTypes[CHAR_INVENTORY_BAGS_MAX] = {};
    uint32_t m_bagSlotCount = 0;
    TArray<uint32_t> m_unlockBits{64};
    uint32_t m_gatheringSlot = CHAR_GATHER_SLOT_FIRST;
    uint32_t m_activeWeaponSet = CHAR_WEAPON_SETS;
    uint32_t m_selectedAquaticSet = CHAR_WEAPON_SETS;
    uint32_t m_selectedLandSet = CHAR_WEAPON_SETS;
    uint32_t m_activeOutfit = 0;
    float m_serverValueA = 0.0f;
    float m_timerPeriod = 0.0f;
    uint32_t m_salvageAllMode = SALVAGE_ALL_NONE;
    uint32_t m_salvageAllTool = 0;
    uint32_t m_serverValueC = 0;
    struct Crest {
        uint32_t key;
        const CInvItemDef* upgrade;
        uint32_t counts[CHAR_OUTFITS];
    };
    TArray<Crest> m_crests{10};
};

}  // namespace CharClient
