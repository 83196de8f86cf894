// The inventory model: slots, queries, weapon sets and listeners.

#include "Vara/Char/Cli/CharCliInv.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"

namespace CharClient {

namespace {

// Holds item pointers in one slot array per location type, while each item also records its own
// location; a lookup by item reads that record and confirms it against the array. Changes that an
// item reports arrive in OnItemNotify, which updates the crest counts of equipped items and then
// informs the registered listeners. Weapon queries turn the active or selected set into equipment
// slots and return this value, one past the last slot, for none. The destructor informs the
// listeners first and then releases what the slots still hold.
constexpr uint32_t NO_SLOT = CHAR_EQUIP_SLOTS;

// Main-hand and off-hand slots of the active sets 0..5.
constexpr uint32_t ACTIVE_MAIN[6] = {24, 25, 26, 27, 29, 31};
// Indexed by the active set, like ACTIVE_MAIN. Sets 0 and 1 have no off hand, and set 2 names slot
// 26 for both hands.
constexpr uint32_t ACTIVE_OFF[6] = {NO_SLOT, NO_SLOT, 26, 28, 30, 32};

// The same hand of the other land set.
uint32_t OtherLandSetSlot(uint32_t slot) {
    // Searched in both directions: 29 gives 31 and 31 gives 29. A slot outside the pairs, such as
    // 24, has no partner.
    constexpr uint32_t PAIRS[][2] = {{29, 31}, {30, 32}, {50, 52}, {51, 53}};
    for (const auto& pair : PAIRS) {
        if (pair[0] == slot)
            return pair[1];
        if (pair[1] == slot)
            return pair[0];
    }
    return NO_SLOT;
}

// Sets 2 and 3 yield no slot here, although ACTIVE_MAIN has one for each of them.
uint32_t SelectedMainSlot(uint32_t set) {
    switch (set) {
    case 0: return 24;
    case 1: return 25;
    case 4: return 29;
    case 5: return 31;
    default: return NO_SLOT;
    }
}

uint32_t SelectedOffSlot(uint32_t set) {
    switch (set) {
    case 4: return 30;
    case 5: return 32;
    default: return NO_SLOT;
    }
}

uint32_t CountFilled(const TArray<CInvItem*>& slots) {
    uint32_t used = 0;
    for (CInvItem* item : slots)
        used += item != nullptr;
    return used;
}

// The cursor starts at 0 and is left one past the item found, so the item's slot is `cursor - 1`.
// With items in slots 2 and 5, the calls return them with the cursor at 3 and 6, and then null.
CInvItem* NextFilled(const TArray<CInvItem*>& slots, uint32_t end, uint32_t& cursor) {
    // Callers may pass a limit beyond the array; UINT32_MAX stands for all of it.
    if (end > slots.Count())
        end = slots.Count();
    for (; cursor < end; ++cursor) {
        if (slots[cursor])
            return slots[cursor++];
    }
    return nullptr;
}

}  // namespace

CInventory::CInventory(IComponentOwner* owner, IItemContext* items, IRequestSender* sender)
    : m_owner(owner), m_items(items), m_sender(sender) {
    // Neither pointer is tested again: the owner is used on the next line, the item context in
    // Release().
    ASSERT(owner && items);
    if (owner->GetConfig().spendFromStorageEnabled)
        m_flags |= FLAG_SPEND_FROM_STORAGE;
    // The quick slots are as many as the configuration names, for players.
    if (owner->IsPlayer())
        m_quickslotSlots.SetCount(owner->GetConfig().quickslotCount);
    // Only bag indices below this count are open to SlotRef() and GetBag(), while m_bags always
    // has room for CHAR_INVENTORY_BAGS_MAX.
    m_bagSlotCount = 5;
    UpdateBagSlotTypes(m_bagSlotCount);
}

CInventory::~CInventory() {
    // Sent while the slots are still filled, so listeners can read the items a last time. They are
    // expected to have unregistered when it returns.
    Notify(&IInventoryNotify::OnInventoryDestroyed);
    if (!m_notifier.IsEmpty()) {
        // The names given at registration show which module forgot to unregister, before the
        // assertion fires.
        for (const ModuleName& entry : m_moduleNames) {
            char name[128];
            StrConvertWideToUtf8(name, entry.name, sizeof name);
            LogPrintfA(LOG_ERROR, "Inventory Notification still registered for module '%s'", name);
        }
        ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
    }
    auto releaseAll = [this](CInvItem** slots, unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            if (CInvItem* item = slots[i]) {
                // The slot is emptied before the release, so a lookup made during it no longer
                // finds the item.
                slots[i] = nullptr;
                Release(item);
            }
        }
    };
    releaseAll(m_equipmentSlots, CHAR_EQUIP_SLOTS);
    releaseAll(m_inventorySlots.Data(), m_inventorySlots.Count());
    releaseAll(m_overflowSlots.Data(), m_overflowSlots.Count());
    releaseAll(m_quickslotSlots.Data(), m_quickslotSlots.Count());
    releaseAll(m_accountSlots.Data(), m_accountSlots.Count());
    releaseAll(m_sharedSlots.Data(), m_sharedSlots.Count());
    // Every bag, also one left beyond a lowered bag slot count.
    releaseAll(m_bags, CHAR_INVENTORY_BAGS_MAX);
}

