// The inventory's placement and capacity checks: which slot is usable, where
// the server will likely put a new item, and whether there is room.

#include "Core/Basics/Assert.h"
#include "Vara/Char/Cli/CharCliInv.h"

namespace CharClient {

namespace {

// Placement questions are answered here from the client's current view of the inventory.
// FindFreeSlot combines the usability and VIP checks slot by slot. CanAddItem picks a slot through
// FindInventorySlotForItemDef and passes it to CanAddItemDef, which adds up the room with
// GetFreeStackSpace. For salvage-all, MatchesSalvageAll judges one item, and both the counting and
// the selection queries rely on it. Items in overflow block adding to the main inventory, opening
// containers and salvaging.
constexpr uint32_t STACK = ConstItem::MAX_STACK_QUANTITY;

// An empty list means no restriction, so a caller that needs a real match must check for entries
// itself.
bool ListAllows(const TArray<uint32_t>& list, uint32_t value) {
    if (!list.Count())
        return true;
    for (uint32_t entry : list) {
        if (entry == value)
            return true;
    }
    return false;
}

}  // namespace

bool CInventory::IsSlotUsable(uint32_t locationType, uint32_t slot) const {
    switch (locationType) {
    case ConstItem::LOCATION_EQUIPMENT:
        ASSERTMSG(slot < CHAR_EQUIP_SLOTS, "slotIndex < CHAR_EQUIP_SLOTS");
        return true;
    case ConstItem::LOCATION_INVENTORY: return IsInventorySlotValid(slot);
    // There are 30 ordinary slots, then 40 VIP slots from 30 to 69, then the slots of further
    // tabs. With 2 tabs and 1 unlocked row the limit is 100, and slots 0 to 39 and 70 to 99 are
    // usable.
    case ConstItem::LOCATION_INVENTORY_ACCOUNT:
        ASSERTMSG(slot < CHAR_INVENTORY_ACCOUNT_SLOTS_MAX, "slotIndex < CHAR_INVENTORY_ACCOUNT_SLOTS_MAX");
        // Slots 30 + 10 * rows .. 69 are VIP rows not unlocked.
        return slot < m_owner->GetStorageTabCount() * 30 + 40 &&
               !(slot >= 30 + 10 * m_owner->GetUnlockedVipRows() && slot < 70);
    case ConstItem::LOCATION_INVENTORY_BAG_SLOT: return slot < m_bagSlotCount;
    case ConstItem::LOCATION_INVENTORY_OVERFLOW: return slot < m_overflowSlots.Count();
    case ConstItem::LOCATION_INVENTORY_QUICKSLOT: return slot < m_owner->GetConfig().quickslotCount;
    case ConstItem::LOCATION_INVENTORY_SHARED: return slot < m_sharedSlots.Count();
    default: ASSERT_NO_VALID_CASE(locationType); return false;
    }
}

// Narrower than usability: it reports slots held back by VIP status, which a usable slot may still
// be. Owners that are not players are never restricted.
bool CInventory::IsSlotVipRestricted(uint32_t locationType, uint32_t slot) const {
    if (!m_owner->IsPlayer())
        return false;
    if (locationType == ConstItem::LOCATION_INVENTORY) {
        const uint32_t type = GetBagSlotType(slot / CHAR_INVENTORY_BAG_MAX_SIZE);
        return type == CHAR_INVENTORY_BAG_SLOT_VIP_LOCKED ||
               (type == CHAR_INVENTORY_BAG_SLOT_VIP && !m_owner->IsVipActive());
    }
    if (locationType == ConstItem::LOCATION_INVENTORY_ACCOUNT) {
        if (slot < 30 || slot >= 70)
            return false;
        // With 1 unlocked row, slots 30 to 39 are restricted only while VIP is inactive, and slots
        // 40 to 69 are restricted either way.
        const bool unlocked = slot < 30 + 10 * m_owner->GetUnlockedVipRows();
        return !unlocked || !m_owner->IsVipActive();
    }
    return false;
}

bool CInventory::IsItemSlotVipRestricted(const CInvItem* item) const {
    ASSERTMSG(item, "item");
    if (!m_owner->IsPlayer())
        return false;
    uint32_t slot = CHAR_INVENTORY_INVALID_SLOT;
    const uint32_t type = item->GetLocationType();
    // Only these two areas have VIP slots, so for any other location the slot stays invalid and
    // the result is false.
    if (type == ConstItem::LOCATION_INVENTORY || type == ConstItem::LOCATION_INVENTORY_ACCOUNT)
        slot = FindSlotOf(item, type);
    return slot != CHAR_INVENTORY_INVALID_SLOT && IsSlotVipRestricted(type, slot);
}

// The output is set to the invalid slot first, so every false return leaves that value behind.
// Quickslots are not supported and reach the assertion in the default case.
bool CInventory::FindFreeSlot(uint32_t locationType, uint32_t* slot) const {
    ASSERTMSG(slot, "slotIndex");
    *slot = CHAR_INVENTORY_INVALID_SLOT;
    uint32_t bound = 0;
    switch (locationType) {
    case ConstItem::LOCATION_EQUIPMENT: bound = CHAR_EQUIP_SLOTS; break;
    case ConstItem::LOCATION_INVENTORY: bound = GetInventorySlotLimit(); break;
    case ConstItem::LOCATION_INVENTORY_ACCOUNT: bound = GetUsableAccountSlotCount(); break;
    case ConstItem::LOCATION_INVENTORY_BAG_SLOT: bound = m_bagSlotCount; break;
    case ConstItem::LOCATION_INVENTORY_OVERFLOW: bound = m_overflowSlots.Count(); break;
    case ConstItem::LOCATION_INVENTORY_SHARED: bound = m_sharedSlots.Count(); break;
    default: ASSERT_NO_VALID_CASE(locationType); return false;
    }
    for (uint32_t i = 0; i < bound; ++i) {
        // Usability alone is not enough: an unlocked VIP slot passes it while VIP is inactive, and
        // the second test skips it.
        if (!IsSlotUsable(locationType, i) || IsSlotVipRestricted(locationType, i))
            continue;
        const bool empty = locationType == ConstItem::LOCATION_INVENTORY_BAG_SLOT ? !m_bags[i]
                           : locationType == ConstItem::LOCATION_EQUIPMENT   ? !m_equipmentSlots[i]
                           : locationType == ConstItem::LOCATION_INVENTORY   ? !GetInventorySlotItem(i)
                                                                               : !GetItem(locationType, i);
        if (empty) {
            *slot = i;
            return true;
        }
    }
    return false;
}

// Looks for a matching partial stack in all candidate bags before it considers any empty slot. A
// partial stack in an ordinary bag therefore wins over an empty slot in a preferred one.
uint32_t CInventory::FindInventorySlotForItemDef(const CInvItemDef* itemDef) const {
    ASSERTMSG(itemDef, "itemDef");
    const bool player = m_owner->IsPlayer();
    uint32_t order[CHAR_INVENTORY_BAGS_MAX];
    uint32_t count = 0, preferred = 0;
    // Preferred bags first, then the ordinary ones, each in bag order.
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t bag = 0; bag < m_bagSlotCount; ++bag) {
            // Owners that are not players have no bag preferences, so all their bags are taken in
            // the first pass.
            bool isPreferred = !player;
            if (player) {
                if (!m_bags[bag])
                    continue;
                const uint32_t type = m_bagSlotTypes[bag];
                // Bags in VIP slots that are locked or inactive are left out entirely, even for
                // topping up a stack.
                if (type == CHAR_INVENTORY_BAG_SLOT_VIP_LOCKED ||
                    (type == CHAR_INVENTORY_BAG_SLOT_VIP && !m_owner->IsVipActive()))
                    continue;
                const CInvItemDef* bagDef = m_bags[bag]->GetDef();
                // A bag is preferred only if it names at least one type or rarity. Without that
                // test, a plain bag with two empty lists would match every item.
                isPreferred = (bagDef->bagTypes.Count() || bagDef->bagRarities.Count()) &&
                              ListAllows(bagDef->bagTypes, itemDef->itemType) &&
                              ListAllows(bagDef->bagRarities, itemDef->rarity);
            }
            // The first pass takes the preferred bags and the second the rest, so each bag is
            // added at most once and the order array can't overflow.
            if (isPreferred == (pass == 0))
                order[count++] = bag;
        }
        if (pass == 0)
            preferred = count;
    }
    (void)preferred;
    auto bagSize = [&](uint32_t bag) { return player ? GetBagSize(bag) : CHAR_INVENTORY_BAG_MAX_SIZE; };
    if (itemDef->stackable) {
        for (uint32_t n = 0; n < count; ++n) {
            for (uint32_t i = 0; i < bagSize(order[n]); ++i) {
                const CInvItem* item = GetInventorySlotItem(order[n] * CHAR_INVENTORY_BAG_MAX_SIZE + i);
                if (item && item->GetDef() == itemDef && item->GetQuantity() < STACK)
                    return order[n] * CHAR_INVENTORY_BAG_MAX_SIZE + i;
            }
        }
    }
    for (uint32_t n = 0; n < count; ++n) {
        for (uint32_t i = 0; i < bagSize(order[n]); ++i) {
            if (!GetInventorySlotItem(order[n] * CHAR_INVENTORY_BAG_MAX_SIZE + i))
                return order[n] * CHAR_INVENTORY_BAG_MAX_SIZE + i;
        }
    }
    return CHAR_INVENTORY_INVALID_SLOT;
}

