#pragma once
// What each inventory, core-stats, endurance and health message does to its
// component, one function per message. The message handler finds the
// character and its component (a missing one drops the message); these
// functions look up the items the message names, check the fields and call
// the component's update. A failed check is logged and the message dropped;
// the functions return whether the update was applied.
//
// They take any packed record with the message's field names (the records
// of CharCliInvMsg.h, or the message table's own with the same layout).
// Packed fields are copied (uint32_t{...}) before they reach a function that
// takes its arguments by reference: a reference to them may be misaligned.

#include <cstdint>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Vara/Char/Cli/CharCliHealth.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliStats.h"

namespace CharClient {

namespace InvApplyDetail {

inline CInvItem* RequiredItem(IItemContext& items, uint32_t itemId) {
    CInvItem* item = items.FindItem(itemId);
    return DATA_CHECK_OK(item, "inventory message: %s (id %u)", "item", itemId) ? item : nullptr;
}

// A placement from loot or a vendor first makes the item the character's own.
inline void MarkOwnedFrom(CInvItem* item, uint32_t quiet) {
    if (quiet == ConstItem::LOCATION_LOOTABLE || quiet == ConstItem::LOCATION_VENDOR)
        item->SetOwned();
}

}  // namespace InvApplyDetail

// ---- Inventory (the rows of messages 202 to 238) ----

template <class M>  // 202
bool ApplyAddToInventory(CInventory& inv, IItemContext& items, const M& msg) {
    CInvItem* item = InvApplyDetail::RequiredItem(items, msg.itemId);
    if (!item)
        return false;
    InvApplyDetail::MarkOwnedFrom(item, msg.quiet);
    return inv.AddToInventory(item, msg.slotIndex, msg.quiet);
}

template <class M>  // 203
bool ApplyItemSignal(CInventory& inv, IItemContext& items, const M& msg) {
    CInvItem* item = InvApplyDetail::RequiredItem(items, msg.itemId);
    if (item)
        inv.NotifyItemSignal(item);
    return item != nullptr;
}

template <class M>  // 204
bool ApplyAddToOverflow(CInventory& inv, IItemContext& items, const M& msg) {
    CInvItem* item = InvApplyDetail::RequiredItem(items, msg.itemId);
    if (!item)
        return false;
    InvApplyDetail::MarkOwnedFrom(item, msg.quiet);
    return inv.AddToOverflow(item, msg.slotIndex, msg.quiet);
}

template <class M>  // 205
bool ApplyAddToQuickslot(CInventory& inv, IItemContext& items, const M& msg) {
    CInvItem* item = InvApplyDetail::RequiredItem(items, msg.itemId);
    if (!item)
        return false;
    InvApplyDetail::MarkOwnedFrom(item, msg.quiet);
    return inv.AddToQuickslot(item, msg.quiet);
}

template <class M>  // 206
bool ApplyItemReceived(CInventory& inv, IItemContext& items, const M& msg) {
    CInvItem* item = items.FindItem(msg.itemId);
    if (item)
        inv.NotifyItemReceived(item, msg.count);
    return item != nullptr;
}

// 207, on the inventory of the controlled player's character: up to ten
// (definition, count) pairs; a definition the content lacks stays null.
template <class M>
bool ApplyItemList(CInventory& inv, IItemContext& items, const M& msg) {
    constexpr uint32_t MAX_ENTRIES = 10;
    DATA_CHECK(msg.entriesCount <= MAX_ENTRIES, false, "inventory message: %u list entries", uint32_t{msg.entriesCount});
    InvItemListEntry entries[MAX_ENTRIES];
    for (uint32_t i = 0; i < msg.entriesCount; ++i)
        entries[i] = {msg.entries[i].count, items.FindItemDef(msg.entries[i].itemDefId), msg.entries[i].itemDefId};
    inv.NotifyItemList(entries, msg.entriesCount, msg.kind, msg.value);
    return true;
}

// 212, on the inventory of the controlled character: opens a container.
template <class M>
bool ApplyOpenContainer(CInventory& inv, IItemContext& items, const M& msg) {
    constexpr uint32_t MAX_ENTRIES = 10;
    const CInvItemDef* container = items.FindItemDef(msg.containerDefId);
    DATA_CHECK(container, false, "inventory message: %s (id %u)", "containerDef", uint32_t{msg.containerDefId});
    DATA_CHECK(msg.itemDefsCount <= MAX_ENTRIES, false, "inventory message: %s",
               "newCount >= m_count && newCount <= m_alloc");
    uint32_t ids[MAX_ENTRIES] = {};
    if (msg.itemDefsCount)
        std::memcpy(ids, msg.itemDefs, msg.itemDefsCount * sizeof(uint32_t));
    const CInvItemDef* defs[MAX_ENTRIES] = {};
    for (uint32_t i = 0; i < msg.itemDefsCount; ++i)
        defs[i] = items.FindItemDef(ids[i]);
    inv.ForwardDialogRequest(container, defs, msg.itemDefsCount, msg.value);
    return true;
}

// 438, on the inventory of the controlled character.
template <class M>
bool ApplyStoreItemDialog(CInventory& inv, IItemContext& items, const M& msg) {
    const CInvItemDef* def = items.FindItemDef(msg.itemDefId);
    DATA_CHECK(def, false, "inventory message: %s (id %u)", "gsItemDef", uint32_t{msg.itemDefId});
    inv.ForwardDialogValue(def);
    return true;
}

template <class M>  // 211
bool ApplyRemoveBag(CInventory& inv, IItemContext& items, const M& msg) {
    CInvItem* bag = InvApplyDetail::RequiredItem(items, msg.bagItemId);
    return bag && inv.RemoveBag(bag);
}

inline bool ApplyInventoryAck(CInventory& inv) {  // 213
    inv.SendInventoryAck();
    return true;
}

template <class M>  // 214
bool ApplyAddToEquipment(CInventory& inv, IItemContext& items, const M& msg) {
    CInvItem* item = InvApplyDetail::RequiredItem(items, msg.itemId);
    return item && inv.AddToEquipment(item, msg.equipSlot);
}

template <class M>  // 215
bool ApplyPlaceItem(CInventory& inv, IItemContext& items, const M& msg) {
    CInvItem* item = items.FindItem(msg.itemId);
    DATA_CHECK(item, false, "inventory message: %s (id %u)", "sourceItem", uint32_t{msg.itemId});
    return inv.PlaceItem(item, msg.destType, msg.destSlot);
}

template <class M>  // 216
bool ApplyServerValueA(CInventory& inv, const M& msg) {
    inv.SetServerValueA(msg.value);
    return true;
}

template <class M>  // 217
bool ApplyInventoryTimerPeriod(CInventory& inv, const M& msg) {
    inv.SetInventoryTimerPeriod(msg.value);
    return true;
}

template <class M>  // 219: the byte is not read; the flag flips
bool ApplyToggleInventoryTimer(CInventory& inv, const M&) {
    inv.ToggleInventoryTimer();
    return true;
}

template <class M>  // 220
bool ApplyToggleLootEffect(CInventory& inv, const M&) {
    inv.ToggleLootEffect();
    return true;
}

template <class M>  // 221
bool ApplyRemoveItem(CInventory& inv, IItemContext& items, const M& msg) {
    CInvItem* item = InvApplyDetail::RequiredItem(items, msg.itemId);
    return item && inv.RemoveItem(item);
}

template <class M>  // 222
bool ApplyAccountSlotCount(CInventory& inv, const M& msg) {
    return inv.SetAccountSlotCount(msg.count);
}

template <class M>  // 223
bool ApplyActiveOutfit(CInventory& inv, const M& msg) {
    return inv.SetActiveOutfit(msg.outfit);
}

template <class M>  // 224
bool ApplyGatheringSlot(CInventory& inv, const M& msg) {
    return inv.SetGatheringSlot(msg.gatherSlot);
}

template <class M>  // 225
bool ApplyActiveWeaponSet(CInventory& inv, const M& msg) {
    return inv.SetActiveWeaponSet(msg.weaponSet);
}

template <class M>  // 226: bag item 0 empties the bag slot
bool ApplySetBag(CInventory& inv, IItemContext& items, const M& msg) {
    CInvItem* bag = nullptr;
    if (msg.bagItemId && !(bag = InvApplyDetail::RequiredItem(items, msg.bagItemId)))
        return false;
    return inv.SetBag(msg.bagIndex, bag);
}

template <class M>  // 227
bool ApplyBagSlotCount(CInventory& inv, const M& msg) {
    return inv.SetBagSlotCount(msg.count);
}

template <class M>  // 228
bool ApplyUnlockBits(CInventory& inv, const M& msg) {
    uint32_t words[CHAR_INVENTORY_UNLOCK_WORDS_MAX] = {};
    DATA_CHECK(msg.unlockBitsCount <= CHAR_INVENTORY_UNLOCK_WORDS_MAX, false, "inventory message: %u unlock words",
               uint32_t{msg.unlockBitsCount});
    if (msg.unlockBitsCount)
        std::memcpy(words, msg.unlockBits, msg.unlockBitsCount * sizeof(uint32_t));
    return inv.SetUnlockBits(words, msg.unlockBitsCount);
}

template <class M>  // 229
bool ApplySelectedWeaponSet(CInventory& inv, const M& msg) {
    return inv.SetSelectedWeaponSet(msg.locale, msg.weaponSet);
}

template <class M>  // 230
bool ApplySharedSlotCount(CInventory& inv, const M& msg) {
    return inv.SetSharedSlotCount(msg.count, false);
}

template <class M>  // 231
bool ApplyInventorySlotCount(CInventory& inv, const M& msg) {
    return inv.SetInventorySlotCount(msg.count);
}

template <class M>  // 232
bool ApplyServerValueC(CInventory& inv, const M& msg) {
    inv.SetServerValueC(msg.value);
    return true;
}

template <class M>  // 233
bool ApplyContainerItem(CInventory& inv, IItemContext& items, const M& msg) {
    CInvItem* item = InvApplyDetail::RequiredItem(items, msg.itemId);
    if (item)
        inv.NotifyContainerItem(item);
    return item != nullptr;
}

template <class M>  // 234
bool ApplyEquipBag(CInventory& inv, IItemContext& items, const M& msg) {
    CInvItem* bag = items.FindItem(msg.bagItemId);
    DATA_CHECK(bag, false, "inventory message: %s (id %u)", "bagItem", uint32_t{msg.bagItemId});
    return inv.EquipBag(msg.bagIndex, bag);
}

template <class M>  // 235
bool ApplySwapItems(CInventory& inv, IItemContext& items, const M& msg) {
    CInvItem* source = items.FindItem(msg.sourceItemId);
    CInvItem* dest = items.FindItem(msg.destItemId);
    return inv.SwapItems(source, dest);
}

template <class M>  // 236
bool ApplyRemoveFromEquipment(CInventory& inv, IItemContext& items, const M& msg) {
    CInvItem* item = InvApplyDetail::RequiredItem(items, msg.itemId);
    return item && inv.RemoveFromEquipment(item);
}

template <class M>  // 237
bool ApplyUnequipBag(CInventory& inv, const M& msg) {
    return inv.UnequipBag(msg.bagIndex, msg.destType, msg.destSlot);
}

template <class M>  // 238
bool ApplyItemDefReceived(CInventory& inv, IItemContext& items, const M& msg) {
    const CInvItemDef* def = items.FindItemDef(msg.itemDefId);
    DATA_CHECK(def, false, "inventory message: %s (id %u)", "itemDef", uint32_t{msg.itemDefId});
    inv.NotifyItemDefReceived(def);
    return true;
}

// ---- Core stats (146 to 157) ----

namespace InvApplyDetail {

template <class M>
void ApplyCoreStatsHead(CCoreStats& stats, const M& msg) {
    uint8_t appearance[CHAR_APPEARANCES];
    std::memcpy(appearance, msg.appearance, CHAR_APPEARANCES);
    stats.SetAppearanceData(appearance);
    stats.SetLevel(msg.level);
    stats.SetSidekickLevel(msg.sidekickLevel);
    stats.SetProfession(msg.profession);
}

}  // namespace InvApplyDetail

// 146, on the core stats the character has just created. A refused level
// or attribute leaves the rest of the message applied.
template <class M>
bool ApplyFullCoreStats(CCoreStats& stats, const M& msg) {
    InvApplyDetail::ApplyCoreStatsHead(stats, msg);
    stats.SetExperience(msg.experience, 0, CHAR_EXPERIENCE_REASON_FULL);
    stats.SetCoreFloats(msg.a, msg.b, msg.c);
    // Entry 0 is carried but means no attribute.
    for (uint32_t a = 1; a < CHAR_ATTRIBUTE_COUNT; ++a) {
        stats.SetEarnedAttribute(a, msg.attributes[a].earned);
        stats.SetAttributeValue(a, msg.attributes[a].value);
        stats.SetEffectiveAttribute(a, msg.attributes[a].effective);
    }
    return true;
}

template <class M>  // 147
bool ApplyShortCoreStats(CCoreStats& stats, const M& msg) {
    InvApplyDetail::ApplyCoreStatsHead(stats, msg);
    return true;
}

template <class M>  // 149
bool ApplyAppearance(CCoreStats& stats, const M& msg) {
    uint8_t appearance[CHAR_APPEARANCES];
    std::memcpy(appearance, msg.appearance, CHAR_APPEARANCES);
    stats.SetAppearanceData(appearance);
    return true;
}

template <class M>  // 150
bool ApplyBonusExperience(CCoreStats& stats, const M& msg) {
    return stats.SetBonusExperience(msg.bonusExperience);
}

template <class M>  // 151
bool ApplyEarnedAttribute(CCoreStats& stats, const M& msg) {
    return stats.SetEarnedAttribute(msg.attribute, msg.value);
}

template <class M>  // 152
bool ApplyLevel(CCoreStats& stats, const M& msg) {
    return stats.SetLevel(msg.level);
}

template <class M>  // 153
bool ApplyEffectiveAttribute(CCoreStats& stats, const M& msg) {
    return stats.SetEffectiveAttribute(msg.attribute, msg.effective) &&
           stats.SetAttributeValue(msg.attribute, msg.value);
}

template <class M>  // 154
bool ApplySidekickLevel(CCoreStats& stats, const M& msg) {
    return stats.SetSidekickLevel(msg.sidekickLevel);
}

template <class M>  // 155
bool ApplyExperience(CCoreStats& stats, const M& msg) {
    stats.SetExperience(msg.experience, msg.bonusPart, msg.reason);
    return true;
}

template <class M>  // 156
bool ApplyCoreFloats(CCoreStats& stats, const M& msg) {
    stats.SetCoreFloats(msg.a, msg.b, msg.c);
    return true;
}

template <class M>  // 157
bool ApplyProfession(CCoreStats& stats, const M& msg) {
    stats.SetProfession(msg.profession);
    return true;
}

// ---- Death penalty, endurance and health ----

template <class M>  // 168
bool ApplyDeathPenalty(CDeathPenalty& penalty, const M& msg) {
    penalty.SetValue(msg.value);
    return true;
}

template <class M>  // 175
bool ApplyEndurancePoints(CEndurance& endurance, const M& msg) {
    return endurance.SetPoints(msg.points);
}

template <class M>  // 176
bool ApplyEnduranceMaximums(CEndurance& endurance, const M& msg) {
    endurance.SetMaximums(msg.a, msg.maximum);
    return true;
}

// 186; the handler resolves the skill and the source agent (a source agent
// id that finds no agent drops the message there).
template <class M>
bool ApplyHealthChange(CHealth& health, const M& msg) {
    return health.ApplyHealthChange(msg.healthDelta, msg.decayingDelta, msg.kind, msg.skillId, msg.sourceAgentId,
                                    msg.value);
}

// 187: the seven floats in the order the health takes them (1, 2, 3, 4, 7,
// 5, 6 of the message). The character creates the health with them when it
// has none (after CHealth::Check), else hands them to ApplyHealthRecord.
template <class M>
HealthValues HealthValuesOf(const M& msg) {
    return {msg.health, msg.maxHealth, msg.regen, msg.decaying, msg.decayingMax, msg.decayElapsed, msg.decayAmount};
}

template <class M>
bool ApplyHealthRecord(CHealth& health, const M& msg) {
    return health.Update(HealthValuesOf(msg));
}

template <class M>  // 188
bool ApplyHealthValues(CHealth& health, const M& msg) {
    // Each value is checked on its own; a refused one leaves the others applied.
    const bool a = health.SetHealth(msg.health);
    const bool b = health.SetDecayingValue(msg.decaying);
    const bool c = health.SetDecay(msg.amount, msg.elapsed);
    return a && b && c;
}

template <class M>  // 190
bool ApplyHealthMaximums(CHealth& health, const M& msg) {
    const bool a = health.SetMaxHealth(msg.maximum);
    const bool b = health.SetDecayingMax(msg.decayingMaximum);
    return a && b;
}

template <class M>  // 191
bool ApplyHealthRegen(CHealth& health, const M& msg) {
    return health.SetHealthRegen(msg.rate);
}

}  // namespace CharClient