void CInventory::RegisterNotify(IInventoryNotify* notify, const char16_t* moduleName) {
    ASSERTMSG(notify, "handler");
    ASSERTMSG(!m_notifier.IsRegistered(notify), "!m_notifier.IsRegistered(handler)");
    m_notifier.Add(notify);
    // Kept beside the notifier for the destructor's log. A missing name is stored as an empty
    // string.
    m_moduleNames.Add({notify, moduleName ? moduleName : u""});
}

void CInventory::UnregisterNotify(IInventoryNotify* notify, const char16_t* moduleName) {
    (void)moduleName;
    ASSERTMSG(notify, "handler");
    ASSERTMSG(m_notifier.IsRegistered(notify), "m_notifier.IsRegistered(handler)");
    m_notifier.Remove(notify);
    // The entry is found by the listener's pointer, not by the name passed in. One match is
    // enough, since registering twice is asserted against.
    for (unsigned i = 0; i < m_moduleNames.Count(); ++i) {
        if (m_moduleNames[i].notify == notify) {
            m_moduleNames.RemoveAt(i);
            break;
        }
    }
}

// ---- Placing and releasing ----

void CInventory::Place(CInvItem* item, uint32_t type, uint32_t slot) {
    // Records the location in the item and makes the inventory its listener, but does not write
    // the slot array; the caller has to keep the two in step, or FindSlotOf() will not find the
    // item.
    item->SetLocation(type, this, slot);
    item->SetNotify(this);
}

// Does not clear the slot that held the item: the caller does that first, as the destructor shows.
void CInventory::Release(CInvItem* item) {
    // A listener other than this inventory is left in place.
    if (item->GetNotify() == this)
        item->SetNotify(nullptr);
    item->ClearLocation();
    m_items->ReleaseItem(item);
}

// Returns the slot's address so that a caller can read and replace its content. An index out of
// range or an unknown location type gives null and no assertion.
CInvItem** CInventory::SlotRef(uint32_t locationType, uint32_t slot) {
    switch (locationType) {
    case ConstItem::LOCATION_EQUIPMENT:
        return slot < CHAR_EQUIP_SLOTS ? &m_equipmentSlots[slot] : nullptr;
    case ConstItem::LOCATION_INVENTORY:
        return slot < m_inventorySlots.Count() ? &m_inventorySlots[slot] : nullptr;
    case ConstItem::LOCATION_INVENTORY_ACCOUNT:
        return slot < m_accountSlots.Count() ? &m_accountSlots[slot] : nullptr;
    case ConstItem::LOCATION_INVENTORY_BAG_SLOT:
        // Bounded by the open bag slots, so a bag beyond a lowered count cannot be reached here,
        // though GetItem() still returns it.
        return slot < m_bagSlotCount ? &m_bags[slot] : nullptr;
    case ConstItem::LOCATION_INVENTORY_OVERFLOW:
        return slot < m_overflowSlots.Count() ? &m_overflowSlots[slot] : nullptr;
    case ConstItem::LOCATION_INVENTORY_QUICKSLOT:
        return slot < m_quickslotSlots.Count() ? &m_quickslotSlots[slot] : nullptr;
    case ConstItem::LOCATION_INVENTORY_SHARED:
        return slot < m_sharedSlots.Count() ? &m_sharedSlots[slot] : nullptr;
    default:
        return nullptr;
    }
}

// ---- Queries ----

uint32_t CInventory::GetSlotCount(uint32_t locationType) const {
    // The counts match the bounds asserted in GetItem(), so a loop up to this count stays within
    // them. For bags that is the whole array, not just the open slots.
    switch (locationType) {
    case ConstItem::LOCATION_EQUIPMENT: return CHAR_EQUIP_SLOTS;
    case ConstItem::LOCATION_INVENTORY: return m_inventorySlots.Count();
    case ConstItem::LOCATION_INVENTORY_ACCOUNT: return m_accountSlots.Count();
    case ConstItem::LOCATION_INVENTORY_BAG_SLOT: return CHAR_INVENTORY_BAGS_MAX;
    case ConstItem::LOCATION_INVENTORY_OVERFLOW: return m_overflowSlots.Count();
    case ConstItem::LOCATION_INVENTORY_QUICKSLOT: return m_quickslotSlots.Count();
    case ConstItem::LOCATION_INVENTORY_SHARED: return m_sharedSlots.Count();
    default: ASSERT_NO_VALID_CASE(locationType); return 0;
    }
}