// An empty slot counts as a full stack, or as 1 for an item that doesn't stack. A matching stack
// adds what it lacks: with a limit of 100, one empty slot and a stack of 70 give 130.
uint32_t CInventory::GetFreeStackSpace(const TArray<CInvItem*>& slots, const CInvItemDef* itemDef) const {
    uint32_t space = 0;
    for (const CInvItem* item : slots) {
        if (!item)
            space += itemDef->stackable ? STACK : 1;
        else if (itemDef->stackable && item->GetDef() == itemDef && item->GetQuantity() < STACK)
            space += STACK - item->GetQuantity();
    }
    return space;
}

// The named slot must be able to take the item, but the quantity is measured against the whole
// area, so the rest may spill into other slots.
bool CInventory::CanAddItemDef(const CInvItemDef* itemDef, uint32_t quantity, uint32_t locationType,
                               uint32_t slot) const {
    // Adding nothing succeeds before anything else is looked at, so the definition may be null in
    // that case.
    if (!quantity)
        return true;
    ASSERTMSG(itemDef, "itemDef");
    const TArray<CInvItem*>* area = nullptr;
    switch (locationType) {
    case ConstItem::LOCATION_INVENTORY:
        if (HasOverflow() || (m_owner->IsPlayer() && !IsInventorySlotValid(slot)))
            return false;
        area = &m_inventorySlots;
        break;
    case ConstItem::LOCATION_INVENTORY_ACCOUNT:
        if (!m_owner->CanAccessAccountStorage())
            return false;
        area = &m_accountSlots;
        break;
    case ConstItem::LOCATION_INVENTORY_SHARED: area = &m_sharedSlots; break;
    default: return false;
    }
    if (slot >= area->Count())
        return false;
    const CInvItem* held = (*area)[slot];
    // An occupied slot passes if it holds the same stackable definition, even when that stack is
    // full; the total below decides whether there is room.
    if (held && !(itemDef->stackable && held->GetDef() == itemDef))
        return false;
    return GetFreeStackSpace(*area, itemDef) >= quantity;
}

