// The inventory's updates from the game server. Every value comes from the
// server: a check that fails is logged and the update changes nothing.

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvMsg.h"

namespace CharClient {

namespace {

// Passed to PostChatText along with a count and the id of the item's definition. AfterAcquired
// gives a count of 1, NotifyItemReceived the count it was handed.
constexpr uint32_t TEXT_ITEM_ACQUIRED = 47271;
constexpr uint32_t CHAT_CHANNEL_LOOT = 28;
// The same number as the item type below, but unrelated to it: this one indexes GetUiFlag, the
// other is compared with a definition's itemType. Changing one must not change the other.
constexpr uint32_t UI_FLAG_AUTO_DEPOSIT = 11;
constexpr uint32_t ITEM_TYPE_AUTO_DEPOSIT_EXCLUDED = 11;

// An item with no inventory in its location has not been placed yet. The slot is not wanted here,
// hence the nullptr. An item held by another inventory is no first placement either, so the Add
// methods refuse it.
bool IsFirstPlacement(const CInvItem* item) { return !item->GetLocationInventory(nullptr); }

}  // namespace

// Grows an area to the slot it must hold, within the area's own bound.
bool CInventory::ResizeSlots(TArray<CInvItem*>& slots, uint32_t count, const char* what) {
    // Looks just at the slots that would be cut off. With 30 slots and a count of 20, an item in
    // slot 25 refuses the whole resize before anything is touched. When the area grows, the loop
    // has nothing to visit.
    for (uint32_t i = count; i < slots.Count(); ++i)
        DATA_CHECK(!slots[i], false, "inventory: %s count %u would drop the item in slot %u", what, count, i);
    // Callers check count against the area's maximum beforehand, as no upper bound is tested here.
    slots.SetCount(count);
    return true;
}

// The follow-up to an item's arrival in the inventory or the overflow. A quiet value other than
// zero holds back both the chat line and the deposit. Callers run it after OnItemAdded, so
// listeners know the item's slot before DepositCollectible gets the item.
void CInventory::AfterAcquired(CInvItem* item, uint32_t quiet, bool deposit) {
    // Stackable items get no chat line here; NotifyItemReceived can post one with a real count.
    // Nothing is posted before the owner is finalized.
    if (!quiet && !item->GetStackable() && m_owner->IsFinalized())
        m_owner->PostChatText(CHAT_CHANNEL_LOOT, TEXT_ITEM_ACQUIRED, 1, item->GetDef()->id);
    // The caller decides through deposit whether the place qualifies: AddToInventory passes
    // whether the slot is usable, AddToOverflow passes true. The UI flag and the item's type must
    // allow it as well.
    if (deposit && !quiet && m_owner->GetUiFlag(UI_FLAG_AUTO_DEPOSIT) &&
        item->GetDef()->itemType != ITEM_TYPE_AUTO_DEPOSIT_EXCLUDED)
        DepositCollectible(item);
}

// Gives up the overflow area once its last item has gone. It does not close gaps: with slots 0 and
// 3 filled, removing the item in 0 leaves the other in slot 3, so its slot number stays valid.
void CInventory::CompactOverflow() {
    for (CInvItem* item : m_overflowSlots) {
        if (item)
            return;
    }
    // A count of zero is what AddToOverflow reads as an empty overflow, so clearing here is what
    // lets the next item announce OnOverflowChanged with true again.
    m_overflowSlots.Clear();
    Notify(&IInventoryNotify::OnOverflowChanged, false);
}

// Fills an empty equipment slot with an item that has not been placed yet. PlaceItem refuses to
// move a held item into equipment, so this is the path by which an item is equipped in this code.
// No chat line or deposit follows.
bool CInventory::AddToEquipment(CInvItem* item, uint32_t equipSlot) {
    DATA_CHECK(item, false, "inventory: %s", "item != NULL");
    DATA_CHECK(equipSlot < CHAR_EQUIP_SLOTS, false, "inventory: %s (%u)",
               "(unsigned)equipSlot < arrsize(m_equipmentSlots)", equipSlot);
    DATA_CHECK(!m_equipmentSlots[equipSlot], false, "inventory: %s", "m_equipmentSlots[equipSlot] == NULL");
    // An item the inventory already holds would sit in two slots.
    DATA_CHECK(IsFirstPlacement(item), false, "inventory: item %u is placed already", item->GetId());
    // The slot and the item's own location must name each other. ContainsItem checks and the
    // assertion in PlaceItem depend on it, so the two are written together before any listener is
    // told.
    m_equipmentSlots[equipSlot] = item;
    Place(item, ConstItem::LOCATION_EQUIPMENT, equipSlot);
    // CHAR_WEAPON_SETS stands for a slot that belongs to no weapon set; such a slot affects no
    // partner and skips this block.
    if (ConstCharInventoryGetWeaponSetFromSlot(equipSlot) != CHAR_WEAPON_SETS) {
        // Each pair works in both directions: equipping slot 31 reports slot 29 as affected, and
        // equipping 29 reports 31.
        constexpr uint32_t PAIRS[][2] = {{29, 31}, {30, 32}, {50, 52}, {51, 53}};
        for (const auto& pair : PAIRS) {
            if (pair[0] == equipSlot || pair[1] == equipSlot)
                Notify(&IInventoryNotify::OnEquipmentSlotAffected, pair[0] == equipSlot ? pair[1] : pair[0]);
        }
        // The other hand is reported when either item is two-handed, the new one or the one
        // already there. CHAR_EQUIP_SLOTS means that the slot has no other hand, and it must be
        // ruled out before it is used as an index.
        const uint32_t otherHand = CharEquipSlotOtherHand(equipSlot);
        if (otherHand != CHAR_EQUIP_SLOTS &&
            (item->IsTwoHanded() || (m_equipmentSlots[otherHand] && m_equipmentSlots[otherHand]->IsTwoHanded())))
            Notify(&IInventoryNotify::OnEquipmentSlotAffected, otherHand);
    }
    // Crests are counted before OnItemEquipped goes out, so its listeners run after the change.
    // The matching -1 is in RemoveFromEquipment and in PlaceItem when an item moves out.
    AddCrests(item, equipSlot, +1);
    Notify(&IInventoryNotify::OnItemEquipped, equipSlot);
    return true;
}

// Puts a new item in a free inventory slot. An item for slot 25 in an area of 20 slots grows it to
// 26; a later SetInventorySlotCount of 40 grows it further, while one of 20 is refused because
// slot 25 is filled.
bool CInventory::AddToInventory(CInvItem* item, uint32_t slot, uint32_t quiet) {
    DATA_CHECK(item, false, "inventory: %s", "item != NULL");
    DATA_CHECK(slot < CHAR_INVENTORY_SLOTS_MAX, false, "inventory: %s (%u)", "slotIndex < CHAR_INVENTORY_SLOTS_MAX",
               slot);
    DATA_CHECK(IsFirstPlacement(item), false, "inventory: item %u is placed already", item->GetId());
    // The slot count may come after the items: the area grows within its bound.
    if (slot >= m_inventorySlots.Count())
        m_inventorySlots.SetCount(slot + 1);
    // A slot just added by the growth above must read as null to pass this.
    DATA_CHECK(!m_inventorySlots[slot], false, "inventory: %s (%u)", "m_inventorySlots[slotIndex] == NULL", slot);
    m_inventorySlots[slot] = item;
    Place(item, ConstItem::LOCATION_INVENTORY, slot);
    Notify(&IInventoryNotify::OnItemAdded, item, ConstItem::LOCATION_INVENTORY, slot, quiet);
    AfterAcquired(item, quiet, IsInventorySlotUsable(slot));
    return true;
}

// Unlike AddToInventory, this does not grow the area: the account slot count has to arrive before
// the items. It also leaves out the chat line and the deposit.
bool CInventory::AddToAccount(CInvItem* item, uint32_t slot, uint32_t quiet) {
    DATA_CHECK(item, false, "inventory: %s", "item != NULL");
    DATA_CHECK(slot < m_accountSlots.Count(), false, "inventory: %s (%u)", "slotIndex < m_accountSlots.Count()", slot);
    DATA_CHECK(!m_accountSlots[slot], false, "inventory: %s", "m_accountSlots[slotIndex] == NULL");
    DATA_CHECK(IsFirstPlacement(item), false, "inventory: item %u is placed already", item->GetId());
    m_accountSlots[slot] = item;
    Place(item, ConstItem::LOCATION_INVENTORY_ACCOUNT, slot);
    Notify(&IInventoryNotify::OnItemAdded, item, ConstItem::LOCATION_INVENTORY_ACCOUNT, slot, quiet);
    return true;
}

// Overflow has no slot count from the server; it grows to the highest slot used, at most 256 slots
// as slot may not exceed 255.
bool CInventory::AddToOverflow(CInvItem* item, uint32_t slot, uint32_t quiet) {
    DATA_CHECK(item, false, "inventory: %s", "item != NULL");
    DATA_CHECK(IsFirstPlacement(item), false, "inventory: item %u is placed already", item->GetId());
    // Overflow slots are a byte on the wire.
    DATA_CHECK(slot <= UINT8_MAX, false, "inventory: overflow slot %u", slot);
    // A slot past the end counts as free, and the first half of the test keeps it from being read.
    DATA_CHECK(slot >= m_overflowSlots.Count() || !m_overflowSlots[slot], false, "inventory: %s",
               "!m_overflowSlots[slotIndex]");
    // Taken before the growth, after which the count is no longer zero. OnOverflowChanged goes out
    // for the first item, not for those that join it.
    const bool wasEmpty = m_overflowSlots.Count() == 0;
    if (slot >= m_overflowSlots.Count())
        m_overflowSlots.SetCount(slot + 1);
    m_overflowSlots[slot] = item;
    Place(item, ConstItem::LOCATION_INVENTORY_OVERFLOW, slot);
    Notify(&IInventoryNotify::OnItemAdded, item, ConstItem::LOCATION_INVENTORY_OVERFLOW, slot, quiet);
    if (wasEmpty)
        Notify(&IInventoryNotify::OnOverflowChanged, true);
    AfterAcquired(item, quiet, true);
    return true;
}

// The slot comes from the item's definition and not from the message, so PlaceItem's destSlot has
// no say for a quickslot item. Two items whose definitions name the same slot cannot both be
// placed: the second is refused.
bool CInventory::AddToQuickslot(CInvItem* item, uint32_t quiet) {
    DATA_CHECK(item, false, "inventory: %s", "item != NULL");
    DATA_CHECK(item->GetStackable(), false, "inventory: %s", "item->GetStackable()");
    DATA_CHECK(IsFirstPlacement(item), false, "inventory: item %u is placed already", item->GetId());
    const uint32_t slot = item->GetDef()->quickslot;
    DATA_CHECK(slot != CHAR_INVENTORY_INVALID_SLOT && slot < m_quickslotSlots.Count(), false, "inventory: %s (%u)",
               "CHAR_INVENTORY_INVALID_SLOT != slotIndex", slot);
    DATA_CHECK(!m_quickslotSlots[slot], false, "inventory: %s", "!m_quickslotSlots[slotIndex]");
    m_quickslotSlots[slot] = item;
    Place(item, ConstItem::LOCATION_INVENTORY_QUICKSLOT, slot);
    Notify(&IInventoryNotify::OnItemAdded, item, ConstItem::LOCATION_INVENTORY_QUICKSLOT, slot, quiet);
    return true;
}

// Needs the shared slot count first, as the area is not grown here. The deposit follows the same
// conditions as in AfterAcquired, but no chat line is posted.
bool CInventory::AddToShared(CInvItem* item, uint32_t slot, uint32_t quiet) {
    DATA_CHECK(item, false, "inventory: %s", "item != NULL");
    DATA_CHECK(slot < m_sharedSlots.Count(), false, "inventory: %s (%u)", "slotIndex < m_sharedSlots.Count()", slot);
    DATA_CHECK(!m_sharedSlots[slot], false, "inventory: %s", "m_sharedSlots[slotIndex] == NULL");
    DATA_CHECK(IsFirstPlacement(item), false, "inventory: item %u is placed already", item->GetId());
    m_sharedSlots[slot] = item;
    Place(item, ConstItem::LOCATION_INVENTORY_SHARED, slot);
    Notify(&IInventoryNotify::OnItemAdded, item, ConstItem::LOCATION_INVENTORY_SHARED, slot, quiet);
    if (!quiet && m_owner->GetUiFlag(UI_FLAG_AUTO_DEPOSIT) &&
        item->GetDef()->itemType != ITEM_TYPE_AUTO_DEPOSIT_EXCLUDED)
        DepositCollectible(item);
    return true;
}

// Serves two cases. An item without an inventory goes to the Add method or SetBag for its
// destination. An item already held here is moved, or swapped with whatever occupies the
// destination. Equipment and bag slots cannot be the destination of such a move, and a bag cannot
// leave its bag slot this way; UnequipBag and EquipBag handle that.
bool CInventory::PlaceItem(CInvItem* item, uint32_t destType, uint32_t destSlot) {
    DATA_CHECK(item, false, "inventory: %s", "sourceItem");
    if (IsFirstPlacement(item)) {
        // For an item not yet placed, the location type it carries serves as the quiet value:
        // anything but zero arrives without chat line or deposit. It is read here because placing
        // the item overwrites it.
        const uint32_t quiet = item->GetLocationType();
        switch (destType) {
        case ConstItem::LOCATION_EQUIPMENT: return AddToEquipment(item, destSlot);
        case ConstItem::LOCATION_INVENTORY: return AddToInventory(item, destSlot, quiet);
        case ConstItem::LOCATION_INVENTORY_ACCOUNT: return AddToAccount(item, destSlot, quiet);
        case ConstItem::LOCATION_INVENTORY_BAG_SLOT: return SetBag(destSlot, item);
        case ConstItem::LOCATION_INVENTORY_OVERFLOW: return AddToOverflow(item, destSlot, quiet);
        case ConstItem::LOCATION_INVENTORY_QUICKSLOT: return AddToQuickslot(item, quiet);
        case ConstItem::LOCATION_INVENTORY_SHARED: return AddToShared(item, destSlot, quiet);
        default:
            return DataCheckFailed(__FILE__, __LINE__, "inventory: No valid case for switch variable '%s' of value %u",
                                   "destinationLocationType", destType);
        }
    }
    const uint32_t sourceType = item->GetLocationType();
    // Having an inventory is not enough, since it may be another one. The slot taken from the item
    // below is meaningful just for an item that sits in this inventory.
    DATA_CHECK(ContainsItem(item), false, "inventory: item %u is held elsewhere", item->GetId());
    DATA_CHECK(destType != ConstItem::LOCATION_EQUIPMENT, false, "inventory: %s",
               "destinationLocationType != ConstItem::LOCATION_EQUIPMENT");
    DATA_CHECK(destType != ConstItem::LOCATION_INVENTORY_BAG_SLOT, false, "inventory: %s",
               "destinationLocationType != ConstItem::LOCATION_INVENTORY_BAG_SLOT");
    DATA_CHECK(sourceType != ConstItem::LOCATION_INVENTORY_BAG_SLOT, false, "inventory: %s",
               "sourceLocationType != ConstItem::LOCATION_INVENTORY_BAG_SLOT");
    uint32_t sourceSlot = 0;
    item->GetLocationInventory(&sourceSlot);
    // Must come before the SlotRef calls: the destination has to exist to be found, and no area
    // may be resized while dest and source point into it.
    if (destType == ConstItem::LOCATION_INVENTORY && destSlot < CHAR_INVENTORY_SLOTS_MAX &&
        destSlot >= m_inventorySlots.Count())
        m_inventorySlots.SetCount(destSlot + 1);
    CInvItem** dest = SlotRef(destType, destSlot);
    DATA_CHECK(dest, false, "inventory: destination %u slot %u out of range", destType, destSlot);
    CInvItem** source = SlotRef(sourceType, sourceSlot);
    ASSERT(source && *source == item);
    // An item sent to the slot it is already in must not count as its own swap partner. Source and
    // destination are then the same slot, which is set to null and then to the item, so the order
    // of those two writes matters.
    CInvItem* destItem = *dest == item ? nullptr : *dest;
    // An item that leaves an equipment slot takes its crests along; one
    // that comes into it brings its own.
    if (sourceType == ConstItem::LOCATION_EQUIPMENT) {
        // For example, swapping the item in equipment slot 5 with one in inventory slot 12 takes
        // the first item's crests off slot 5 and adds those of the second. sourceSlot is right for
        // both, as the second item ends up there.
        AddCrests(item, sourceSlot, -1);
        if (destItem)
            AddCrests(destItem, sourceSlot, +1);
    }
    *source = destItem;
    *dest = item;
    item->SetLocation(destType, this, destSlot);
    // With a partner, both items get their new location before the one swap notice goes out.
    // Without one, the source slot is now empty and a move is reported.
    if (destItem) {
        destItem->SetLocation(sourceType, this, sourceSlot);
        Notify(&IInventoryNotify::OnItemsSwapped, sourceType, sourceSlot, destType, destSlot);
    } else {
        Notify(&IInventoryNotify::OnItemMoved, sourceType, sourceSlot, destType, destSlot);
    }
    // Runs last, since it may clear the area that source points into. A swap leaves the partner in
    // the overflow, so nothing is cleared then.
    if (sourceType == ConstItem::LOCATION_INVENTORY_OVERFLOW && destType != ConstItem::LOCATION_INVENTORY_OVERFLOW)
        CompactOverflow();
    return true;
}

// Turns the target item into a location and lets PlaceItem do the exchange. For a source already
// held here, a target in equipment or in a bag slot is refused there.
bool CInventory::SwapItems(CInvItem* sourceItem, CInvItem* destItem) {
    DATA_CHECK(sourceItem, false, "inventory: %s", "sourceItem");
    DATA_CHECK(destItem, false, "inventory: %s", "destItem");
    DATA_CHECK(ContainsItem(destItem), false, "inventory: swap target %u is not here", destItem->GetId());
    uint32_t destSlot = 0;
    destItem->GetLocationInventory(&destSlot);
    return PlaceItem(sourceItem, destItem->GetLocationType(), destSlot);
}

// Takes an item out of one of the five plain areas and hands it back to m_items. Equipment has
// RemoveFromEquipment and bag slots have RemoveBag, so those location types are refused.
bool CInventory::RemoveItem(CInvItem* item) {
    DATA_CHECK(item, false, "inventory: %s", "item != NULL");
    const uint32_t type = item->GetLocationType();
    DATA_CHECK(type == ConstItem::LOCATION_INVENTORY || type == ConstItem::LOCATION_INVENTORY_ACCOUNT ||
                   type == ConstItem::LOCATION_INVENTORY_OVERFLOW || type == ConstItem::LOCATION_INVENTORY_QUICKSLOT ||
                   type == ConstItem::LOCATION_INVENTORY_SHARED,
               false, "inventory: remove from location %u", type);
    DATA_CHECK(ContainsItem(item), false, "inventory: %s", "*itemSlot == item");
    // Type and slot are saved because ClearLocation is called before the notice that reports them.
    uint32_t slot = 0;
    item->GetLocationInventory(&slot);
    item->SetNotify(nullptr);
    *SlotRef(type, slot) = nullptr;
    item->ClearLocation();
    Notify(&IInventoryNotify::OnItemRemoved, item, type, slot);
    // Released after the notice, so that listeners receive an item that has not yet been handed
    // back. Nothing may use the item past this point; the overflow step below relies on the saved
    // type.
    m_items->ReleaseItem(item);
    if (type == ConstItem::LOCATION_INVENTORY_OVERFLOW)
        CompactOverflow();
    return true;
}

bool CInventory::RemoveFromEquipment(CInvItem* item) {
    DATA_CHECK(item, false, "inventory: %s", "item != NULL");
    // Searches for the slot instead of trusting the item's location; CHAR_EQUIP_SLOTS means it was
    // not found. The number is kept for the crests and the notice, both of which come after the
    // slot is emptied.
    const uint32_t equipSlot = GetEquipSlotOf(item);
    DATA_CHECK(equipSlot != CHAR_EQUIP_SLOTS, false, "inventory: %s", "equipSlot != CHAR_EQUIP_SLOTS");
    item->SetNotify(nullptr);
    m_equipmentSlots[equipSlot] = nullptr;
    item->ClearLocation();
    AddCrests(item, equipSlot, -1);
    Notify(&IInventoryNotify::OnItemUnequipped, item, equipSlot);
    m_items->ReleaseItem(item);
    return true;
}

// Sets what a bag slot holds: a new bag, a bag lying in this inventory, or null to empty the slot.
// A bag that was there is released, in contrast to EquipBag, which puts it in the place the new
// bag came from.
bool CInventory::SetBag(uint32_t bagIndex, CInvItem* bagItem) {
    DATA_CHECK(bagIndex < m_bagSlotCount, false, "inventory: bag slot %u of %u", bagIndex, m_bagSlotCount);
    // A repeated update succeeds without a notice. Without this, a bag already in its bag slot
    // would fail the location check below.
    if (bagItem && bagItem == m_bags[bagIndex])
        return true;
    // LOCATION_NONE remains for a new bag or a null one and marks that no slot has to be emptied
    // further down.
    uint32_t fromType = ConstItem::LOCATION_NONE, fromSlot = 0;
    if (bagItem && !IsFirstPlacement(bagItem)) {
        fromType = bagItem->GetLocationType();
        // Only a bag that lies in a slot of this inventory may go into a bag slot.
        DATA_CHECK(ContainsItem(bagItem) && (fromType == ConstItem::LOCATION_INVENTORY ||
                                             fromType == ConstItem::LOCATION_INVENTORY_OVERFLOW ||
                                             fromType == ConstItem::LOCATION_INVENTORY_SHARED),
                   false, "inventory: bag %u cannot come from location %u", bagItem->GetId(), fromType);
        bagItem->GetLocationInventory(&fromSlot);
    }
    // Measured before any slot changes, because listeners are given the capacity as it was.
    const uint32_t oldCapacity = GetInventoryCapacity();
    if (fromType != ConstItem::LOCATION_NONE) {
        *SlotRef(fromType, fromSlot) = nullptr;
        // Listeners hear that the bag has left its old slot although it is not released;
        // OnBagChanged then reports where it went.
        Notify(&IInventoryNotify::OnItemRemoved, bagItem, fromType, fromSlot);
        if (fromType == ConstItem::LOCATION_INVENTORY_OVERFLOW)
            CompactOverflow();
    }
    // The bag that was there leaves the client: left in place it would be
    // nobody's and never handed back.
    if (CInvItem* old = m_bags[bagIndex]) {
        // Emptied before the release, so the slot does not name a bag that has been handed back.
        m_bags[bagIndex] = nullptr;
        Release(old);
    }
    m_bags[bagIndex] = bagItem;
    if (bagItem)
        Place(bagItem, ConstItem::LOCATION_INVENTORY_BAG_SLOT, bagIndex);
    // Sent once the slot and the bag's location agree. The capacity notice follows even if the new
    // bag holds as much as the old one.
    Notify(&IInventoryNotify::OnBagChanged, bagItem, bagIndex);
    Notify(&IInventoryNotify::OnInventoryCapacityChanged, oldCapacity);
    return true;
}

bool CInventory::RemoveBag(CInvItem* bagItem) {
    DATA_CHECK(bagItem, false, "inventory: %s", "bagItem");
    uint32_t bagIndex = CHAR_INVENTORY_INVALID_SLOT;
    // Searches every bag slot and not just the first m_bagSlotCount, so a bag is still found after
    // that count has gone down.
    for (uint32_t i = 0; i < CHAR_INVENTORY_BAGS_MAX; ++i) {
        if (m_bags[i] == bagItem)
            bagIndex = i;
    }
    DATA_CHECK(bagIndex != CHAR_INVENTORY_INVALID_SLOT, false, "inventory: %s",
               "bagIndex != CHAR_INVENTORY_INVALID_SLOT");
    m_bags[bagIndex] = nullptr;
    Release(bagItem);
    return true;
}

// Exchanges a bag in the inventory with the one in a filled bag slot. An empty bag slot is refused
// here. Neither bag is released.
bool CInventory::EquipBag(uint32_t bagIndex, CInvItem* bagItem) {
    DATA_CHECK(bagItem, false, "inventory: %s", "bagItem");
    DATA_CHECK(bagItem->GetDef()->itemType == ItemType::BAG, false, "inventory: %s",
               "bagItem->GetDef()->GetItemType() == Content::ITEM_TYPE_BAG");
    DATA_CHECK(bagIndex < m_bagSlotCount, false, "inventory: %s", "bagSlot < GetBagSlotCount()");
    DATA_CHECK(m_bags[bagIndex], false, "inventory: %s", "m_bags[bagSlot] != NULL");
    const uint32_t type = bagItem->GetLocationType();
    DATA_CHECK(ContainsItem(bagItem) && (type == ConstItem::LOCATION_INVENTORY ||
                                         type == ConstItem::LOCATION_INVENTORY_OVERFLOW ||
                                         type == ConstItem::LOCATION_INVENTORY_SHARED),
               false, "inventory: new bag %u is not in the inventory", bagItem->GetId());
    uint32_t slot = 0;
    bagItem->GetLocationInventory(&slot);
    // The old bag takes exactly the slot the new one leaves. That slot is never left empty, so the
    // overflow needs no CompactOverflow even when the bag came from there.
    CInvItem* old = m_bags[bagIndex];
    *SlotRef(type, slot) = old;
    old->SetLocation(type, this, slot);
    m_bags[bagIndex] = bagItem;
    bagItem->SetLocation(ConstItem::LOCATION_INVENTORY_BAG_SLOT, this, bagIndex);
    Notify(&IInventoryNotify::OnBagChanged, bagItem, bagIndex);
    Notify(&IInventoryNotify::OnItemAdded, old, type, slot, type);
    return true;
}

// Moves a bag from its slot to a free slot of the inventory or the shared area; other
// destinations, the overflow included, are refused. The destination is checked before the bag
// moves, so a refusal leaves it in its slot.
bool CInventory::UnequipBag(uint32_t bagIndex, uint32_t destType, uint32_t destSlot) {
    DATA_CHECK(bagIndex < m_bagSlotCount, false, "inventory: %s", "sourceBagSlot < GetBagSlotCount()");
    DATA_CHECK(m_bags[bagIndex], false, "inventory: %s", "m_bags[sourceBagSlot] != NULL");
    const uint32_t oldCapacity = GetInventoryCapacity();
    if (destType == ConstItem::LOCATION_INVENTORY) {
        DATA_CHECK(destSlot < CHAR_INVENTORY_SLOTS_MAX, false, "inventory: %s", "destSlot < CHAR_INVENTORY_SLOTS_MAX");
        // Same growth as in AddToInventory: the destination may lie beyond the slots known so far.
        // The shared area gets no such growth.
        if (destSlot >= m_inventorySlots.Count())
            m_inventorySlots.SetCount(destSlot + 1);
        DATA_CHECK(!m_inventorySlots[destSlot], false, "inventory: %s", "m_inventorySlots[destSlot] == NULL");
    } else if (destType == ConstItem::LOCATION_INVENTORY_SHARED) {
        DATA_CHECK(destSlot < m_sharedSlots.Count(), false, "inventory: %s", "destSlot < m_sharedSlots.Count()");
        DATA_CHECK(!m_sharedSlots[destSlot], false, "inventory: %s", "m_sharedSlots[destSlot] == NULL");
    } else {
        return DataCheckFailed(__FILE__, __LINE__, "inventory: No valid case for switch variable '%s' of value %u",
                               "destLocation", destType);
    }
    CInvItem* bag = m_bags[bagIndex];
    *SlotRef(destType, destSlot) = bag;
    bag->SetLocation(destType, this, destSlot);
    m_bags[bagIndex] = nullptr;
    Notify(&IInventoryNotify::OnBagChanged, static_cast<CInvItem*>(nullptr), bagIndex);
    Notify(&IInventoryNotify::OnItemAdded, bag, destType, destSlot, ConstItem::LOCATION_INVENTORY_BAG_SLOT);
    Notify(&IInventoryNotify::OnInventoryCapacityChanged, oldCapacity);
    return true;
}

bool CInventory::SetBagSlotCount(uint32_t count) {
    // Checked before it is stored: the count indexes the ten bag slots.
    DATA_CHECK(count <= CHAR_INVENTORY_BAGS_MAX, false, "inventory: bag slot count %u", count);
    const uint32_t old = m_bagSlotCount;
    m_bagSlotCount = count;
    // Done before the notice, so that listeners find slot types that match the new count. Its own
    // bound check cannot fail here, the count having just passed the same one.
    UpdateBagSlotTypes(count);
    Notify(&IInventoryNotify::OnBagSlotCountChanged, old, count);
    return true;
}

// The count may grow or shrink the area, but ResizeSlots refuses to cut off a slot that holds an
// item, and then no notice is sent.
bool CInventory::SetInventorySlotCount(uint32_t count) {
    DATA_CHECK(count <= CHAR_INVENTORY_SLOTS_MAX, false, "inventory: inventory slot count %u", count);
    const uint32_t old = m_inventorySlots.Count();
    if (!ResizeSlots(m_inventorySlots, count, "inventory slot"))
        return false;
    Notify(&IInventoryNotify::OnInventoryCapacityChanged, old);
    return true;
}

bool CInventory::SetAccountSlotCount(uint32_t count) {
    DATA_CHECK(count <= CHAR_INVENTORY_ACCOUNT_SLOTS_MAX, false, "inventory: account slot count %u", count);
    // This area grows but does not shrink: a lower count leaves the slots and their items in
    // place, where ResizeSlots would refuse the update if an item were in the way.
    if (count > m_accountSlots.Count())
        m_accountSlots.SetCount(count);
    Notify(&IInventoryNotify::OnAccountSlotCountChanged, count);
    return true;
}

bool CInventory::SetSharedSlotCount(uint32_t count, bool updateBagState) {
    DATA_CHECK(count <= CHAR_INVENTORY_SHARED_SLOTS_MAX, false, "inventory: shared slot count %u", count);
    const uint32_t old = m_sharedSlots.Count();
    if (!ResizeSlots(m_sharedSlots, count, "shared slot"))
        return false;
    // The bag state gains a lowest bit when the shared area first gets slots and loses it when the
    // area goes away. A state of 6 becomes 13 (6 << 1 | 1), and 13 >> 1 is 6 again. A change from
    // one nonzero count to another leaves it alone. The cast to 16 bits drops a bit shifted past
    // the top.
    if (old == 0 && count != 0 && updateBagState)
        m_owner->SetBagState(static_cast<uint16_t>(m_owner->GetBagState() << 1 | 1));
    else if (old != 0 && count == 0)
        m_owner->SetBagState(static_cast<uint16_t>(m_owner->GetBagState() >> 1));
    Notify(&IInventoryNotify::OnSharedSlotCountChanged, old);
    return true;
}

bool CInventory::SetAccountSlotCountFromAccount() {
    DATA_CHECK(m_owner->IsPlayer(), false, "inventory: %s", "player");
    uint32_t tabs = m_owner->GetStorageTabCount();
    // Too many tabs are cut to the maximum instead of being refused.
    if (tabs > CHAR_INVENTORY_STORAGE_TABS_MAX)
        tabs = CHAR_INVENTORY_STORAGE_TABS_MAX;
    // No tabs give 40 slots, two tabs give 2 * 30 + 40 = 100.
    return SetAccountSlotCount(tabs * 30 + 40);
}

bool CInventory::SetSharedSlotCountFromAccount() {
    DATA_CHECK(m_owner->IsPlayer(), false, "inventory: %s", "player");
    // Passes true so that the area's first slots also shift the owner's bag state.
    return SetSharedSlotCount(m_owner->GetAccountSharedSlotCount(), true);
}

bool CInventory::SetGatheringSlot(uint32_t slot) {
    // GATHERING_TYPES is the answer for a slot that belongs to no gathering type, so other
    // equipment slots are refused. A repeated slot returns below without a notice.
    DATA_CHECK(ConstCharEquipSlotToGatherType(slot) != GATHERING_TYPES, false, "inventory: %s (%u)",
               "ConstCharEquipSlotToGatherType(gatherSlot) != Content::GATHERING_TYPES", slot);
    if (slot == m_gatheringSlot)
        return true;
    const uint32_t old = m_gatheringSlot;
    m_gatheringSlot = slot;
    Notify(&IInventoryNotify::OnGatheringSlotChanged, old);
    return true;
}

bool CInventory::SetActiveOutfit(uint32_t outfit) {
    DATA_CHECK(outfit < CHAR_OUTFITS, false, "inventory: outfit %u", outfit);
    // Listeners get the former outfit and can read the new one from the inventory. The notice goes
    // out even when the outfit stays the same.
    const uint32_t old = m_activeOutfit;
    m_activeOutfit = outfit;
    Notify(&IInventoryNotify::OnActiveOutfitChanged, old);
    return true;
}

bool CInventory::SetActiveWeaponSet(uint32_t weaponSet) {
    // The active set is one of the six sets with hands (0 to 5).
    DATA_CHECK(weaponSet < CHAR_WEAPON_SET_TOY, false, "inventory: active weapon set %u", weaponSet);
    // Both hands are looked up before m_activeWeaponSet changes, since the getters answer for the
    // set active at the time. An empty hand is reported as CHAR_EQUIP_SLOTS, not as the slot's
    // number.
    const uint32_t oldMain = GetActiveMainHandItem() ? GetActiveMainHandSlot() : CHAR_EQUIP_SLOTS;
    const uint32_t oldOff = GetActiveOffHandItem() ? GetActiveOffHandSlot() : CHAR_EQUIP_SLOTS;
    m_activeWeaponSet = weaponSet;
    Notify(&IInventoryNotify::OnActiveWeaponSetChanged, oldMain, oldOff);
    return true;
}

bool CInventory::SetSelectedWeaponSet(uint32_t charLocale, uint32_t weaponSet) {
    // Sets that can be selected: 0 and 1 under water, 4 and 5 on land.
    DATA_CHECK(weaponSet == 0 || weaponSet == 1 || weaponSet == 4 || weaponSet == 5, false,
               "inventory: selected weapon set %u", weaponSet);
    // As in SetActiveWeaponSet, the old hands must be read before the set is stored.
    // CHAR_LOCALE_AQUATIC has its own stored set; every other locale value goes to the land set.
    const uint32_t oldMain =
        GetSelectedMainHandItem(charLocale) ? GetSelectedMainHandSlot(charLocale) : CHAR_EQUIP_SLOTS;
    const uint32_t oldOff = GetSelectedOffHandItem(charLocale) ? GetSelectedOffHandSlot(charLocale) : CHAR_EQUIP_SLOTS;
    (charLocale == CHAR_LOCALE_AQUATIC ? m_selectedAquaticSet : m_selectedLandSet) = weaponSet;
    Notify(&IInventoryNotify::OnSelectedWeaponSetChanged, oldMain, oldOff);
    return true;
}

// Replaces the whole set of bits and reports each one that differs. The new words are stored
// before the first notice, so a listener that asks sees the final state. words must hold at least
// count entries.
bool CInventory::SetUnlockBits(const uint32_t* words, uint32_t count) {
    DATA_CHECK(count <= CHAR_INVENTORY_UNLOCK_WORDS_MAX, false, "inventory: %u unlock words", count);
    TArray<uint32_t> old(std::move(m_unlockBits));
    m_unlockBits = TArray<uint32_t>(64);
    for (uint32_t i = 0; i < count; ++i)
        m_unlockBits.Add(words[i]);
    // Runs over the longer of the two lists, with missing words read as 0. A shorter update
    // therefore reports the set bits in the dropped words as cleared.
    const uint32_t wordsBoth = old.Count() > count ? old.Count() : count;
    for (uint32_t word = 0; word < wordsBoth; ++word) {
        const uint32_t before = word < old.Count() ? old[word] : 0;
        const uint32_t now = word < count ? words[word] : 0;
        // The XOR leaves the bits that differ, and changed &= changed - 1 removes the lowest after
        // each notice. Before 5 (0101) and now 6 (0110) give 3 (0011): bit 0 is reported as
        // cleared, bit 1 as set. In word 2, bit 1 has the number 2 * 32 + 1 = 65. __builtin_ctz is
        // undefined for 0, which the loop condition keeps out.
        for (uint32_t changed = before ^ now; changed; changed &= changed - 1) {
            const uint32_t bit = static_cast<uint32_t>(__builtin_ctz(changed));
            Notify(&IInventoryNotify::OnUnlockBitChanged, word * 32 + bit, (now >> bit & 1) != 0);
        }
    }
    return true;
}

void CInventory::ToggleInventoryTimer() {
    // A toggle, not a set: applying the same update twice brings back the former state. The owner
    // is told the state after the change.
    m_flags ^= FLAG_TIMER_RUNNING;
    m_owner->OnInventoryTimer(IsInventoryTimerRunning(), m_timerPeriod);
}

void CInventory::SetServerValueC(uint32_t value) {
    m_serverValueC = value;
    Notify(&IInventoryNotify::OnServerValueCChanged, value);
}

void CInventory::SetSpendFromStorageEnabled(bool enabled) {
    // Changes just this flag's bit; m_flags also holds the timer's state, which must survive.
    m_flags = enabled ? m_flags | FLAG_SPEND_FROM_STORAGE : m_flags & ~FLAG_SPEND_FROM_STORAGE;
    Notify(&IInventoryNotify::OnSpendFromStorageChanged, enabled);
}

// Rewrites the type of every bag slot, those beyond the count included, so no type from an earlier
// count is left behind.
bool CInventory::UpdateBagSlotTypes(uint32_t bagSlotCount) {
    DATA_CHECK(bagSlotCount <= CHAR_INVENTORY_BAGS_MAX, false, "inventory: %s",
               "bagSlotCount <= CHAR_INVENTORY_BAGS_MAX");
    if (m_owner->IsPlayer()) {
        uint8_t states[CHAR_INVENTORY_BAGS_MAX];
        // For a player the state depends on the unlocked VIP slots as well as the count. The array
        // is not initialized and is copied in full, so the call has to fill all its entries.
        CharCommon::ComputeBagSlotStates(bagSlotCount, m_owner->GetUnlockedVipBagSlots(), states);
        for (uint32_t i = 0; i < CHAR_INVENTORY_BAGS_MAX; ++i)
            m_bagSlotTypes[i] = states[i];
    } else {
        // For other owners the count alone decides: with 4 of the ten slots, 0 to 3 are open and 4
        // to 9 closed.
        for (uint32_t i = 0; i < CHAR_INVENTORY_BAGS_MAX; ++i)
            m_bagSlotTypes[i] = i < bagSlotCount ? CHAR_INVENTORY_BAG_SLOT_OPEN : CHAR_INVENTORY_BAG_SLOT_CLOSED;
    }
    return true;
}

void CInventory::SetSalvageAllSelection(const CInvItem* toolItem, uint32_t mode) {
    // The tool is kept as an id and not as a pointer, so the selection does not depend on how long
    // the item lives. An id of 0 stands for no tool.
    const uint32_t toolId = toolItem ? toolItem->GetId() : 0;
    if (toolId == m_salvageAllTool && mode == m_salvageAllMode)
        return;
    m_salvageAllTool = toolId;
    m_salvageAllMode = mode;
    Notify(&IInventoryNotify::OnSalvageAllSelectionChanged);
}

void CInventory::NotifyItemSignal(CInvItem* item) { Notify(&IInventoryNotify::OnItemSignalled, item); }

// Reports a gain without placing anything. Before the owner is finalized both the chat line and
// the notice are left out. A null item is ignored without a log entry.
void CInventory::NotifyItemReceived(CInvItem* item, uint32_t count) {
    if (!item || !m_owner->IsFinalized())
        return;
    m_owner->PostChatText(CHAT_CHANNEL_LOOT, TEXT_ITEM_ACQUIRED, count, item->GetDef()->id);
    Notify(&IInventoryNotify::OnItemReceived, item, count);
}

void CInventory::NotifyContainerItem(CInvItem* item) {
    // An item of another type, or none, is passed over in silence and is not treated as a failed
    // check.
    if (item && item->GetDef()->itemType == ItemType::CONTAINER)
        Notify(&IInventoryNotify::OnContainerItemNotice, item);
}

void CInventory::NotifyItemDefReceived(const CInvItemDef* itemDef) {
    Notify(&IInventoryNotify::OnItemDefReceived, itemDef);
}

// Sends the same entries and numbers through two notices, so a listener that handles both sees
// each list twice. The entries are handed on as a bare pointer with a count and are not stored
// here.
void CInventory::NotifyItemList(const InvItemListEntry* entries, uint32_t count, uint32_t kind, uint32_t value) {
    Notify(&IInventoryNotify::OnItemListReceived, entries, count, kind, value);
    // The list answers a container's opening: its kind counts the guaranteed
    // items, its value the coins.
    Notify(&IInventoryNotify::OnContainerResults, entries, count, kind, value);
}

void CInventory::SendInventoryAck() {
    // The request goes out before listeners hear of it, so whatever they send in response follows
    // the acknowledgement.
    Send(InvReq104{104});
    Notify(&IInventoryNotify::OnInventoryAcknowledged);
}

}  // namespace CharClient