// The strict accessor: the index must be below GetSlotCount(). For an index that may be out of
// range, use the accessors below, which return null.
CInvItem* CInventory::GetItem(uint32_t locationType, uint32_t slotIndex) const {
    switch (locationType) {
    case ConstItem::LOCATION_EQUIPMENT:
        ASSERTMSG(slotIndex < CHAR_EQUIP_SLOTS, "slotIndex < arrsize(m_equipmentSlots)");
        return m_equipmentSlots[slotIndex];
    case ConstItem::LOCATION_INVENTORY:
        ASSERTMSG(slotIndex < m_inventorySlots.Count(), "slotIndex < m_inventorySlots.Count()");
        return m_inventorySlots[slotIndex];
    case ConstItem::LOCATION_INVENTORY_ACCOUNT:
        ASSERTMSG(slotIndex < m_accountSlots.Count(), "slotIndex < m_accountSlots.Count()");
        return m_accountSlots[slotIndex];
    case ConstItem::LOCATION_INVENTORY_BAG_SLOT:
        ASSERTMSG(slotIndex < CHAR_INVENTORY_BAGS_MAX, "slotIndex < arrsize(m_bags)");
        return m_bags[slotIndex];
    case ConstItem::LOCATION_INVENTORY_OVERFLOW:
        ASSERTMSG(slotIndex < m_overflowSlots.Count(), "slotIndex < m_overflowSlots.Count()");
        return m_overflowSlots[slotIndex];
    case ConstItem::LOCATION_INVENTORY_QUICKSLOT:
        ASSERTMSG(slotIndex < m_quickslotSlots.Count(), "slotIndex < m_quickslotSlots.Count()");
        return m_quickslotSlots[slotIndex];
    case ConstItem::LOCATION_INVENTORY_SHARED:
        ASSERTMSG(slotIndex < m_sharedSlots.Count(), "slotIndex < m_sharedSlots.Count()");
        return m_sharedSlots[slotIndex];
    default: ASSERT_NO_VALID_CASE(locationType); return nullptr;
    }
}

CInvItem* CInventory::GetEquippedItem(uint32_t equipSlot) const {
    // Weapon queries rely on this bound: the "no slot" value CHAR_EQUIP_SLOTS fails it and yields
    // null.
    return equipSlot < CHAR_EQUIP_SLOTS ? m_equipmentSlots[equipSlot] : nullptr;
}
CInvItem* CInventory::GetInventorySlotItem(uint32_t slot) const {
    return slot < m_inventorySlots.Count() ? m_inventorySlots[slot] : nullptr;
}
CInvItem* CInventory::GetAccountSlotItem(uint32_t slot) const {
    return slot < m_accountSlots.Count() ? m_accountSlots[slot] : nullptr;
}
CInvItem* CInventory::GetOverflowItem(uint32_t index) const {
    return index < m_overflowSlots.Count() ? m_overflowSlots[index] : nullptr;
}
CInvItem* CInventory::GetQuickslotItem(uint32_t index) const {
    return index < m_quickslotSlots.Count() ? m_quickslotSlots[index] : nullptr;
}
CInvItem* CInventory::GetSharedItem(uint32_t index) const {
    return index < m_sharedSlots.Count() ? m_sharedSlots[index] : nullptr;
}
CInvItem* CInventory::GetBag(uint32_t bagIndex) const { return bagIndex < m_bagSlotCount ? m_bags[bagIndex] : nullptr; }

uint32_t CInventory::GetBagSize(uint32_t bagIndex) const {
    if (bagIndex >= m_bagSlotCount || !m_bags[bagIndex])
        return 0;
    const uint32_t size = m_bags[bagIndex]->GetDef()->bagSize;
    // Every bag owns a fixed range of CHAR_INVENTORY_BAG_MAX_SIZE slot numbers; without the cap a
    // larger definition would reach into the next bag's range.
    return size < CHAR_INVENTORY_BAG_MAX_SIZE ? size : CHAR_INVENTORY_BAG_MAX_SIZE;
}

uint32_t CInventory::GetBagSlotType(uint32_t bagIndex) const {
    // Indices past the array count as closed. An index at or above the open count still returns
    // its stored type.
    return bagIndex < CHAR_INVENTORY_BAGS_MAX ? m_bagSlotTypes[bagIndex] : CHAR_INVENTORY_BAG_SLOT_CLOSED;
}

uint32_t CInventory::GetBagIndexOfSlot(uint32_t slot) const {
    // Pure arithmetic on the fixed ranges: the bag may be missing or too small for the slot, which
    // IsInventorySlotValid() tests.
    return slot < CHAR_INVENTORY_SLOTS_MAX ? slot / CHAR_INVENTORY_BAG_MAX_SIZE : CHAR_INVENTORY_INVALID_SLOT;
}

bool CInventory::IsValidBagSlot(uint32_t bagIndex, uint32_t slotInBag) const {
    ASSERTMSG(bagIndex < CHAR_INVENTORY_BAGS_MAX, "bagIndex < CHAR_INVENTORY_BAGS_MAX");
    ASSERTMSG(slotInBag < CHAR_INVENTORY_BAG_MAX_SIZE, "bagSlotIndex < CHAR_INVENTORY_BAG_MAX_SIZE");
    // In a bag of size 8, position 7 is valid and 8 is not, though its number still belongs to
    // that bag's range. A missing bag has size 0 and so no valid position.
    return bagIndex < m_bagSlotCount && slotInBag < GetBagSize(bagIndex);
}