bool CInventory::CanAddItemDefQuantity(const CInvItemDef* itemDef, uint32_t quantity) const {
    ASSERTMSG(itemDef, "itemDef");
    ASSERTMSG(quantity, "quantity");
    if (HasOverflow())
        return false;
    const uint32_t freeSlots = GetFreeInventorySlotCount();
    if (!itemDef->stackable)
        return freeSlots >= 1;
    // Existing partial stacks are filled first, and only what is left over needs free slots.
    uint32_t remaining = quantity;
    for (const CInvItem* item : m_inventorySlots) {
        if (!remaining)
            break;
        if (item && item->GetDef() == itemDef && item->GetQuantity() < STACK) {
            const uint32_t room = STACK - item->GetQuantity();
            const uint32_t used = room < remaining ? room : remaining;
            ASSERTMSG(used <= remaining, "spaceUsed <= remainingQuantity");
            remaining -= used;
        }
    }
    // Rounds up to whole stacks: a remainder of 0 needs no slot, 1 needs one, and STACK + 1 needs
    // two.
    return (remaining + STACK - 1) / STACK <= freeSlots;
}

bool CInventory::CanAddItem(const CInvItem* item) const {
    ASSERTMSG(item, "item");
    // An item already in this inventory can't be added again.
    if (HasOverflow() || ContainsItem(item))
        return false;
    return CanAddItemDef(item->GetDef(), item->GetQuantity(), ConstItem::LOCATION_INVENTORY,
                         FindInventorySlotForItemDef(item->GetDef()));
}

