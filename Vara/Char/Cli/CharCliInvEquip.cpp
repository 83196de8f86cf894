// The inventory's equip rules: whether an item may go into an equipment
// slot and why not (the failed-rule mask), and which slot an item would take.

#include "Core/Basics/Assert.h"
#include "Vara/Char/CharEquipRules.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvMsg.h"

namespace CharClient {

namespace {

// Decides locally whether an equip is allowed before anything is sent. CheckEquipRules tests a
// definition and skin against one slot and collects a mask of failed rules; CanEquipItem wraps it
// with checks on the owner's state, the item's location and the item it would displace.
// FindEquipSlotForItem runs CanEquipItem over the slots to pick one, while CanEquipAnywhere uses
// the bare rules, so it also works for a definition with no item behind it. RequestEquipItem turns
// a passed check into a request and leaves m_equipmentSlots unchanged.
constexpr uint32_t FAIL_NO_SLOT = 0x0004;
// The FAIL_ bits travel in the same mask as the CHAR_EQUIP_FAIL_ values, so a new one must not
// overlap either group. The STATE_ bits below belong to the owner's state flags instead.
constexpr uint32_t FAIL_STATE = 0x4000;
constexpr uint32_t FAIL_LOCKED = 0x8000;
constexpr uint32_t STATE_BUSY = 0x20;
constexpr uint32_t STATE_GATHERING = 0x80;
constexpr uint32_t ITEM_FLAG_ONE_PER_PAIR = 0x40000;
constexpr uint32_t TEXT_EQUIP_BUSY = 169522;
constexpr uint32_t TEXT_EQUIP_LEVEL = 271090;
constexpr uint32_t CHAT_CHANNEL_EQUIP = 14;
constexpr uint32_t CHAT_STYLE_EQUIP = 8;

bool IsOffHandSlot(uint32_t slot) {
    return slot == 28 || slot == 30 || slot == 32 || slot == 33 || slot == 51 || slot == 53;
}

// The other slot of the pairs an item flagged one-per-pair may not fill twice.
uint32_t PairedSlot(uint32_t slot) {
    constexpr uint32_t PAIRS[][2] = {{19, 20}, {21, 22}, {24, 25}, {27, 28}, {29, 30}, {31, 32}};
    for (const auto& pair : PAIRS) {
        if (pair[0] == slot)
            return pair[1];
        if (pair[1] == slot)
            return pair[0];
    }
    // CHAR_EQUIP_SLOTS means the slot has no partner; test for it before indexing
    // m_equipmentSlots.
    return CHAR_EQUIP_SLOTS;
}

}  // namespace

// Failures accumulate instead of stopping at the first, so the mask can name several rules at
// once. It is written on success too, as 0.
bool CInventory::CheckEquipRules(const CInvItemDef* itemDef, const void* skin, uint32_t equipSlot,
                                 uint32_t* flags) const {
    ASSERTMSG(itemDef, "itemDef != NULL");
    ASSERTMSG(equipSlot < CHAR_EQUIP_SLOTS, "equipSlot < CHAR_EQUIP_SLOTS");
    uint32_t fail = 0;
    if (itemDef->record)
        ConstCharItemFitsSlot(itemDef->record, equipSlot, &fail);
    else
        fail |= CHAR_EQUIP_FAIL_TYPE;
    // A monster's inventory knows only the slot rule.
    if (m_owner->IsPlayer() && itemDef->record) {
        uint32_t mainHand = 0, offHand = 0;
        m_owner->GetWeaponMasks(&mainHand, &offHand);
        ConstCharWeaponProficiency(skin ? skin : itemDef->record, skin != nullptr, mainHand, offHand, equipSlot,
                                   &fail);
        // Waived armor skips only the usability test; the slot and proficiency rules still count.
        if (!(itemDef->itemType == ItemType::ARMOR && m_owner->IsArmorWaived())) {
            CharUseRestrictions restrictions = {};
            m_owner->GetUseRestrictions(&restrictions.value1, &restrictions.value2);
            ConstCharItemUsable(itemDef->record, skin, m_owner->GetLevel(), m_owner->GetProfession(), restrictions,
                                &fail);
        }
    }
    if (flags)
        *flags = fail;
    return fail == 0;
}

// A false result may come with a mask of 0, since several refusals below set no reason. Callers
// must test the return value, not the mask.
bool CInventory::CanEquipItem(const CInvItem* item, uint32_t equipSlot, uint32_t* flags) const {
    ASSERTMSG(item, "item");
    uint32_t unused = 0;
    uint32_t& fail = flags ? *flags : unused;
    fail = 0;
    // This comes before the slot range check, so for slot 51 an owner below the level gets the
    // level reason, not the group one.
    if (IsOffHandSlot(equipSlot) && m_owner->IsBelowOffHandLevel()) {
        fail = CHAR_EQUIP_FAIL_LEVEL;
        return false;
    }
    if (equipSlot >= 40 && equipSlot <= 58) {
        fail = CHAR_EQUIP_FAIL_GROUP;
        return false;
    }
    if (m_owner->GetStateFlags() & STATE_BUSY) {
        fail = FAIL_STATE;
        return false;
    }
    if ((m_owner->GetStateFlags() & STATE_GATHERING) && ConstCharEquipSlotToGatherType(equipSlot) != GATHERING_TYPES)
        return false;
    if (m_owner->IsEquipmentLocked()) {
        fail = FAIL_LOCKED;
        return false;
    }
    if (!ContainsItem(item))
        return false;
    if (item->GetLocationType() == ConstItem::LOCATION_INVENTORY_ACCOUNT && !item->IsAccountUsable())
        return false;
    // The upper bound here protects the m_equipmentSlots[equipSlot] read below.
    if ((equipSlot >= 8 && equipSlot <= 13) || equipSlot == 27 || equipSlot == 28 || equipSlot >= CHAR_EQUIP_SLOTS)
        return false;
    // An equipped item moving into an occupied slot sends that slot's item
    // to the item's own slot, where it must fit or find room.
    uint32_t kept = 0;
    const uint32_t currentSlot = GetEquipSlotOf(item);
    const CInvItem* displaced = m_equipmentSlots[equipSlot];
    // For example, moving an item from slot 19 to an occupied slot 20 tests the displaced item
    // against slot 19. An item that is not equipped yet skips this, as it has no slot to give
    // back.
    if (currentSlot != CHAR_EQUIP_SLOTS && displaced && displaced != item) {
        uint32_t displacedFail = 0;
        if (!CheckEquipRules(displaced->GetDef(), displaced->GetSkin(), currentSlot, &displacedFail) &&
            !CanAddItem(displaced))
            kept = displacedFail;
    }
    uint32_t ruleFail = 0;
    // The rule check stands first so that ruleFail is filled even when kept already refuses the
    // move; the caller then gets both sets of reasons.
    if (!CheckEquipRules(item->GetDef(), item->GetSkin(), equipSlot, &ruleFail) || kept) {
        fail = kept | ruleFail;
        return false;
    }
    if (item->GetDef()->itemType == ItemType::ARMOR && item->GetDef()->clothing) {
        fail = CHAR_EQUIP_FAIL_GROUP;
        return false;
    }
    if (item->GetDef()->itemType == ItemType::WEAPON && item->GetWeaponStateA() && !item->GetWeaponStateB())
        return false;
    if (item->GetDef()->itemFlags & ITEM_FLAG_ONE_PER_PAIR) {
        const uint32_t other = PairedSlot(equipSlot);
        // The same item in the partner slot is no duplicate, so it can move from 19 to 20. Two
        // items count as equal when they share a definition pointer.
        if (other != CHAR_EQUIP_SLOTS && m_equipmentSlots[other] && m_equipmentSlots[other] != item &&
            m_equipmentSlots[other]->GetDef() == item->GetDef())
            return false;
    }
    return true;
}

bool CInventory::CanEquipAnywhere(const CInvItemDef* itemDef, const void* skin, uint32_t* flags) const {
    ASSERTMSG(itemDef, "sourceItemDef");
    uint32_t unused = 0;
    uint32_t& fail = flags ? *flags : unused;
    fail = 0;
    if (m_owner->IsPlayer() && m_owner->MapRefusesItem(itemDef)) {
        fail = CHAR_EQUIP_FAIL_GROUP;
        return false;
    }
    uint32_t all = 0;
    bool typeEverywhere = true;
    for (uint32_t slot = 0; slot < CHAR_EQUIP_SLOTS; ++slot) {
        uint32_t slotFail = 0;
        if (CheckEquipRules(itemDef, skin, slot, &slotFail))
            return true;
        all |= slotFail;
        typeEverywhere = typeEverywhere && (slotFail & CHAR_EQUIP_FAIL_TYPE);
    }
    // A type mismatch in some slots is normal, so that bit is dropped. If one slot fails on level
    // and all others on type, only the level is reported; if every slot fails on type,
    // FAIL_NO_SLOT is added.
    fail = (all & ~CHAR_EQUIP_FAIL_TYPE) | (typeEverywhere ? FAIL_NO_SLOT : 0);
    ASSERTMSG(all, "failedRuleFlagsUnion");
    return false;
}

bool CInventory::IsWeaponSlotAvailable(uint32_t equipSlot) const {
    const uint32_t set = ConstCharInventoryGetWeaponSetFromSlot(equipSlot);
    return set == CHAR_WEAPON_SETS || m_owner->IsWeaponSetAvailable(set);
}

// The first pass takes the lowest empty slot, even in an available weapon set that is not
// selected. The second accepts occupied slots, but weapon slots only in the selected sets or the
// toy set. CHAR_EQUIP_SLOTS means nothing fits.
uint32_t CInventory::FindEquipSlotForItem(const CInvItem* item) const {
    ASSERTMSG(item, "item");
    for (uint32_t slot = 0; slot < CHAR_EQUIP_SLOTS; ++slot) {
        if (m_equipmentSlots[slot] || slot == 26 || slot == 27 || slot == 28 || !IsWeaponSlotAvailable(slot))
            continue;
        const uint32_t otherHand = CharEquipSlotOtherHand(slot);
        const CInvItem* other = otherHand != CHAR_EQUIP_SLOTS ? m_equipmentSlots[otherHand] : nullptr;
        // A two-handed item on either side needs the other hand empty. The second pass has no such
        // test, so a slot skipped here can still be chosen there.
        if (other && (item->IsTwoHanded() || other->IsTwoHanded()))
            continue;
        if (CanEquipItem(item, slot))
            return slot;
    }
    for (uint32_t slot = 0; slot < CHAR_EQUIP_SLOTS; ++slot) {
        if (slot == 26 || slot == 27 || slot == 28 || !IsWeaponSlotAvailable(slot))
            continue;
        const uint32_t set = ConstCharInventoryGetWeaponSetFromSlot(slot);
        const bool setOk = set == CHAR_WEAPON_SETS || set == m_selectedAquaticSet || set == m_selectedLandSet ||
                           set == CHAR_WEAPON_SET_TOY;
        if (setOk && CanEquipItem(item, slot))
            return slot;
    }
    return CHAR_EQUIP_SLOTS;
}

bool CInventory::RequestEquipItem(CInvItem* item, uint32_t equipSlot) {
    uint32_t fail = 0;
    // Only the busy state and level failures produce a chat line; other refusals return false
    // silently.
    if (!CanEquipItem(item, equipSlot, &fail)) {
        if (fail & FAIL_STATE)
            m_owner->PostChatLine(CHAT_CHANNEL_EQUIP, TEXT_EQUIP_BUSY, CHAT_STYLE_EQUIP);
        else if (fail & CHAR_EQUIP_FAIL_LEVEL)
            m_owner->PostChatLine(CHAT_CHANNEL_EQUIP, TEXT_EQUIP_LEVEL, CHAT_STYLE_EQUIP);
        return false;
    }
    Send(InvReq105{105, item->GetId(), equipSlot});
    Notify(&IInventoryNotify::OnEquipRequested, item, equipSlot);
    return true;
}

}  // namespace CharClient