bool CInventory::IsInventorySlotValid(uint32_t slot) const {
    // The range test has to come first, because IsValidBagSlot() asserts on its arguments.
    return slot < CHAR_INVENTORY_SLOTS_MAX &&
           IsValidBagSlot(slot / CHAR_INVENTORY_BAG_MAX_SIZE, slot % CHAR_INVENTORY_BAG_MAX_SIZE);
}

bool CInventory::IsOrdinaryBag(uint32_t bagIndex) const {
    const CInvItem* bag = GetBag(bagIndex);
    return bag && bag->GetDef()->bagKind == 0;
}

bool CInventory::IsPlainBag(uint32_t bagIndex) const {
    const CInvItem* bag = GetBag(bagIndex);
    // Stricter than IsOrdinaryBag(): the definition must also list no item types and no rarities.
    return bag && bag->GetDef()->bagKind == 0 && !bag->GetDef()->bagTypes.Count() &&
           !bag->GetDef()->bagRarities.Count();
}

bool CInventory::IsInventorySlotUsable(uint32_t slot) const {
    return IsInventorySlotValid(slot) && IsOrdinaryBag(slot / CHAR_INVENTORY_BAG_MAX_SIZE);
}

bool CInventory::BagHasItems(uint32_t bagIndex) const {
    const uint32_t first = bagIndex * CHAR_INVENTORY_BAG_MAX_SIZE;
    // Walks the bag's full range, not its current size, so items beyond a smaller or missing bag
    // are found too. Slots past the array read as null.
    for (uint32_t i = 0; i < CHAR_INVENTORY_BAG_MAX_SIZE; ++i) {
        if (GetInventorySlotItem(first + i))
            return true;
    }
    return false;
}

uint32_t CInventory::GetInventoryCapacity() const {
    uint32_t capacity = 0;
    // Bags of every kind count, also those IsInventorySlotUsable() rejects.
    for (uint32_t bag = 0; bag < m_bagSlotCount; ++bag)
        capacity += GetBagSize(bag);
    return capacity;
}

uint32_t CInventory::GetUsedInventorySlotCount() const { return CountFilled(m_inventorySlots); }

uint32_t CInventory::GetFreeInventorySlotCount() const {
    const uint32_t capacity = GetInventoryCapacity(), used = GetUsedInventorySlotCount();
    // Used slots are counted over the whole array and may exceed the capacity: 40 used of 36 gives
    // 0 instead of wrapping around.
    return capacity > used ? capacity - used : 0;
}

uint32_t CInventory::GetUsableAccountSlotCount() const {
    // Thirty slots a tab, plus ten for each unlocked row while VIP is active: 2 tabs and 3 rows
    // make 90, or 60 without VIP.
    uint32_t usable = m_owner->GetStorageTabCount() * 30;
    if (m_owner->IsVipActive())
        usable += 10 * m_owner->GetUnlockedVipRows();
    return usable;
}

uint32_t CInventory::GetUsedAccountSlotCount() const {
    uint32_t used = 0;
    // The first tab takes slots 0 to 29 and the rows follow from 30, so 2 rows end the range at
    // 50. Rows count here whether or not VIP is active.
    const uint32_t firstEnd = 30 + 10 * m_owner->GetUnlockedVipRows();
    for (uint32_t i = 0; i < firstEnd && i < m_accountSlots.Count(); ++i)
        used += m_accountSlots[i] != nullptr;
    const uint32_t tabs = m_owner->GetStorageTabCount();
    if (tabs > 1) {
        // Further tabs start at 70, behind room for four rows of ten. With 3 tabs the range is 70
        // to 129, which is the 60 slots of the second and third tab.
        for (uint32_t i = 70; i < tabs * 30 + 40 && i < m_accountSlots.Count(); ++i)
            used += m_accountSlots[i] != nullptr;
    }
    return used;
}

uint32_t CInventory::GetFreeAccountSlotCount() const {
    const uint32_t usable = GetUsableAccountSlotCount(), used = GetUsedAccountSlotCount();
    // Items in the rows stay counted when VIP lapses: 1 tab with 40 used slots has 30 usable ones,
    // and the result is 0.
    return usable > used ? usable - used : 0;
}

uint32_t CInventory::GetUsedSharedSlotCount() const { return CountFilled(m_sharedSlots); }

uint32_t CInventory::CountItemDef(const CInvItemDef* itemDef) const {
    uint32_t total = 0;
    // Equipment, bag slots and account storage are left out; CountAccountItemDef() covers the
    // last. Definitions are compared by pointer, and whole stacks are added, not slots.
    for (const TArray<CInvItem*>* slots : {&m_inventorySlots, &m_overflowSlots, &m_quickslotSlots, &m_sharedSlots}) {
        for (const CInvItem* item : *slots) {
            if (item && item->GetDef() == itemDef)
                total += item->GetQuantity();
        }
    }
    return total;
}