// A quantity of 0 is always met here, whereas HasItemQuantityToRemove asserts on it.
bool CInventory::HasItemQuantity(const CInvItemDef* itemDef, uint32_t quantity) const {
    return CountItemDef(itemDef) >= quantity;
}

bool CInventory::HasItemQuantityToRemove(const CInvItemDef* itemDef, uint32_t quantity) const {
    ASSERTMSG(quantity > 0u, "quantityToRemove > 0u");
    return CountItemDef(itemDef) >= quantity;
}

bool CInventory::CanOpenContainer(const CInvItem* item) const {
    return item && item->GetDef()->itemType == ItemType::CONTAINER && !HasOverflow();
}

// Returns 0 when the tool can salvage the item, otherwise a code for the first check that failed.
// The order matters when several reasons apply: a tool with no uses left reports 2 even if
// overflow would give 7.
uint32_t CInventory::CheckSalvage(const CInvItem* tool, const CInvItem* item) const {
    constexpr uint32_t TOOL_KIND_SALVAGE = 2, RARITY_SALVAGE_SPECIAL = 6;
    ASSERTMSG(tool, "salvageTool");
    ASSERTMSG(item, "itemToSalvage");
    const CInvItemDef* toolDef = tool->GetDef();
    const CInvItemDef* itemDef = item->GetDef();
    if (toolDef->itemType != ItemType::TOOL || toolDef->toolKind != TOOL_KIND_SALVAGE)
        return 6;
    const uint32_t type = item->GetLocationType();
    if (type == ConstItem::LOCATION_INVENTORY_ACCOUNT || type == ConstItem::LOCATION_INVENTORY_OVERFLOW)
        return 8;
    // The item's flags and the tool's mask need at least one bit in common.
    if (!(itemDef->itemFlags & toolDef->salvageMask))
        return 3;
    if (!item->IsSalvageable())
        return 4;
    if (!tool->IsUsable())
        return 5;
    // Works in both directions: rarity 6 items need a tool with flag 2, and a tool with that flag
    // takes nothing else.
    if ((itemDef->rarity == RARITY_SALVAGE_SPECIAL) != ((toolDef->salvageFlags & 2) != 0))
        return 9;
    // A tool with flag 1 works without any uses left.
    if (!tool->GetUsesLeft() && !(toolDef->salvageFlags & 1))
        return 2;
    if (HasOverflow())
        return 7;
    if (toolDef->salvageRequired && m_owner->GetSalvageCurrency() < toolDef->salvageRequired)
        return 1;
    return 0;
}

