// The inventory's requests to the game server and the inventory sort. A
// request checks what the client can check and sends one client message;
// the inventory changes only when the server answers. The preconditions are
// the callers' (interface panels and the character's own code): breaking one
// is a programming error.

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvMsg.h"
#include "Vara/Char/CharEquipRules.h"

namespace CharClient {

namespace {

// Inventory actions become InvReq messages whose first field repeats the number in the struct's
// name. A broken precondition asserts, while an action the current state doesn't permit returns
// false before anything is sent. Requests build on each other: moving to a bag and sorting end in
// RequestMoveItem, and worn items go through RequestUnequipItem. A true result says nothing about
// the server's answer. The three bag requests also rewrite the owner's bag state bits before
// sending, and RequestTransmute needs the rules pointer declared here to be installed first.
const ITransmuteRules* s_transmuteRules = nullptr;

// Equipment is not in this set, so RequestMoveItem can't take a worn item; RequestUnequipItem
// handles that case.
bool IsStorageArea(uint32_t type) {
    return type == ConstItem::LOCATION_INVENTORY || type == ConstItem::LOCATION_INVENTORY_ACCOUNT ||
           type == ConstItem::LOCATION_INVENTORY_OVERFLOW || type == ConstItem::LOCATION_INVENTORY_QUICKSLOT ||
           type == ConstItem::LOCATION_INVENTORY_SHARED;
}

// Narrows a value for a one-byte message field. The cast alone would drop the high bits, so 256
// would be sent as 0; the assertion catches that.
uint8_t ToByte(uint32_t value) {
    ASSERTMSG(value <= UINT8_MAX, "value == TTo(0) || (value > TTo(0) && value <= TTo(~TTo(0)))");
    return static_cast<uint8_t>(value);
}

}  // namespace

// For a stack of 5, quantities 1 to 5 pass and 0 or 6 fail. An item without a stack passes with 0
// or 1, because RequestMoveItem leaves its 0 unchanged.
bool CInventory::CheckMoveQuantity(const CInvItem* item, uint32_t quantity) const {
    return item->GetStackable() ? quantity > 0 && quantity <= item->GetQuantity() : quantity <= 1;
}

// Works on a single item already held in a storage area. Since 0 is expanded to the whole stack, a
// caller that computes a partial amount must make sure it is not 0.
bool CInventory::RequestMoveItem(CInvItem* item, uint32_t quantity, uint32_t destType, uint32_t destSlot) {
    ASSERTMSG(item, "sourceItem");
    ASSERTMSG(IsStorageArea(destType),
              "destLocationType == ConstItem::LOCATION_INVENTORY || destLocationType == "
              "ConstItem::LOCATION_INVENTORY_ACCOUNT || destLocationType == ConstItem::LOCATION_INVENTORY_OVERFLOW || "
              "destLocationType == ConstItem::LOCATION_INVENTORY_QUICKSLOT || destLocationType == "
              "ConstItem::LOCATION_INVENTORY_SHARED");
    // 0 moves the whole stack; an item without a stack keeps its 0.
    if (!quantity && item->GetStackable())
        quantity = item->GetQuantity();
    ASSERTMSG(
        CheckMoveQuantity(item, quantity),
        "(!stackableSrc && movementQuantity == 1) || (stackableSrc && 0 < movementQuantity && movementQuantity <= "
        "stackableSrc->GetQuantity())");
    ASSERTMSG(ContainsItem(item), "ContainsItem(sourceItem)");
    ASSERT(IsStorageArea(item->GetLocationType()));
    // The overflow area can be a destination only when the chosen slot already holds an item, so
    // nothing can be put into an empty overflow slot.
    ASSERTMSG(destType != ConstItem::LOCATION_INVENTORY_OVERFLOW || GetOverflowItem(destSlot),
              "destLocationType != ConstItem::LOCATION_INVENTORY_OVERFLOW || destItem");
    Send(InvReq59{59, item->GetId(), ToByte(quantity), ToByte(destType), destSlot});
    return true;
}

// Each bag owns a fixed range of CHAR_INVENTORY_BAG_MAX_SIZE slot numbers, whatever its real size.
// If that maximum were 20, bag 2 would start at slot 40, and with a size of 15 only slots 40 to 54
// would be searched. A bag of size 0 yields the invalid slot.
uint32_t CInventory::FindEmptySlotInBag(uint32_t bagIndex) const {
    const uint32_t first = bagIndex * CHAR_INVENTORY_BAG_MAX_SIZE, size = GetBagSize(bagIndex);
    for (uint32_t i = 0; i < size; ++i) {
        if (!GetInventorySlotItem(first + i))
            return first + i;
    }
    return CHAR_INVENTORY_INVALID_SLOT;
}

// Picks the first empty slot of the bag and never tops up a stack that is already there. A full
// bag therefore gives false even if a matching stack has room.
bool CInventory::RequestMoveItemToBag(CInvItem* item, uint32_t quantity, uint32_t bagIndex) {
    ASSERTMSG(item, "sourceItem");
    if (!quantity)
        quantity = item->GetQuantity();
    ASSERTMSG(
        CheckMoveQuantity(item, quantity),
        "(!stackableSrc && movementQuantity == 1) || (stackableSrc && 0 < movementQuantity && movementQuantity <= "
        "stackableSrc->GetQuantity())");
    ASSERTMSG(ContainsItem(item), "ContainsItem(sourceItem)");
    const uint32_t sourceType = item->GetLocationType();
    // A worn item is allowed here in addition to the storage areas, because it is routed to the
    // unequip request further down.
    if (sourceType != ConstItem::LOCATION_EQUIPMENT && !IsStorageArea(sourceType))
        ASSERT_NO_VALID_CASE(sourceType);
    // The range check has to come before the search, which derives slot numbers from the bag
    // index.
    if (bagIndex >= CHAR_INVENTORY_BAGS_MAX)
        return false;
    if (sourceType == ConstItem::LOCATION_INVENTORY) {
        uint32_t slot = 0;
        item->GetLocationInventory(&slot);
        // Dividing a slot number by the bag range gives its bag, so an item already in the
        // requested bag is left where it is.
        if (slot / CHAR_INVENTORY_BAG_MAX_SIZE == bagIndex)
            return false;
    }
    const uint32_t target = FindEmptySlotInBag(bagIndex);
    if (target == CHAR_INVENTORY_INVALID_SLOT)
        return false;
    // The unequip message carries no quantity, so the amount is dropped on this path.
    if (sourceType == ConstItem::LOCATION_EQUIPMENT)
        return RequestUnequipItem(item, ConstItem::LOCATION_INVENTORY, target);
    return RequestMoveItem(item, quantity, ConstItem::LOCATION_INVENTORY, target);
}

// The server is given only the destination area, not a slot or an amount. This check therefore
// just asks whether the area could take at least part of the item.
bool CInventory::RequestStoreItem(CInvItem* item, uint32_t destType) {
    ASSERTMSG(item, "item");
    ASSERTMSG(item->GetLocationType() != destType, "item->GetLocationType() != destLocationType");
    uint32_t freeSlots = 0;
    const TArray<CInvItem*>* area = nullptr;
    switch (destType) {
    case ConstItem::LOCATION_INVENTORY:
        freeSlots = GetFreeInventorySlotCount();
        area = &m_inventorySlots;
        break;
    case ConstItem::LOCATION_INVENTORY_ACCOUNT:
        // Account storage is refused before its slots are counted when the owner has no access to
        // it.
        if (!m_owner->CanAccessAccountStorage())
            return false;
        freeSlots = GetFreeAccountSlotCount();
        area = &m_accountSlots;
        break;
    default: ASSERT_NO_VALID_CASE(destType); return false;
    }
    // With no free slot, a stackable item can still go in if the area holds an unfilled stack of
    // the same definition. One such stack is enough, even if it can't absorb the whole amount.
    if (!freeSlots) {
        if (!item->GetStackable())
            return false;
        bool partial = false;
        for (const CInvItem* held : *area)
            partial = partial || (held && held->GetDef() == item->GetDef() &&
                                  held->GetQuantity() < ConstItem::MAX_STACK_QUANTITY);
        if (!partial)
            return false;
    }
    Send(InvReq62{62, item->GetId(), ToByte(destType)});
    return true;
}

// A null item or one not in this inventory returns false, but a bad destination asserts. Only the
// inventory, shared and account areas are accepted, each with its own slot bound.
bool CInventory::RequestUnequipItem(CInvItem* item, uint32_t destType, uint32_t destSlot) {
    if (!item || !ContainsItem(item))
        return false;
    if (destType == ConstItem::LOCATION_INVENTORY) {
        ASSERTMSG(destSlot < CHAR_INVENTORY_SLOTS_MAX, "destSlotIndex < CHAR_INVENTORY_SLOTS_MAX");
    } else if (destType == ConstItem::LOCATION_INVENTORY_SHARED) {
        ASSERTMSG(destSlot < CHAR_INVENTORY_SHARED_SLOTS_MAX, "destSlotIndex < CHAR_INVENTORY_SHARED_SLOTS_MAX");
    } else {
        ASSERTMSG(destType == ConstItem::LOCATION_INVENTORY_ACCOUNT,
                  "destination == ConstItem::LOCATION_INVENTORY_ACCOUNT");
        ASSERTMSG(destSlot < CHAR_INVENTORY_ACCOUNT_SLOTS_MAX, "destSlotIndex < CHAR_INVENTORY_ACCOUNT_SLOTS_MAX");
    }
    ASSERTMSG(item->GetLocationType() == ConstItem::LOCATION_EQUIPMENT,
              "sourceItem->GetLocationType() == ConstItem::LOCATION_EQUIPMENT");
    Send(InvReq110{110, item->GetId(), ToByte(destType), destSlot});
    return true;
}

bool CInventory::RequestUnequipToFreeSlot(CInvItem* item) {
    if (!item || !ContainsItem(item))
        return false;
    ASSERT(item->GetLocationType() == ConstItem::LOCATION_EQUIPMENT);
    // Takes the lowest free slot. Validity is tested for every index because slot numbers have
    // gaps where a bag is smaller than its range.
    for (uint32_t slot = 0; slot < GetInventorySlotLimit(); ++slot) {
        if (IsInventorySlotValid(slot) && !GetInventorySlotItem(slot))
            return RequestUnequipItem(item, ConstItem::LOCATION_INVENTORY, slot);
    }
    return false;
}

// Stricter than a move: an item without a stack needs exactly 1, and 0 is not a shorthand for the
// whole stack. The quantity is sent at full width, without ToByte.
bool CInventory::RequestQuantityAction(CInvItem* item, uint32_t quantity) {
    ASSERTMSG(item, "item");
    ASSERTMSG(CheckMoveQuantity(item, quantity) && (item->GetStackable() || quantity == 1),
              "(!stackable && quantity == 1) || (stackable && 0 < quantity && quantity <= stackable->GetQuantity())");
    ASSERTMSG(!(item->GetDef()->itemFlags & 0x10000000u),
              "!IS_TRUE(item->GetDef()->GetItemFlags() & Content::ITEM_FLAG_NO_MOVE)");
    ASSERTMSG(ContainsItem(item), "ContainsItem(item)");
    Send(InvReq57{57, item->GetId(), quantity});
    return true;
}

// CHAR_OUTFIT_CLOTHING is not a valid argument, and the outfit number must fit in one byte.
bool CInventory::RequestSetOutfit(uint32_t outfit) {
    ASSERTMSG(outfit != CHAR_OUTFIT_CLOTHING, "outfit != CHAR_OUTFIT_CLOTHING");
    Send(InvReq64{64, ToByte(outfit)});
    return true;
}

bool CInventory::RequestHideEquipment(uint32_t equipSlot, bool hidden) {
    if (!ConstCharInventoryEquipmentCanBeHidden(equipSlot))
        return false;
    Send(InvReq58{58, ToByte(equipSlot), static_cast<uint8_t>(hidden)});
    return true;
}

bool CInventory::RequestUseConsumable(CInvItem* item) {
    constexpr uint32_t CONSUMABLE_KIND_INVENTORY_USE = 9;
    if (!item)
        return false;
    // Ownership is asserted before the kind is tested, so even a consumable of the wrong kind must
    // belong to this inventory. The wrong kind itself only returns false.
    ASSERTMSG(ContainsItem(item), "ContainsItem(item)");
    if (item->GetDef()->itemType != ItemType::CONSUMABLE ||
        item->GetDef()->consumableKind != CONSUMABLE_KIND_INVENTORY_USE)
        return false;
    Send(InvReq70{70, item->GetId()});
    return true;
}

bool CInventory::RequestApplyDyes(const uint32_t (&dyes)[4], CInvItem* armorItem) {
    ASSERTMSG(armorItem, "armorItem");
    ASSERTMSG(armorItem->GetDef()->itemType == ItemType::ARMOR,
              "armorItem->GetDef()->GetItemType() == Content::ITEM_TYPE_ARMOR");
    Send(InvReq55{55, dyes, armorItem->GetId()});
    return true;
}

bool CInventory::RequestBindOnUse(CInvItem* item) {
    if (!item)
        return false;
    ASSERTMSG(item->IsBindingRequiredOnUse(), "item->IsBindingRequired(ConstItem::ITEM_BINDING_TRIGGER_ON_USE)");
    Send(InvReq66{66, item->GetId()});
    return true;
}

// Skips a request that would change nothing: binding 1 on an item already at 1, or binding 2 on a
// soulbound item. Other binding values are passed on as long as they fit in a byte.
bool CInventory::RequestBindItem(CInvItem* item, uint32_t binding) {
    if (!item || (binding == 1 && item->GetBinding() == 1) || (binding == 2 && item->IsItemSoulbound()))
        return false;
    Send(InvReq67{67, item->GetId(), ToByte(binding)});
    return true;
}

bool CInventory::RequestOpenContainer(CInvItem* item, uint32_t value) {
    if (!item || item->GetDef()->itemType != ItemType::CONTAINER)
        return false;
    Send(InvReq56{56, item->GetId(), value});
    return true;
}

// Listeners are told after the message is sent. They learn that a use was requested, not that it
// succeeded.
bool CInventory::RequestUse(CInvItem* item, uint8_t alternative) {
    if (!item)
        return false;
    ASSERTMSG(ContainsItem(item), "ContainsItem(item)");
    ASSERT(IsStorageArea(item->GetLocationType()));
    ASSERTMSG(item->GetDef()->itemType != ItemType::TOOL, "item->GetDef()->GetItemType() != Content::ITEM_TYPE_TOOL");
    Send(InvReq78{78, item->GetId(), alternative});
    Notify(&IInventoryNotify::OnItemUseRequested, item);
    return true;
}

// Accepts a container definition, or a gizmo that refers to one through containerKey. Either way
// the container's id is sent, never the gizmo's.
bool CInventory::RequestOpenContainerUi(const CInvItemDef* itemDef) {
    ASSERTMSG(itemDef, "itemDef");
    const CInvItemDef* container = itemDef;
    // What a gizmo opens is the content's: a gizmo that names no container
    // is logged and opens nothing.
    if (itemDef->itemType != ItemType::CONTAINER) {
        DATA_CHECK(itemDef->itemType == ItemType::GIZMO, false, "inventory: %s (definition %u)", "itemGizmo",
                   itemDef->id);
        DATA_CHECK(itemDef->gizmoKind == 1 && itemDef->containerKey, false, "inventory: %s (definition %u)",
                   "containerKey", itemDef->id);
        container = m_items->FindItemDef(itemDef->containerKey);
        DATA_CHECK(container && container->itemType == ItemType::CONTAINER, false, "inventory: %s (definition %u)",
                   "itemDef->GetItemType() == Content::ITEM_TYPE_CONTAINER", itemDef->containerKey);
    }
    // Checked for both routes, so a container passed in directly must also be of the OPEN_UI type.
    DATA_CHECK(container->containerType == ItemContainerType::OPEN_UI, false, "inventory: %s (definition %u)",
               "itemContainer->GetType() == Content::ITEM_CONTAINER_TYPE_OPEN_UI", container->id);
    Send(InvReq60{60, container->id});
    return true;
}

// The target can hold upgrades in two places: the two single positions and a list whose entries
// may be null. The request needs something removable in a place the consumable can reach.
bool CInventory::RequestRemoveUpgrades(CInvItem* splitterItem, CInvItem* targetItem) {
    ASSERTMSG(splitterItem, "splitterItem");
    ASSERTMSG(targetItem, "targetItem");
    const bool hasSingle = targetItem->GetUpgrade(0) || targetItem->GetUpgrade(1);
    bool hasList = false;
    for (const CInvItemDef* infusion : targetItem->GetUpgradeList())
        hasList = hasList || infusion;
    if (!hasSingle && !hasList)
        return false;
    const CInvItemDef* statsItemDef = targetItem->GetDef();
    const CInvItemDef* consumable = splitterItem->GetDef();
    DATA_CHECK(consumable->itemType == ItemType::CONSUMABLE &&
                   (consumable->consumableKind == ConsumableKind::UNTRANSMUTATION ||
                    consumable->consumableKind == ConsumableKind::UPGRADE_REMOVAL),
               false, "inventory: %s (definition %u)", "consumable", consumable->id);
    DATA_CHECK(consumable->hasConsumableRecord, false, "inventory: %s (definition %u)",
               consumable->consumableKind == ConsumableKind::UNTRANSMUTATION ? "untransmutation" : "upgradeRemoval",
               consumable->id);
    // An upgrade removal consumable with flag bit 1 set works on the list alone, so upgrades in
    // the single positions don't count for it.
    const bool listOnly =
        consumable->consumableKind == ConsumableKind::UPGRADE_REMOVAL && (consumable->consumableFlags & 1) != 0;
    // At least one of the two places is known to be filled by now, so this refuses exactly the
    // list-only consumable used on a target with an empty list.
    if ((listOnly || !hasSingle) && !hasList)
        return false;
    // The consumable must reach the target's level: a value of 60 fails on a level 80 item, and 80
    // passes.
    if (consumable->consumableValue < statsItemDef->level)
        return false;
    Send(InvReq68{68, splitterItem->GetId(), targetItem->GetId()});
    return true;
}

// Stores the pointer without taking ownership, so the rules object must outlive its use here. One
// pointer serves all inventories, and passing null makes RequestTransmute return false.
void InvSetTransmuteRules(const ITransmuteRules* rules) { s_transmuteRules = rules; }

// All or nothing: the entries are collected first and sent in one message, so a single unsuitable
// choice cancels the whole request.
bool CInventory::RequestTransmute(const TransmuteChoice* choices, uint32_t count) {
    // The upper bound on count also protects the fixed-size entries array filled below.
    if (!m_owner->IsPlayer() || !choices || count == 0 || count > CHAR_TRANSMUTE_ENTRIES || !s_transmuteRules)
        return false;
    InvReq69Entry entries[CHAR_TRANSMUTE_ENTRIES];
    for (uint32_t i = 0; i < count; ++i) {
        const TransmuteChoice& choice = choices[i];
        if (!choice.item)
            return false;
        const void* skin = s_transmuteRules->GetChosenSkin(choice.contentId);
        // Skins are compared by address. A choice is refused when no skin is chosen, when the item
        // already has that skin, or when the rules reject it for the item's definition.
        if (!skin || choice.item->GetSkin() == skin || !s_transmuteRules->TransmutesWell(skin, choice.item->GetDef()))
            return false;
        entries[i] = {choice.item->GetId(), choice.contentId, choice.value};
    }
    Send(InvReq69{69, static_cast<uint8_t>(count), entries});
    return true;
}

bool CInventory::RequestSelectItemStats(CInvItem* targetItem, uint32_t statsValue) {
    if (!targetItem || !statsValue)
        return false;
    ASSERTMSG(ContainsItem(targetItem), "ContainsItem(targetItem)");
    const CInvItemDef* def = targetItem->GetDef();
    // Stats that are already selected can't be changed, except on items of rarity 7, which may
    // choose again.
    if (!def->statSelectable || (targetItem->GetSelectedStats() != 0 && def->rarity != 7))
        return false;
    Send(InvReq76{76, targetItem->GetId(), statsValue});
    return true;
}

bool CInventory::RequestApplyUpgrade(CInvItem* targetItem, CInvItem* upgradeItem, uint32_t upgradeSlot) {
    if (!targetItem || !upgradeItem)
        return false;
    ASSERTMSG(targetItem != upgradeItem, "targetItem != upgradeItem");
    ASSERTMSG(ContainsItem(targetItem), "ContainsItem(targetItem)");
    ASSERTMSG(ContainsItem(upgradeItem), "ContainsItem(upgradeItem)");
    ASSERTMSG(upgradeItem->GetDef()->itemType == ItemType::UPGRADE_COMPONENT,
              "upgradeItemDef->GetItemType() == Content::ITEM_TYPE_UPGRADE_COMPONENT");
    // The bound is tested first because shifting a 32-bit value by 32 or more is undefined. With a
    // mask of binary 101, slots 0 and 2 are accepted and slot 1 is refused.
    if (upgradeSlot >= 32 || !(targetItem->GetDef()->upgradeSlotMask >> upgradeSlot & 1))
        return false;
    Send(InvReq77{77, targetItem->GetId(), upgradeItem->GetId(), upgradeSlot});
    return true;
}

bool CInventory::RequestSalvage(CInvItem* salvageItem, CInvItem* targetItem) {
    if (!salvageItem || !targetItem)
        return false;
    ASSERTMSG(ContainsItem(salvageItem), "ContainsItem(salvageItem)");
    ASSERTMSG(ContainsItem(targetItem), "ContainsItem(targetItem)");
    Send(InvReq79{79, salvageItem->GetId(), targetItem->GetId()});
    Notify(&IInventoryNotify::OnSalvageRequested, salvageItem, targetItem);
    return true;
}

// The selection stores the tool's id, so the item is looked up again here and may no longer exist
// or be held.
bool CInventory::RequestSalvageAll() {
    CInvItem* tool = m_salvageAllTool ? m_items->FindItem(m_salvageAllTool) : nullptr;
    bool sent = false;
    // A salvage tool: a tool of kind 2.
    if (tool && tool->GetDef()->itemType == ItemType::TOOL && tool->GetDef()->toolKind == 2 && ContainsItem(tool) &&
        m_salvageAllMode != SALVAGE_ALL_NONE) {
        Send(InvReq63{63, tool->GetId(), ToByte(m_salvageAllMode)});
        sent = true;
    }
    // The selection is cleared whether or not a message went out, so each selection serves for one
    // attempt. It must come after the send, which reads the mode.
    SetSalvageAllSelection(nullptr, SALVAGE_ALL_NONE);
    return sent;
}

// The source slot must hold a bag, while the destination may be empty.
bool CInventory::RequestSwapBags(uint32_t sourceBag, uint32_t destBag) {
    if (sourceBag == destBag)
        return false;
    ASSERTMSG(sourceBag < m_bagSlotCount, "sourceBagSlot < GetBagSlotCount()");
    ASSERTMSG(destBag < m_bagSlotCount, "destBagSlot < GetBagSlotCount()");
    ASSERTMSG(m_bags[sourceBag], "m_bags[sourceBagSlot] != NULL");
    // When shared slots exist they take bit 0 of the bag state, which moves every bag up by one
    // bit.
    const uint32_t shift = GetSharedSlotCount() ? 1 : 0;
    const uint16_t state = m_owner->GetBagState();
    const uint16_t sourceBit = static_cast<uint16_t>(1u << (sourceBag + shift));
    const uint16_t destBit = static_cast<uint16_t>(1u << (destBag + shift));
    // Both bits are cleared and then set crosswise from the old state. Swapping bags 0 and 2
    // without shared slots turns binary 001 into 100, and 101 stays 101.
    uint16_t swapped = static_cast<uint16_t>(state & ~(sourceBit | destBit));
    if (state & sourceBit)
        swapped |= destBit;
    if (state & destBit)
        swapped |= sourceBit;
    m_owner->SetBagState(swapped);
    Send(InvReq61{61, sourceBag, destBag});
    return true;
}

bool CInventory::RequestEquipBag(CInvItem* bagItem, uint32_t bagIndex) {
    if (!bagItem)
        return false;
    ASSERTMSG(bagIndex < m_bagSlotCount, "destBagSlot < GetBagSlotCount()");
    const uint32_t shift = GetSharedSlotCount() ? 1 : 0;
    // The shift binds tighter than the OR, so this sets just the bag's own bit: bit 3 for bag 2
    // when shared slots exist.
    m_owner->SetBagState(static_cast<uint16_t>(m_owner->GetBagState() | 1u << (bagIndex + shift)));
    Send(InvReq65{65, bagItem->GetId(), bagIndex});
    return true;
}

bool CInventory::RequestUnequipBag(uint32_t bagIndex, uint32_t destType, uint32_t destSlot) {
    ASSERTMSG(bagIndex < m_bagSlotCount, "sourceBagSlot < GetBagSlotCount()");
    ASSERTMSG(destSlot < CHAR_INVENTORY_SLOTS_MAX, "destSlot < CHAR_INVENTORY_SLOTS_MAX");
    const uint32_t shift = GetSharedSlotCount() ? 1 : 0;
    // Clears the bit that RequestEquipBag sets, using the same shift, and leaves the other bags'
    // bits alone.
    m_owner->SetBagState(static_cast<uint16_t>(m_owner->GetBagState() & ~(1u << (bagIndex + shift))));
    Send(InvReq75{75, bagIndex, ToByte(destType), destSlot});
    return true;
}

bool CInventory::RequestItemAction73(CInvItem* item) {
    ASSERTMSG(ContainsItem(item), "ContainsItem(item)");
    Send(InvReq73{73, item->GetId()});
    return true;
}

bool CInventory::RequestItemAction74(CInvItem* item) {
    ASSERTMSG(ContainsItem(item), "ContainsItem(item)");
    Send(InvReq74{74, item->GetId()});
    return true;
}

void CInventory::RequestSimple71() { Send(InvReq71{71}); }

void CInventory::RequestSendValue(uint16_t value) { Send(InvReq72{72, value}); }

void CInventory::NotifyInventoryEvent(uint32_t value) { Notify(&IInventoryNotify::OnInventoryEvent, value); }

void CInventory::DepositCollectible(CInvItem* item) {
    ASSERTMSG(item, "item");
    m_owner->DepositCollectible(item);
}

void CInventory::PlayLootEffect() {
    static constexpr uint32_t LOOT_EFFECT[4] = {0x2cbe4f70, 0x4b3eb27a, 0x66530e8a, 0x0ced88e7};
    // The loot update runs even when the effect is disabled; only the effect depends on the
    // setting.
    m_owner->UpdateLoot();
    if (IsLootEffectEnabled())
        m_owner->PlayOwnEffect(LOOT_EFFECT);
}

// Method 0 orders by value, then rarity. Method 1 merges partial stacks and closes gaps in slot
// order. Nothing moves locally while this runs, so the stack merge has to track its own results in
// the quantity array.
bool CInventory::Sort(uint32_t sortMethod) {
    if (sortMethod > 1) {
        ASSERT_NO_VALID_CASE(sortMethod);
        return false;
    }
    const uint32_t limit = GetInventorySlotLimit();
    // Decides which slots take part in the sort and which may receive an item. Other slots keep
    // their place in the numbering but are passed over.
    auto inPlainBag = [this](uint32_t slot) {
        return IsInventorySlotValid(slot) && IsPlainBag(slot / CHAR_INVENTORY_BAG_MAX_SIZE);
    };
    // What each slot will hold once the stack moves are applied.
    uint32_t quantity[CHAR_INVENTORY_SLOTS_MAX] = {};
    // Empty slots stay at 0, and so does a slot drained by the merge, so 0 means there is nothing
    // left to move.
    for (uint32_t slot = 0; slot < limit; ++slot) {
        if (const CInvItem* item = GetInventorySlotItem(slot))
            quantity[slot] = item->GetQuantity();
    }
    if (sortMethod == 1) {
        for (uint32_t i = 0; i < limit; ++i) {
            CInvItem* target = GetInventorySlotItem(i);
            if (!target || !quantity[i] || !inPlainBag(i) || !target->GetStackable() ||
                quantity[i] >= ConstItem::MAX_STACK_QUANTITY)
                continue;
            // Starting at i + 1 makes stacks flow towards lower slots. If the maximum were 100,
            // stacks of 60, 70 and 30 would become 100, 30 and 30 after the first target, then
            // 100, 60 and 0 after the second.
            for (uint32_t j = i + 1; j < limit && quantity[i] < ConstItem::MAX_STACK_QUANTITY; ++j) {
                CInvItem* source = GetInventorySlotItem(j);
                // A source slot only has to be usable, not in a plain bag, so a stack outside the
                // plain bags can still fill one inside them.
                if (!source || !quantity[j] || source->GetDef() != target->GetDef() || !IsInventorySlotUsable(j))
                    continue;
                const uint32_t room = ConstItem::MAX_STACK_QUANTITY - quantity[i];
                const uint32_t amount = room < quantity[j] ? room : quantity[j];
                // The amount is at least 1, since both the room and the source quantity are above
                // 0. That matters because RequestMoveItem reads 0 as the whole stack.
                RequestMoveItem(source, amount, ConstItem::LOCATION_INVENTORY, i);
                quantity[i] += amount;
                quantity[j] -= amount;
            }
        }
    }
    struct Entry {
        uint32_t slot;  // CHAR_INVENTORY_INVALID_SLOT: not in a plain bag
        CInvItem* item;
    };
    Entry order[CHAR_INVENTORY_SLOTS_MAX];
    for (uint32_t slot = 0; slot < limit; ++slot) {
        const bool plain = inPlainBag(slot);
        // A stack emptied by the merge counts as an empty slot, although the local item object is
        // still there.
        CInvItem* item = plain && quantity[slot] ? GetInventorySlotItem(slot) : nullptr;
        order[slot] = {plain ? slot : CHAR_INVENTORY_INVALID_SLOT, item};
    }
    // Items come first, then empty plain slots, then slots outside the plain bags. The final loop
    // relies on this to stop at the first entry without an item.
    auto rank = [](const Entry& e) { return e.slot == CHAR_INVENTORY_INVALID_SLOT ? 2 : e.item ? 0 : 1; };
    std::sort(order, order + limit, [&](const Entry& a, const Entry& b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        if (rank(a) == 0 && sortMethod == 0) {
            const CInvItemDef* da = a.item->GetDef();
            const CInvItemDef* db = b.item->GetDef();
            if (da->value != db->value)
                return da->value > db->value;
            if (da->rarity != db->rarity)
                return da->rarity > db->rarity;
        }
        // Equal items keep their slot order, which std::sort does not guarantee by itself.
        // Excluded entries all share the invalid slot and compare as equal, as a strict ordering
        // requires.
        return a.slot < b.slot;
    });
    uint32_t target = 0;
    for (uint32_t n = 0; n < limit && order[n].item; ++n) {
        // Every sorted item came from a plain slot, so there are at least as many plain targets as
        // items and the search can't run past the limit.
        while (target < limit && !inPlainBag(target))
            ++target;
        ASSERTMSG(target < CHAR_INVENTORY_SLOTS_MAX, "targetSlot < CHAR_INVENTORY_SLOTS_MAX");
        RequestMoveItem(order[n].item, order[n].item->GetQuantity(), ConstItem::LOCATION_INVENTORY, target);
        ++target;
    }
    return true;
}

}  // namespace CharClient