uint32_t CInventory::CountAccountItemDef(const CInvItemDef* itemDef) const {
    uint32_t total = 0;
    for (const CInvItem* item : m_accountSlots) {
        if (item && item->GetDef() == itemDef)
            total += item->GetQuantity();
    }
    return total;
}

uint32_t CInventory::FindSlotOf(const CInvItem* item, uint32_t locationType) const {
    uint32_t slot = 0;
    // The null test comes first, and `slot` is meaningful only once the last call has filled it.
    // "Not found" has two values: one for equipment, another for all other locations.
    if (!item || item->GetLocationType() != locationType || item->GetLocationInventory(&slot) != this)
        return locationType == ConstItem::LOCATION_EQUIPMENT ? NO_SLOT : CHAR_INVENTORY_INVALID_SLOT;
    const CInvItem* held = nullptr;
    switch (locationType) {
    case ConstItem::LOCATION_EQUIPMENT: held = GetEquippedItem(slot); break;
    case ConstItem::LOCATION_INVENTORY: held = GetInventorySlotItem(slot); break;
    case ConstItem::LOCATION_INVENTORY_ACCOUNT: held = GetAccountSlotItem(slot); break;
    case ConstItem::LOCATION_INVENTORY_BAG_SLOT: held = GetBag(slot); break;
    case ConstItem::LOCATION_INVENTORY_OVERFLOW: held = GetOverflowItem(slot); break;
    case ConstItem::LOCATION_INVENTORY_QUICKSLOT: held = GetQuickslotItem(slot); break;
    case ConstItem::LOCATION_INVENTORY_SHARED: held = GetSharedItem(slot); break;
    default: break;
    }
    // The item's own record is not enough: if it names slot 3 but another item sits there, it
    // counts as not found.
    if (held == item)
        return slot;
    return locationType == ConstItem::LOCATION_EQUIPMENT ? NO_SLOT : CHAR_INVENTORY_INVALID_SLOT;
}

uint32_t CInventory::GetEquipSlotOf(const CInvItem* item) const {
    return FindSlotOf(item, ConstItem::LOCATION_EQUIPMENT);
}

bool CInventory::ContainsItem(const CInvItem* item) const {
    if (!item)
        return false;
    const uint32_t type = item->GetLocationType();
    // Each location is compared with its own "not found" value. An item placed in a bag slot falls
    // to the default and is not counted as contained.
    switch (type) {
    case ConstItem::LOCATION_EQUIPMENT: return GetEquipSlotOf(item) != NO_SLOT;
    case ConstItem::LOCATION_INVENTORY:
    case ConstItem::LOCATION_INVENTORY_ACCOUNT:
    case ConstItem::LOCATION_INVENTORY_OVERFLOW:
    case ConstItem::LOCATION_INVENTORY_QUICKSLOT:
    case ConstItem::LOCATION_INVENTORY_SHARED: return FindSlotOf(item, type) != CHAR_INVENTORY_INVALID_SLOT;
    default: return false;
    }
}

CInvItem* CInventory::FindInventoryItemByDef(const CInvItemDef* itemDef) const {
    // Returns the match in the lowest slot, without asking whether a bag still covers that slot.
    for (CInvItem* item : m_inventorySlots) {
        if (item && item->GetDef() == itemDef)
            return item;
    }
    return nullptr;
}

CInvItem* CInventory::FindItemByDef(uint32_t locationMask, const CInvItemDef* itemDef) const {
    for (uint32_t type = 0; type < ConstItem::LOCATIONS; ++type) {
        // Bit n of the mask selects location type n. Types are searched in ascending order, so the
        // lowest type wins, and within it the lowest slot.
        if (!(locationMask & (1u << type)))
            continue;
        // Location types that are not held here get a count of 0, which keeps GetSlotCount() from
        // asserting on them.
        const uint32_t count =
            type == ConstItem::LOCATION_EQUIPMENT || type == ConstItem::LOCATION_INVENTORY_BAG_SLOT ||
                    type == ConstItem::LOCATION_INVENTORY || type == ConstItem::LOCATION_INVENTORY_ACCOUNT ||
                    type == ConstItem::LOCATION_INVENTORY_OVERFLOW || type == ConstItem::LOCATION_INVENTORY_QUICKSLOT ||
                    type == ConstItem::LOCATION_INVENTORY_SHARED
                ? GetSlotCount(type)
                : 0;
        for (uint32_t slot = 0; slot < count; ++slot) {
            CInvItem* item = GetItem(type, slot);
            if (item && item->GetDef() == itemDef)
                return item;
        }
    }
    return nullptr;
}