bool CInventory::MatchesSalvageAll(const CInvItem* tool, uint32_t mode, const CInvItem* item) const {
    // Rejecting a null tool and the NONE mode here lets the selection queries pass on an empty or
    // outdated selection unchecked.
    if (!tool || !item || !ContainsItem(tool) || !ContainsItem(item) || mode >= SALVAGE_ALL_NONE)
        return false;
    if (!CanSalvage(tool, item))
        return false;
    const uint32_t rarity = item->GetDef()->rarity;
    // Mode 0 takes rarities up to 2 and mode 1 up to 3. The remaining modes take exactly rarity 4,
    // not the lower ones.
    const bool rarityMatches = mode == 0 ? rarity <= 2 : mode == 1 ? rarity <= 3 : rarity == 4;
    // Narrower than a single salvage: the item has to be in the main inventory, and its slot must
    // be usable as well.
    if (!rarityMatches || item->GetLocationType() != ConstItem::LOCATION_INVENTORY)
        return false;
    uint32_t slot = 0;
    item->GetLocationInventory(&slot);
    return IsInventorySlotUsable(slot);
}

// Counts units rather than stacks, so a stack of 20 adds 20. The flag is optional and is reset
// first, so it is valid even when nothing matches.
uint32_t CInventory::CountSalvageAllItems(const CInvItem* tool, uint32_t mode, bool* hasNonEquipment) const {
    if (hasNonEquipment)
        *hasNonEquipment = false;
    uint32_t total = 0, cursor = 0;
    while (const CInvItem* item = GetNextInventoryItem(cursor)) {
        if (!MatchesSalvageAll(tool, mode, item))
            continue;
        total += item->GetQuantity();
        const uint32_t type = item->GetDef()->itemType;
        // Set once any matching item is something other than armor, a back item, a trinket or a
        // weapon.
        if (hasNonEquipment && type != ItemType::ARMOR && type != ItemType::BACK && type != ItemType::TRINKET &&
            type != ItemType::WEAPON)
            *hasNonEquipment = true;
    }
    return total;
}

// The stored id is resolved on every call. If the tool is gone, the null pointer makes every item
// fail and the count is 0.
uint32_t CInventory::CountSelectedSalvageAllItems(bool* hasNonEquipment) const {
    const CInvItem* tool = m_salvageAllTool ? m_items->FindItem(m_salvageAllTool) : nullptr;
    return CountSalvageAllItems(tool, m_salvageAllMode, hasNonEquipment);
}

bool CInventory::IsSelectedForSalvageAll(const CInvItem* item) const {
    const CInvItem* tool = m_salvageAllTool ? m_items->FindItem(m_salvageAllTool) : nullptr;
    return MatchesSalvageAll(tool, m_salvageAllMode, item);
}

uint32_t CInventory::QueryCollectionSlot(const CInvItem* item) const {
    ASSERTMSG(item, "item");
    return m_owner->QueryCollectionSlot(item);
}

// The bundle must still be on an agent rather than in an inventory, and it must pass the equip
// rules for the bundle slot.
bool CInventory::CanPickUpBundle(const CInvItem* bundleItem) const {
    ASSERTMSG(bundleItem, "bundleItem");
    constexpr uint32_t BUNDLE_SLOT = 26;
    if (bundleItem->GetLocationType() != ConstItem::LOCATION_AGENT)
        return false;
    const CInvItemDef* def = bundleItem->GetDef();
    if (!CheckEquipRules(def, nullptr, BUNDLE_SLOT, nullptr))
        return false;
    if (def->itemType == ItemType::WEAPON) {
        // This flag settles the answer at once, so the owner, linked item and kit checks below are
        // skipped.
        if (def->weaponRecordFlags & WEAPON_RECORD_PLAYER_FLAG)
            return m_owner->GetMissionPlayerFlag4();
        // An owner value of 0 leaves the bundle open to anyone; otherwise it must equal this
        // owner's world value.
        if ((def->weaponRecordFlags & WEAPON_RECORD_OWNED) && bundleItem->GetOwnerValue() &&
            bundleItem->GetOwnerValue() != m_owner->GetWorldValue())
            return false;
        // For a linked item the room for that item decides, and the kit check is not reached. A
        // link whose definition can't be found gives false.
        if (def->linkedItemDefId) {
            const CInvItemDef* linked = m_items->FindItemDef(def->linkedItemDefId);
            return linked && CanAddItemDefQuantity(linked, bundleItem->GetQuantity());
        }
    }
    return m_owner->IsKitItemUsable(def);
}

}  // namespace CharClient