bool CInventory::HasItemOfRarity(uint32_t minRarity) const {
    auto any = [minRarity](const CInvItem* const* slots, unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            // The minimum itself qualifies. Quick slots are not searched, and bags only up to the
            // open count.
            if (slots[i] && slots[i]->GetDef()->rarity >= minRarity)
                return true;
        }
        return false;
    };
    return any(m_equipmentSlots, CHAR_EQUIP_SLOTS) || any(m_inventorySlots.Data(), m_inventorySlots.Count()) ||
           any(m_accountSlots.Data(), m_accountSlots.Count()) || any(m_bags, m_bagSlotCount) ||
           any(m_overflowSlots.Data(), m_overflowSlots.Count()) || any(m_sharedSlots.Data(), m_sharedSlots.Count());
}

CInvItem* CInventory::GetNextItem(uint32_t locationType, uint32_t& cursor) const {
    // A cursor belongs to one location type and must restart at 0 for another. Equipment and bag
    // slots cannot be walked this way and assert.
    switch (locationType) {
    case ConstItem::LOCATION_INVENTORY: return GetNextInventoryItem(cursor);
    case ConstItem::LOCATION_INVENTORY_ACCOUNT: return GetNextAccountItem(cursor);
    case ConstItem::LOCATION_INVENTORY_OVERFLOW: return GetNextOverflowItem(cursor);
    case ConstItem::LOCATION_INVENTORY_QUICKSLOT: return GetNextQuickslotItem(cursor);
    case ConstItem::LOCATION_INVENTORY_SHARED: return GetNextSharedItem(cursor);
    default: ASSERT_NO_VALID_CASE(locationType); return nullptr;
    }
}

CInvItem* CInventory::GetNextInventoryItem(uint32_t& cursor) const {
    return NextFilled(m_inventorySlots, GetInventorySlotLimit(), cursor);
}

CInvItem* CInventory::GetNextUsableInventoryItem(uint32_t& cursor) const {
    while (CInvItem* item = GetNextInventoryItem(cursor)) {
        // The cursor already stands past the item, hence the minus one. Items in slots that are
        // not usable are skipped.
        if (IsInventorySlotUsable(cursor - 1))
            return item;
    }
    return nullptr;
}

CInvItem* CInventory::GetNextAccountItem(uint32_t& cursor) const {
    return NextFilled(m_accountSlots, GetUsableAccountSlotCount(), cursor);
}
CInvItem* CInventory::GetNextOverflowItem(uint32_t& cursor) const {
    return NextFilled(m_overflowSlots, UINT32_MAX, cursor);
}
CInvItem* CInventory::GetNextQuickslotItem(uint32_t& cursor) const {
    return NextFilled(m_quickslotSlots, UINT32_MAX, cursor);
}
CInvItem* CInventory::GetNextSharedItem(uint32_t& cursor) const {
    return NextFilled(m_sharedSlots, UINT32_MAX, cursor);
}

// ---- Weapon sets ----

uint32_t CInventory::GetActiveMainHandSlot() const {
    // Guards the table lookups below, which have six entries.
    if (m_activeWeaponSet >= 6)
        return NO_SLOT;
    const uint32_t main = ACTIVE_MAIN[m_activeWeaponSet];
    if (m_equipmentSlots[main])
        return main;
    const uint32_t other = OtherLandSetSlot(main);
    // With no partner slot, or nothing in it, the set's own slot is returned although it is empty.
    // A returned slot therefore does not promise an item.
    if (other == NO_SLOT || !m_equipmentSlots[other])
        return main;
    // An empty main hand borrows the one-handed weapon of the other land set: in set 4 with slot
    // 29 empty and such a weapon in 31, the result is 31.
    if (!m_equipmentSlots[other]->IsTwoHanded())
        return other;
    const uint32_t off = ACTIVE_OFF[m_activeWeaponSet];
    // A two-handed weapon needs both hands, so it is borrowed only while this set's off hand is
    // empty. In set 4 an item in slot 30 keeps the result at the empty slot 29.
    if (off != NO_SLOT && off != main && !m_equipmentSlots[off])
        return other;
    return main;
}

uint32_t CInventory::GetActiveOffHandSlot() const {
    if (m_activeWeaponSet >= 6)
        return NO_SLOT;
    const uint32_t main = GetActiveMainHandSlot();
    // A two-handed weapon fills both hands, so its main-hand slot is the off-hand answer as well,
    // also when it was borrowed.
    if (main != NO_SLOT && m_equipmentSlots[main] && m_equipmentSlots[main]->IsTwoHanded())
        return main;
    const uint32_t off = ACTIVE_OFF[m_activeWeaponSet];
    // The comparison must precede the array access, because NO_SLOT lies one past the end.
    if (off == NO_SLOT || m_equipmentSlots[off])
        return off;
    const uint32_t other = OtherLandSetSlot(off);
    // The off hand borrows in the same way: set 4 with slot 30 empty and 32 filled gives 32. With
    // both empty it stays 30.
    return other != NO_SLOT && m_equipmentSlots[other] ? other : off;
}

CInvItem* CInventory::GetActiveMainHandItem() const { return GetEquippedItem(GetActiveMainHandSlot()); }
CInvItem* CInventory::GetActiveOffHandItem() const { return GetEquippedItem(GetActiveOffHandSlot()); }

uint32_t CInventory::GetSelectedWeaponSet(uint32_t charLocale) const {
    // Land and aquatic selections are kept apart, and any locale other than aquatic uses the land
    // one.
    return charLocale == CHAR_LOCALE_AQUATIC ? m_selectedAquaticSet : m_selectedLandSet;
}
uint32_t CInventory::GetSelectedMainHandSlot(uint32_t charLocale) const {
    return SelectedMainSlot(GetSelectedWeaponSet(charLocale));
}
uint32_t CInventory::GetSelectedOffHandSlot(uint32_t charLocale) const {
    return SelectedOffSlot(GetSelectedWeaponSet(charLocale));
}
CInvItem* CInventory::GetSelectedMainHandItem(uint32_t charLocale) const {
    return GetEquippedItem(GetSelectedMainHandSlot(charLocale));
}
CInvItem* CInventory::GetSelectedOffHandItem(uint32_t charLocale) const {
    return GetEquippedItem(GetSelectedOffHandSlot(charLocale));
}

bool CInventory::IsInSelectedWeaponSet(uint32_t equipSlot) const {
    const uint32_t set = ConstCharInventoryGetWeaponSetFromSlot(equipSlot);
    // CHAR_WEAPON_SETS means the slot belongs to no weapon set, and is ruled out before comparing.
    // Both selections count, whatever the current locale.
    return set != CHAR_WEAPON_SETS && (set == m_selectedAquaticSet || set == m_selectedLandSet);
}

bool CInventory::TestUnlockBit(uint32_t bit) const {
    const uint32_t word = bit / 32;
    // Bit 70 is bit 6 of word 2. Bits beyond the stored words read as not set.
    return word < m_unlockBits.Count() && (m_unlockBits[word] >> (bit % 32) & 1) != 0;
}

bool CInventory::HasGatheringToolOfType(uint32_t gatheringType) const {
    // Without this test a larger type would address an equipment slot outside the gathering range.
    if (gatheringType >= CHAR_GATHER_SLOTS)
        return false;
    const CInvItem* tool = GetEquippedItem(CHAR_GATHER_SLOT_FIRST + gatheringType);
    return tool && tool->GetDef()->itemType == ItemType::GATHERING;
}

uint32_t CInventory::GetEquipSlotForPiece(uint32_t pieceKind) const {
    return ConstCharArmorSlot(m_activeOutfit, pieceKind, m_owner->GetCharLocale() == CHAR_LOCALE_AQUATIC ? 1 : 0);
}

bool CInventory::IsEquipSlotActive(uint32_t equipSlot) const {
    constexpr uint32_t STATE_GATHERING = 0x80;
    // Gathering slots are decided first and finally: such a slot is active only while the state
    // flag is set and it is the current one.
    if (ConstCharEquipSlotToGatherType(equipSlot) != GATHERING_TYPES)
        return equipSlot == m_gatheringSlot && (m_owner->GetStateFlags() & STATE_GATHERING);
    const uint32_t outfit = ConstCharEquipSlotGroup(equipSlot);
    if (outfit < CHAR_OUTFITS)
        return outfit == m_activeOutfit;
    // A slot that is in no gathering, outfit or weapon group is always active.
    if (ConstCharInventoryGetWeaponSetFromSlot(equipSlot) == CHAR_WEAPON_SETS)
        return true;
    // The item is tested too, because GetActiveMainHandSlot() can return an empty slot, which does
    // not count as active.
    if (GetActiveMainHandItem() && equipSlot == GetActiveMainHandSlot())
        return true;
    // The level limit applies to the off hand only. The slot of a two-handed weapon has already
    // matched above.
    return !m_owner->IsBelowOffHandLevel() && GetActiveOffHandItem() && equipSlot == GetActiveOffHandSlot();
}

// ---- Crests ----

void CInventory::AddCrest(const CInvItemDef* upgrade, uint32_t equipSlot, int delta) {
    if (!upgrade || upgrade->itemType != ItemType::UPGRADE_COMPONENT)
        return;
    // Only the armour outfits count crests; upgrades of weapons and
    // trinkets have none to count.
    const uint32_t outfit = ConstCharEquipSlotGroup(equipSlot);
    if (outfit >= CHAR_OUTFITS)
        return;
    // The table is kept in ascending key order with one entry per key: adding 20 to keys 10 and 30
    // stops at index 1 and inserts there.
    unsigned at = 0;
    while (at < m_crests.Count() && m_crests[at].key < upgrade->crestSortKey)
        ++at;
    if (at == m_crests.Count() || m_crests[at].key != upgrade->crestSortKey) {
        // An upgrade the server reports gone that was never counted.
        if (!DATA_CHECK_OK(delta > 0, "inventory: %s %u", "crestSortKey", upgrade->crestSortKey))
            return;
        m_crests.InsertAt(at) = {upgrade->crestSortKey, upgrade, {}};
    }
    uint32_t& count = m_crests[at].counts[outfit];
    // A count stops at 0 instead of wrapping. An entry whose counts have all dropped to 0 stays in
    // the table.
    if (delta > 0)
        ++count;
    else if (count)
        --count;
}

// Covers both fixed upgrade slots and the list. Adding and removing an item must use the same
// equipment slot with opposite deltas, or the outfit's counts drift; empty slots are ignored by
// AddCrest().
void CInventory::AddCrests(const CInvItem* item, uint32_t equipSlot, int delta) {
    AddCrest(item->GetUpgrade(0), equipSlot, delta);
    AddCrest(item->GetUpgrade(1), equipSlot, delta);
    for (const CInvItemDef* upgrade : item->GetUpgradeList())
        AddCrest(upgrade, equipSlot, delta);
}

uint32_t CInventory::GetCrestCount(const CInvItemDef* upgradeDef, uint32_t outfit) const {
    if (!upgradeDef || outfit >= CHAR_OUTFITS)
        return 0;
    uint32_t count = 0;
    for (const Crest& crest : m_crests) {
        if (crest.key == upgradeDef->crestSortKey)
            count = crest.counts[outfit];
    }
    // The helm the current locale does not wear does not count.
    const uint32_t unusedHelm = m_owner->GetCharLocale() == CHAR_LOCALE_AQUATIC ? 0 : 5;
    // The helm slots 0 and 5 belong to outfit 0, so the other outfits need no correction.
    if (outfit == 0 && m_equipmentSlots[unusedHelm]) {
        const CInvItem* helm = m_equipmentSlots[unusedHelm];
        // Each comparison adds 0 or 1, so an upgrade sitting in both fixed slots counts twice.
        // With a total of 5 and one in the unworn helm, the result is 4.
        uint32_t inHelm = (helm->GetUpgrade(0) == upgradeDef) + (helm->GetUpgrade(1) == upgradeDef);
        for (const CInvItemDef* upgrade : helm->GetUpgradeList())
            inHelm += upgrade == upgradeDef;
        count = count > inHelm ? count - inHelm : 0;
    }
    return count;
}

// ---- Forwarded item notifications ----

void CInventory::OnItemNotify(CInvItem* item, uint32_t position, uint32_t a, uint32_t b, uint32_t c) {
    // The position picks the event and with it the meaning of a, b and c. Unlisted positions are
    // dropped.
    switch (position) {
    case 0: Notify(&IInventoryNotify::OnItemStateChanged, a); break;
    case 2: Notify(&IInventoryNotify::OnItemDataChanged, a, b, c); break;
    case 7: Notify(&IInventoryNotify::OnItemStatusChanged, a, b); break;
    case 8: Notify(&IInventoryNotify::OnItemSkinChanged, a); break;
    case INV_ITEM_NOTIFY_COLORS: Notify(&IInventoryNotify::OnItemColorsChanged, a); break;
    // The inventory lets go of an item before the item goes away.
    case 9: ASSERTMSG(false, ""); break;
    case 10: Notify(&IInventoryNotify::OnItemAttributeChanged, a, b, c); break;
    case 11:
    case 12: {
        // For upgrade changes, a and b are the ids of the new and the old definition, with 0 for
        // none.
        const CInvItemDef* newUpgrade = a ? m_items->FindItemDef(a) : nullptr;
        const CInvItemDef* oldUpgrade = b ? m_items->FindItemDef(b) : nullptr;
        const uint32_t equipSlot = GetEquipSlotOf(item);
        // Only an equipped item affects the crests. They are corrected before the notification, so
        // a listener calling GetCrestCount() already sees the change.
        if (equipSlot != CHAR_EQUIP_SLOTS) {
            AddCrest(oldUpgrade, equipSlot, -1);
            AddCrest(newUpgrade, equipSlot, +1);
        }
        // Both events carry the same arguments; 11 reports a fixed upgrade slot, 12 the upgrade
        // list.
        if (position == 11)
            Notify(&IInventoryNotify::OnItemUpgradeSlotChanged, item, newUpgrade, oldUpgrade, c);
        else
            Notify(&IInventoryNotify::OnItemUpgradeListChanged, item, newUpgrade, oldUpgrade, c);
        break;
    }
    default: break;
    }
}

namespace {
// Initialised at compile time, so an opener installed during another file's static initialisation
// is not overwritten.
constinit ContainerDialogOpener s_containerDialogs = nullptr;
}  // namespace

// One opener serves the whole program: a later call replaces it, and null turns the dialogs off.
void CharCliSetContainerDialogOpener(ContainerDialogOpener open) { s_containerDialogs = open; }

void CharCliOpenContainerDialog(const CInvItemDef* container, const CInvItemDef* const* itemDefs, uint32_t count,
                                uint32_t totalSlots) {
    if (s_containerDialogs)
        s_containerDialogs(container, itemDefs, count, totalSlots);
}

}  // namespace CharClient
