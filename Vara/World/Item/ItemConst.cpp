// The item rules over definitions: tables, bindings, upgrades, restrictions.

#include "Vara/World/Item/ItemConst.h"

#include <algorithm>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Text/TextApi.h"
#include "Core/Basics/StrGuid.h"
#include "Services/File3/FileId.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"

using namespace ConstItem;

namespace {

// Reads a little-endian word at a byte offset into a record, going through the arena's range check
// rather than the raw pointer. A null record and a field outside the arena both give 0, so callers
// cannot tell a missing field from a stored 0.
uint32_t Word(const void* record, uint32_t offset) {
    const uint8_t* field = record ? ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}



// The weapon bits of an upgrade's applies-to mask, by weapon type; -1 for
// weapon types no upgrade names.
constexpr int8_t WEAPON_UPGRADE_BITS[ITEM_WEAPON_TYPES] = {19, 10, 5,  6,  4,  7,  9,  12, 13, -1, 14, 15,
                                                           18, 8,  20, 22, 16, -1, -1, 11, 17, 21, -1, -1};


// Values of the consumable's kind word. The list kind names its records through a counted list,
// the unlock kind through a single slot, so ItemConstCollectReferencedRecords follows them
// differently.
constexpr uint32_t CONSUMABLE_TYPE_LIST = 9;
constexpr uint32_t CONSUMABLE_TYPE_UNLOCK = 10;
constexpr uint32_t UNLOCK_TYPE_DYE = 4;
constexpr uint32_t UNLOCK_TYPE_OUTFIT = 6;

// The kinds that carry stats, upgrades and infusion slots.
bool HasEquipmentKind(const ItemConstDef& def) {
    return def.itemType == ITEM_TYPE_ARMOR || def.itemType == ITEM_TYPE_BACK || def.itemType == ITEM_TYPE_TRINKET ||
           def.itemType == ITEM_TYPE_WEAPON;
}

// A collection lists a record flagged as such and neither hidden (bit 2)
// nor withdrawn (bit 6).
bool IsListed(uint32_t flags) { return (flags & 0x1) && !(flags & 0x44); }

// Weapon kinds 22 and 23 have no model to show.
bool WeaponHasNoModel(uint32_t weaponType) { return weaponType == 22 || weaponType == 23; }

// The infusion slot kinds with a name: the name's text and the icons' file
// ids with the caller's flag set and clear.
struct InfusionSlotKind {
    uint32_t kind;
    uint32_t nameText;
    uint32_t iconSet, iconClear;
};
// Rows are matched by equality, not as a bit mask: kind 15 has a row of its own, while kind 3 has
// none and gets the unknown text and icon. Kind 15 shows the same icon whether the flag is set or
// clear.
constexpr InfusionSlotKind INFUSION_SLOT_KINDS[] = {{1, 278876, 0x01055999, 0x0105599A},
                                                    {2, 216685, 0x01030BC2, 0x01030BC5},
                                                    {4, 216671, 0x01030BC3, 0x01030BC6},
                                                    {8, 216668, 0x01030BC4, 0x01030BC7},
                                                    {15, 216686, 0x01030BC1, 0x01030BC1}};
constexpr uint32_t INFUSION_SLOT_TEXT = 216663;  // names its kind
constexpr uint32_t INFUSION_SLOT_UNKNOWN_TEXT = 47252;
constexpr uint32_t INFUSION_SLOT_UNKNOWN_ICON = 0x01030BC0;

// Professions 1 to 9 and the restriction bit each needs.
constexpr uint32_t PROFESSION_BITS[9] = {9, 14, 7, 12, 13, 8, 10, 11, 15};

}  // namespace

namespace {

// The kind data's words and slots; 0 (null) past what the record holds.
struct KindData {
    // Arena offset at which the block starts. 0 stands for no block, and then Word gives 0 and
    // Slot null without touching the arena.
    uint32_t offset;
    uint32_t Word(uint32_t at) const {
        const uint8_t* field = offset ? ContentArenaRange(offset + at, 4) : nullptr;
        return field ? BytesLoadLe32(field) : 0;
    }
    // Treats the word at this place as the arena offset of another record. Just the target's
    // header is checked to lie in the arena, so fields beyond it still need a checked read such as
    // the free Word function.
    const void* Slot(uint32_t at) const {
        const uint32_t target = Word(at);
        return target ? ContentArenaRange(target, ContentSchema::RECORD_HEADER_BYTES) : nullptr;
    }
};

// The equipment block has one layout but starts at a different place in the data of armor, back
// items, trinkets and weapons; at is that start, and the field offsets are added to it.
void ReadEquipment(const KindData& kind, uint32_t at, ItemConstDef* def) {
    using namespace ContentSchema;
    def->defaultStats = kind.Slot(at + EQUIPMENT_DEFAULT_STATS);
    def->selectableStats = kind.Slot(at + EQUIPMENT_SELECTABLE_STATS);
    def->defaultUpgrades[0] = kind.Slot(at + EQUIPMENT_UPGRADES);
    def->defaultUpgrades[1] = kind.Slot(at + EQUIPMENT_UPGRADES + 4);
    // The count comes from content, so it is capped before the loop below uses it to index
    // infusionSlotFlags.
    def->infusionSlotCount = std::min(kind.Word(at + EQUIPMENT_INFUSION_COUNT), INFUSION_SLOTS_MAX);
    for (uint32_t i = 0; i < def->infusionSlotCount; ++i)
        def->infusionSlotFlags[i] = kind.Word(at + EQUIPMENT_INFUSION_FLAGS + 4 * i);
}

// The first record of a list of record slots; 0 for an empty list.
uint32_t FirstListEntry(const KindData& kind, uint32_t listAt, uint32_t countAt) {
    // The count decides whether the list is empty, so a leftover list offset with count 0 still
    // gives 0. The result is the raw slot word, not a record pointer; ItemConstIsListConsumable
    // needs no more than whether it is nonzero.
    if (!kind.Word(countAt))
        return 0;
    const KindData list{kind.Word(listAt)};
    return list.offset ? list.Word(0) : 0;
}

}  // namespace

// The field holds the arena offset of UTF-16 text. The text is walked up to its terminator before
// the pointer is handed out, so a caller can read to the end without leaving the arena. No text,
// an unterminated one and an overlong one all give null.
const char16_t* ItemConstRecordText(const void* record, uint32_t offset) {
    const uint32_t text = record ? Word(record, offset) : 0;
    const char16_t* chars = text ? ContentArenaText(text) : nullptr;
    // Closed within the arena and RECORD_TEXT_MAX_CHARS, or none.
    for (uint32_t i = 0; chars && i <= ConstItem::RECORD_TEXT_MAX_CHARS; ++i) {
        // Each character is two bytes and is range checked before it is read. Index
        // RECORD_TEXT_MAX_CHARS is still visited, because a text of exactly that length has its
        // terminator there.
        const uint8_t* c = ContentArenaRange(text + 2 * i, 2);
        if (!c)
            return nullptr;
        if (!c[0] && !c[1])
            return chars;
    }
    return nullptr;
}

// Flattens an item record into def, which the rules below work on. def is cleared first, so a
// failed read leaves no values from an earlier item, and fields that do not belong to the item's
// kind keep their cleared value. Null and records of a type other than 25 give false.
bool ItemConstReadDef(const void* itemRecord, ItemConstDef* def) {
    using namespace ContentSchema;
    *def = {};
    if (!itemRecord || Word(itemRecord, RECORD_TYPE) != 25)
        return false;
    def->itemType = Word(itemRecord, ITEM_TYPE);
    def->flags = Word(itemRecord, ITEM_FLAGS);
    def->rarity = Word(itemRecord, ITEM_RARITY);
    def->requiredLevel = Word(itemRecord, ITEM_REQUIRED_LEVEL);
    def->itemLevel = Word(itemRecord, ITEM_LEVEL);
    def->valueScaling = Word(itemRecord, ITEM_VALUE_SCALING);
    def->fixedValue = Word(itemRecord, ITEM_FIXED_VALUE);
    def->restriction = Word(itemRecord, ITEM_RESTRICTION);
    def->restrictionMask = Word(itemRecord, ITEM_RESTRICTION_MASK);
    def->iconFile = ItemConstRecordText(itemRecord, ITEM_ICON_FILE);
    // The kind data is a separate block whose layout depends on itemType. An item without one is
    // still valid: the common fields are filled and the result is true.
    const KindData kind{Word(itemRecord, ITEM_TYPE_DATA)};
    if (!kind.offset)
        return true;
    // These four kinds keep the skin slot at the same place, so it is read once here, ahead of the
    // fields that differ by kind. The skin's icon is kept beside it for ItemConstGetIconFile.
    switch (def->itemType) {
    case ITEM_TYPE_ARMOR:
    case ITEM_TYPE_BACK:
    case ITEM_TYPE_GATHERING:
    case ITEM_TYPE_WEAPON:
        def->defaultSkin = kind.Slot(ITEM_DATA_SKIN);
        if (def->defaultSkin)
            def->defaultSkinIcon = ItemConstRecordText(def->defaultSkin, ITEM_ICON_FILE);
        break;
    default:
        break;
    }
    switch (def->itemType) {
    case ITEM_TYPE_ARMOR:
        def->armorType = kind.Word(ARMOR_DATA_TYPE);
        def->weightClass = kind.Word(ARMOR_DATA_WEIGHT);
        def->defenseScaleType = kind.Word(ARMOR_DATA_SCALING);
        def->fixedDefense = kind.Word(ARMOR_DATA_FIXED_DEFENSE);
        def->previewWord = kind.Word(ARMOR_DATA_PREVIEW);
        ReadEquipment(kind, ARMOR_DATA_EQUIPMENT, def);
        break;
    case ITEM_TYPE_BACK:
        ReadEquipment(kind, BACK_DATA_EQUIPMENT, def);
        break;
    case ITEM_TYPE_TRINKET:
        def->trinketType = kind.Word(TRINKET_DATA_KIND);
        ReadEquipment(kind, TRINKET_DATA_EQUIPMENT, def);
        break;
    case ITEM_TYPE_WEAPON:
        def->weaponType = kind.Word(ITEM_DATA_WEAPON_TYPE);
        def->powerScaleType = kind.Word(WEAPON_DATA_STRENGTH);
        def->fixedMinPower = kind.Word(WEAPON_DATA_MIN_POWER);
        def->fixedMaxPower = kind.Word(WEAPON_DATA_MAX_POWER);
        def->defenseScaleType = kind.Word(WEAPON_DATA_DEFENSE_SCALE);
        def->fixedDefense = kind.Word(WEAPON_DATA_FIXED_DEFENSE);
        ReadEquipment(kind, WEAPON_DATA_EQUIPMENT, def);
        break;
    case ITEM_TYPE_GATHERING:
        // kindSubType, kindFlags and maxUses are shared by several kinds and filled from different
        // places, so their values mean something only together with itemType.
        def->kindSubType = kind.Word(GATHERING_DATA_TYPE);
        def->maxUses = kind.Word(GATHERING_DATA_MAX_USES);
        def->kindFlags = kind.Word(GATHERING_DATA_FLAGS);
        // Gathering items have a stats slot but no equipment block, so selectableStats, the
        // default upgrades and the infusion slots stay cleared for them.
        def->defaultStats = kind.Slot(GATHERING_DATA_STATS);
        break;
    case ITEM_TYPE_TOOL:
        def->maxUses = kind.Word(TOOL_DATA_MAX_USES);
        def->kindSubType = kind.Word(TOOL_DATA_KIND);
        break;
    case ITEM_TYPE_CONSUMABLE:
        def->consumableType = kind.Word(CONSUMABLE_DATA_KIND);
        def->kindFlags = kind.Word(CONSUMABLE_DATA_FLAGS);
        def->unlockType = kind.Word(CONSUMABLE_DATA_UNLOCK_TYPE);
        def->unlocked = kind.Slot(CONSUMABLE_DATA_UNLOCKED);
        def->listFirst = FirstListEntry(kind, CONSUMABLE_DATA_LIST, CONSUMABLE_DATA_LIST_COUNT);
        // Kind 0 keeps its mode one step further away: the word is the offset of another block,
        // which is range checked before the mode is loaded. If either step fails, the mode keeps
        // its cleared value.
        if (def->consumableType == 0)
            if (const uint32_t change = kind.Word(CONSUMABLE_DATA_APPEARANCE_CHANGE))
                if (const uint8_t* mode = ContentArenaRange(change + APPEARANCE_CHANGE_MODE, 4))
                    def->appearanceChangeMode = BytesLoadLe32(mode);
        break;
    case ITEM_TYPE_CONTAINER: {
        def->kindFlags = kind.Word(CONTAINER_DATA_FLAGS);
        const uint32_t count = kind.Word(CONTAINER_DATA_COUNT);
        const uint32_t list = kind.Word(CONTAINER_DATA_CONTENTS);
        // The list must lie whole in the arena; a count past it reads none.
        def->contents = list && count ? ContentArenaRange(list, count * 4) : nullptr;
        // The count is kept at 0 whenever contents is null, so loops that run to contentCount need
        // no null test of their own.
        def->contentCount = def->contents ? count : 0;
        def->containerType = kind.Word(CONTAINER_DATA_TYPE);
        // The window's record must lie whole in the arena.
        if (const uint32_t ui = kind.Word(CONTAINER_DATA_UI); ui && ContentArenaRange(ui, CONTAINER_UI_BYTES)) {
            // The window's record is read with the same helper, now based at its own offset
            // instead of the kind data's.
            const KindData window{ui};
            def->containerKey = window.Slot(CONTAINER_UI_KEY);
            def->containerKeyCount = window.Word(CONTAINER_UI_KEY_COUNT);
            def->containerBaseImage = window.Word(CONTAINER_UI_BASE_IMAGE);
            def->containerLidImage = window.Word(CONTAINER_UI_LID_IMAGE);
        }
        break;
    }
    case ITEM_TYPE_BAG:
        def->bagSlots = kind.Word(BAG_DATA_SLOTS);
        break;
    case ITEM_TYPE_GIZMO:
        def->kindFlags = kind.Word(GIZMO_DATA_FLAGS);
        def->kindSubType = kind.Word(GIZMO_DATA_KIND);
        break;
    case ITEM_TYPE_UPGRADE_COMPONENT:
        def->kindFlags = kind.Word(UPGRADE_DATA_FLAGS);
        def->appliesToMask = kind.Word(UPGRADE_DATA_APPLIES_TO);
        def->infusionSlotMask = kind.Word(UPGRADE_DATA_INFUSION_MASK);
        def->statDef = kind.Slot(UPGRADE_DATA_STATS);
        break;
    default:
        break;
    }
    return true;
}

// Contents are stored as an array of 4-byte arena offsets, so entry 3 is read at byte 12. Null
// comes back for an index past the count, an empty slot or a target outside the arena.
// ItemConstReadDef and ItemConstCollectReferencedRecords both accept that null.
const void* ItemConstGetContent(const ItemConstDef& def, uint32_t index) {
    if (!def.contents || index >= def.contentCount)
        return nullptr;
    const uint32_t target = BytesLoadLe32(static_cast<const uint8_t*>(def.contents) + 4 * index);
    return target ? ContentArenaRange(target, ContentSchema::RECORD_HEADER_BYTES) : nullptr;
}

namespace {

// Compares record addresses, so two distinct records with the same type and data id both count.
// The search is linear over what has been collected so far.
bool Collected(const TArray<ItemConstRecordRef>& out, const void* record) {
    for (const ItemConstRecordRef& ref : out)
        if (ref.record == record)
            return true;
    return false;
}

// The records of a list of record slots at the kind data's offsets.
template <class F>
void ForEachListed(const KindData& kind, uint32_t listAt, uint32_t countAt, F fn) {
    const uint32_t count = kind.Word(countAt);
    const KindData list{kind.Word(listAt)};
    // fn is also called for empty or unreadable slots, with null, so the callback has to accept
    // it. A list offset of 0 runs no step, whatever the count says.
    for (uint32_t i = 0; list.offset && i < count; ++i)
        fn(list.Slot(4 * i));
}

}  // namespace

// Walks depth first from a record to the records it names, appending each to out ahead of its
// children. Entries already in out count as visited, so a caller who passes a filled array also
// keeps those from being followed again.
void ItemConstCollectReferencedRecords(const void* record, TArray<ItemConstRecordRef>* out) {
    using namespace ContentSchema;
    if (!record || !out || Collected(*out, record))
        return;
    // The record goes in before its children are followed, which is what ends a cycle: if
    // container A lists B and A, out becomes A, B, and the second visit to A returns at once.
    out->Add({Word(record, RECORD_TYPE), Word(record, RECORD_DATA_ID), record});
    ItemConstDef def;
    // Records that are not items, such as type 30, are collected but not followed further.
    if (!ItemConstReadDef(record, &def))
        return;
    // The kind data is opened again because the definition does not carry everything needed here:
    // it keeps just the first entry of a consumable's list and no skin for a mini pet.
    const KindData kind{Word(record, ITEM_TYPE_DATA)};
    switch (def.itemType) {
    case ITEM_TYPE_ARMOR:
    case ITEM_TYPE_BACK:
    case ITEM_TYPE_MINI_PET:
    case ITEM_TYPE_WEAPON:
        ItemConstCollectReferencedRecords(kind.Slot(ITEM_DATA_SKIN), out);
        break;
    case ITEM_TYPE_CONSUMABLE:
        if (def.consumableType == CONSUMABLE_TYPE_LIST)
            ForEachListed(kind, CONSUMABLE_DATA_LIST, CONSUMABLE_DATA_LIST_COUNT,
                          [&](const void* listed) { ItemConstCollectReferencedRecords(listed, out); });
        else if (def.consumableType == CONSUMABLE_TYPE_UNLOCK)
            ItemConstCollectReferencedRecords(kind.Slot(CONSUMABLE_DATA_UNLOCKED), out);
        break;
    case ITEM_TYPE_CONTAINER:
        for (uint32_t i = 0; i < def.contentCount; ++i)
            ItemConstCollectReferencedRecords(ItemConstGetContent(def, i), out);
        break;
    default:
        break;
    }
}

// ---- Binding and trade ----

uint32_t ItemConstGetAcquireBinding(const ItemConstDef& def) {
    // When both acquire flags are set, account binding wins. ItemConstGetUseBinding tests soul
    // binding first instead, so the two orders must not be merged.
    if (def.flags & ITEM_FLAG_ACCOUNT_BOUND_ON_ACQUIRE)
        return BINDING_ACCOUNT;
    return (def.flags & ITEM_FLAG_SOUL_BOUND_ON_ACQUIRE) ? BINDING_SOUL : BINDING_NONE;
}

// Gives the binding an item has once used. Kinds that are not listed in the switch keep their
// acquire binding. For the listed ones the flags for use go before those for acquiring, and with
// no flag set the uses or the rarity decide.
uint32_t ItemConstGetUseBinding(const ItemConstDef& def) {
    switch (def.itemType) {
    case ITEM_TYPE_ARMOR:
    case ITEM_TYPE_BACK:
    case ITEM_TYPE_BAG:
    case ITEM_TYPE_GATHERING:
    case ITEM_TYPE_TOOL:
    case ITEM_TYPE_TRINKET:
    case ITEM_TYPE_WEAPON:
        break;
    default:
        return ItemConstGetAcquireBinding(def);
    }
    if (def.flags & ITEM_FLAG_SOUL_BOUND_ON_USE)
        return BINDING_SOUL;
    if (def.flags & ITEM_FLAG_ACCOUNT_BOUND_ON_USE)
        return BINDING_ACCOUNT;
    if (def.flags & ITEM_FLAG_SOUL_BOUND_ON_ACQUIRE)
        return BINDING_SOUL;
    if (def.flags & ITEM_FLAG_ACCOUNT_BOUND_ON_ACQUIRE)
        return BINDING_ACCOUNT;
    // Both acquire flags have already returned above, so at this point the test can fail only on a
    // restriction, and a restricted item without binding flags stays unbound.
    if (!ItemConstIsDefTradable(def))
        return BINDING_NONE;
    uint32_t uses = 0;
    // A limited item with a single use stays unbound, since no use remains to bind; with 2 or more
    // it becomes soul bound. A count of 0 is no answer, and the rarity below decides.
    if (ItemConstGetUses(def, &uses) && uses)
        return uses < 2 ? BINDING_NONE : BINDING_SOUL;
    // Rarity 2 stays unbound and rarity 3 becomes soul bound.
    return def.rarity < 3 ? BINDING_NONE : BINDING_SOUL;
}

// Gives a text id, with 0 meaning that there is no binding line to show.
uint32_t ItemConstGetBindingText(uint32_t binding) {
    return binding == BINDING_ACCOUNT ? 331420 : binding == BINDING_SOUL ? 46390 : 0;
}

// A nonzero restriction word is enough to rule out trade, even when neither acquire flag is set.
// The flags for binding on use do not matter here.
bool ItemConstIsDefTradable(const ItemConstDef& def) {
    return !(def.flags & (ITEM_FLAG_ACCOUNT_BOUND_ON_ACQUIRE | ITEM_FLAG_SOUL_BOUND_ON_ACQUIRE)) && !def.restriction;
}

// True means the item counts its uses, and *uses is then its maximum, which may be 0. On false
// *uses is left untouched, so callers set it beforehand, as ItemConstGetUseBinding does.
bool ItemConstGetUses(const ItemConstDef& def, uint32_t* uses) {
    ASSERTMSG(uses, "uses");
    // Bit 0 of a gathering item's flags means that its uses are not counted. The same bit makes a
    // container or gizmo stackable, so the item type has to be tested first.
    if (def.itemType == ITEM_TYPE_GATHERING && !(def.kindFlags & 1)) {
        *uses = def.maxUses;
        return true;
    }
    if (def.itemType == ITEM_TYPE_TOOL) {
        *uses = def.maxUses;
        return true;
    }
    return false;
}

bool ItemConstIsStackable(const ItemConstDef& def) {
    switch (def.itemType) {
    case 3: case 5: case 8: case 11: case 16: case 17:
        return true;
    case ITEM_TYPE_CONTAINER:
    case ITEM_TYPE_GIZMO:
        return (def.kindFlags & 1) != 0;
    default:
        return false;
    }
}

bool ItemConstHasStats(const ItemConstDef& def) { return HasEquipmentKind(def); }

// Counts the slots for ordinary upgrades; infusion slots are counted apart by
// ItemConstGetInfusionSlotCount. A weapon of type 1 is two-handed and has 2, one of type 0 has 1,
// and kinds without equipment have 0.
uint32_t ItemConstGetUpgradeSlotCount(const ItemConstDef& def) {
    if (def.itemType == ITEM_TYPE_ARMOR || def.itemType == ITEM_TYPE_BACK || def.itemType == ITEM_TYPE_TRINKET)
        return 1;
    if (ItemConstIsWeapon(def))
        return ItemConstIsTwoHandedWeapon(def.weaponType) ? 2 : 1;
    return 0;
}

bool ItemConstIsTwoHandedWeapon(uint32_t weaponType) {
    switch (weaponType) {
    case 1: case 2: case 3: case 6: case 9: case 10: case 12: case 18: case 19: case 20: case 21:
        return true;
    default:
        return false;
    }
}

// The sub type is numbered separately for each kind, so 3 counts for a gizmo and 2 for a tool.
bool ItemConstIsSalvageItem(const ItemConstDef& def) {
    return (def.itemType == ITEM_TYPE_GIZMO && def.kindSubType == 3) ||
           (def.itemType == ITEM_TYPE_TOOL && def.kindSubType == 2);
}

// ---- Upgrades ----

uint32_t ItemConstCountInfusionSlots(const ItemConstDef& def, uint32_t mask) {
    uint32_t count = 0;
    const uint32_t slots = std::min(def.infusionSlotCount, INFUSION_SLOTS_MAX);
    // A slot with no flags ends the count, even if later slots have some: flags 1, 0, 1 with mask
    // 1 give 1. A slot that shares several bits with the mask still counts once.
    for (uint32_t i = 0; i < slots && def.infusionSlotFlags[i]; ++i)
        count += (def.infusionSlotFlags[i] & mask) != 0;
    return count;
}

// A coarse test by item type, for when no particular item is at hand. An upgrade for one armor
// weight or one weapon type passes for the whole kind; ItemConstCanApplyUpgrade tests the exact
// bit.
bool ItemConstUpgradeFitsItemType(uint32_t itemType, const ItemConstDef& upgrade) {
    const uint32_t mask = upgrade.appliesToMask;
    switch (itemType) {
    case ITEM_TYPE_ARMOR:
        return (mask & 0x7) != 0;
    case ITEM_TYPE_BACK:
    case ITEM_TYPE_TRINKET:
        return (mask & 0x8) != 0;
    case ITEM_TYPE_WEAPON:
        return (mask & 0x7FFFF0) != 0;  // bits 4 to 22
    default:
        return false;
    }
}

// Checks, in turn, that categories and level agree, that a suitable infusion slot exists if the
// upgrade needs one, and that the applies-to mask names the exact armor weight or weapon type. A
// negative slotIndex asks about the item as a whole rather than one slot.
bool ItemConstCanApplyUpgrade(const ItemConstDef& def, const ItemConstDef& upgrade, int slotIndex) {
    DATA_CHECK(upgrade.itemType == ITEM_TYPE_UPGRADE_COMPONENT, false, "item: upgrade of item type %u",
               upgrade.itemType);
    // Item and upgrade must share at least one category bit; other common flags do not count. The
    // upgrade's level may equal the item's but not exceed it, so a level 80 upgrade is refused on
    // a level 78 item.
    if (!(def.flags & upgrade.flags & ITEM_FLAG_UPGRADE_CATEGORIES) || upgrade.requiredLevel > def.requiredLevel)
        return false;
    const uint32_t slotMask = upgrade.infusionSlotMask;
    // A nonzero mask marks an upgrade that goes into infusion slots. With slot flags 1 and 2 and
    // mask 2, slotIndex -1 and 1 pass, while 0 is refused because that slot has the wrong kind.
    if (slotMask) {
        if (!ItemConstCountInfusionSlots(def, slotMask))
            return false;
        if (slotIndex >= 0) {
            // Converted after the sign test, so that a negative index is never taken for a huge
            // slot number.
            const auto index = static_cast<uint32_t>(slotIndex);
            if (index >= std::min(def.infusionSlotCount, INFUSION_SLOTS_MAX) ||
                !(def.infusionSlotFlags[index] & slotMask))
                return false;
        }
    } else if (def.flags & ITEM_FLAG_NO_UPGRADE_WITHOUT_MASK) {
        // An upgrade that needs no infusion slot is turned away by items carrying this flag.
        return false;
    }
    int bit = -1;
    switch (def.itemType) {
    case ITEM_TYPE_ARMOR:
        // Weight classes are not in bit order: class 1 uses bit 1, class 2 bit 2 and class 3 bit
        // 0. Another class leaves -1 and fits nothing.
        bit = def.weightClass == 1 ? 1 : def.weightClass == 2 ? 2 : def.weightClass == 3 ? 0 : -1;
        break;
    case ITEM_TYPE_BACK:
    case ITEM_TYPE_TRINKET:
        bit = 3;
        break;
    case ITEM_TYPE_WEAPON:
        // The type comes from content and is checked before it indexes the table. Type 0 gives bit
        // 19, so the upgrade's mask must contain 0x80000.
        bit = def.weaponType < ITEM_WEAPON_TYPES ? WEAPON_UPGRADE_BITS[def.weaponType] : -1;
        break;
    default:
        break;
    }
    // The test for -1 has to come first, because shifting by a negative count is undefined.
    return bit >= 0 && (upgrade.appliesToMask >> bit & 1) != 0;
}

// Tells whether the look of one item may go onto another. Missing definitions are sorted out
// first, then differing item types, so the detailed comparisons below always compare like with
// like.
uint32_t ItemConstGetTransmutability(const ItemConstDef* skin, const ItemConstDef* item) {
    if (!skin || !item)
        return TRANSMUTABILITY_MISSING;
    if (skin->itemType != item->itemType)
        return TRANSMUTABILITY_WRONG_ITEM_TYPE;
    switch (item->itemType) {
    case ITEM_TYPE_ARMOR:
        // Armor can differ in piece and in weight at once, so the two results are combined as
        // bits, and a full match gives 0.
        return (skin->armorType != item->armorType ? TRANSMUTABILITY_OTHER_TYPE : 0) |
               (skin->weightClass != item->weightClass ? TRANSMUTABILITY_OTHER_WEIGHT : 0);
    case ITEM_TYPE_BACK:
        return TRANSMUTABILITY_GOOD;
    case ITEM_TYPE_WEAPON:
        return skin->weaponType == item->weaponType ? TRANSMUTABILITY_GOOD : TRANSMUTABILITY_OTHER_TYPE;
    default:
        break;
    }
    // Skins of other kinds come from content: nothing to dress them on.
    (void)DataCheckFailed(__FILE__, __LINE__, "item: no skins for item type %u", item->itemType);
    return TRANSMUTABILITY_WRONG_ITEM_TYPE;
}

// ---- Restrictions ----

bool ItemConstCanProfessionUse(const ItemConstDef& def, uint32_t profession) {
    // Bits 7 to 15 belong to the professions, so a low half below 128 names none of them and
    // everyone may use the item. This comes before the profession check, so an unrestricted item
    // passes even for a profession number outside 1 to 9.
    if ((def.restrictionMask & 0xFFFF) < 128)
        return true;
    DATA_CHECK(profession >= 1 && profession <= 9, false, "item: profession %u", profession);
    // Profession 1 needs bit 9: mask 0x200 lets it through and refuses profession 2, which needs
    // bit 14.
    return (def.restrictionMask >> PROFESSION_BITS[profession - 1] & 1) != 0;
}

bool ItemConstCanRaceUse(uint32_t mask, uint32_t race) {
    // Bits 2 to 6 stand for races 0 to 4. With none of them set there is no race limit; otherwise
    // mask 0x10 admits race 2 alone.
    if (!(mask & 0x7C))
        return true;
    DATA_CHECK(race <= 4, false, "item: race %u", race);
    return (mask >> (2 + race) & 1) != 0;
}

bool ItemConstCanSexUse(uint32_t mask, uint32_t sex) {
    // Bits 0 and 1 limit the sex, and with neither set the item is open to everyone.
    if (!(mask & 0x3))
        return true;
    DATA_CHECK(sex <= 2, false, "item: sex %u", sex);
    // The bits run opposite to the numbers: sex 0 needs bit 1 and sex 1 needs bit 0. Sex 2 is a
    // valid value but passes no restricted mask, not even one with both bits set.
    return sex == 0 ? (mask & 0x2) != 0 : sex == 1 ? (mask & 0x1) != 0 : false;
}

bool ItemConstIsWeaponType17Or18(const ItemConstDef& def) {
    return ItemConstIsWeapon(def) && (def.weaponType == 17 || def.weaponType == 18);
}

bool ItemConstIsTraitGuide(const ItemConstDef& def) { return def.itemType == ITEM_TYPE_TRAIT_GUIDE; }

uint32_t ItemConstGetInfusionSlotCount(const ItemConstDef& def) {
    // Kinds without equipment give 0 whatever the field holds, and ItemConstGetInfusionSlotFlags
    // takes its bound from here. Unlike ItemConstCountInfusionSlots, slots without flags are
    // included.
    return HasEquipmentKind(def) ? std::min(def.infusionSlotCount, INFUSION_SLOTS_MAX) : 0;
}

uint32_t ItemConstGetInfusionSlotFlags(const ItemConstDef& def, uint32_t index) {
    // An index past the count gives 0, the same as a slot that has no flags.
    return index < ItemConstGetInfusionSlotCount(def) ? def.infusionSlotFlags[index] : 0;
}

const void* ItemConstGetDefaultStats(const ItemConstDef& def) {
    // Gathering items are let through besides the equipment kinds because ItemConstReadDef fills
    // their default stats from a slot of their own.
    return HasEquipmentKind(def) || def.itemType == ITEM_TYPE_GATHERING ? def.defaultStats : nullptr;
}

const void* ItemConstGetSelectableStats(const ItemConstDef& def) {
    return HasEquipmentKind(def) || def.itemType == ITEM_TYPE_GATHERING ? def.selectableStats : nullptr;
}

const void* ItemConstGetDefaultUpgrade(const ItemConstDef& def, uint32_t which) {
    DATA_CHECK(which < 2, nullptr, "item: default upgrade %u", which);
    return HasEquipmentKind(def) ? def.defaultUpgrades[which] : nullptr;
}

// The first default upgrade takes precedence, and the second is used only when the first is
// missing. Null means the item has neither.
const void* ItemConstGetDefaultUpgradeOrOther(const ItemConstDef& def) {
    const void* first = ItemConstGetDefaultUpgrade(def, 0);
    return first ? first : ItemConstGetDefaultUpgrade(def, 1);
}

// ---- Skins and icons ----

const void* ItemConstGetDefaultSkin(const ItemConstDef* def) {
    if (!def)
        return nullptr;
    switch (def->itemType) {
    case ITEM_TYPE_ARMOR:
    case ITEM_TYPE_BACK:
    case ITEM_TYPE_GATHERING:
    case ITEM_TYPE_WEAPON:
        return def->defaultSkin;
    default:
        return nullptr;
    }
}

const char16_t* ItemConstGetIconFile(const ItemConstDef& def) {
    // Gathering items are left out on purpose of this test: they can have a default skin, yet they
    // show their own icon.
    const bool skinned = def.itemType == ITEM_TYPE_ARMOR || def.itemType == ITEM_TYPE_BACK || ItemConstIsWeapon(def);
    // Both the skin and its icon text must have been readable; otherwise the item falls back to
    // its own icon instead of showing none.
    if (skinned && def.defaultSkin && def.defaultSkinIcon)
        return def.defaultSkinIcon;
    return def.iconFile;
}

bool ItemConstIsSkinListed(const ItemConstDef* skin) {
    DATA_CHECK(skin, false, "skinDef");
    // Flags 0x01 are listed, while 0x05 and 0x41 are not, because bit 2 or bit 6 takes the record
    // out again.
    return IsListed(skin->flags);
}

bool ItemConstIsMiniPetListed(const ItemConstDef* miniPet) {
    DATA_CHECK(miniPet, false, "minipetDef");
    return IsListed(miniPet->flags);
}

// For this and the next two kinds a null definition simply counts as not listed, whereas skins and
// mini pets report it as a data error.
bool ItemConstIsFinisherListed(const ItemConstDef* finisher) { return finisher && IsListed(finisher->flags); }
bool ItemConstIsGliderSkinListed(const ItemConstDef* glider) { return glider && IsListed(glider->flags); }
bool ItemConstIsMailCarrierListed(const ItemConstDef* mailCarrier) {
    return mailCarrier && IsListed(mailCarrier->flags);
}

// ---- Previews ----

bool ItemConstIsListConsumable(const ItemConstDef& def) {
    // An empty list does not count, since listFirst is then 0. Whether the entry leads to a
    // readable record is not tested here.
    return def.itemType == ITEM_TYPE_CONSUMABLE && def.consumableType == CONSUMABLE_TYPE_LIST && def.listFirst;
}

// Answers from the definition alone, without loading a model. A container can be previewed as soon
// as one of its contents can.
bool ItemConstCanPreview(const ItemConstDef& def) {
    switch (def.itemType) {
    case ITEM_TYPE_ARMOR:
        return def.previewWord != 0;
    case ITEM_TYPE_CONSUMABLE:
        if (ItemConstIsListConsumable(def))
            return true;
        return def.consumableType == CONSUMABLE_TYPE_UNLOCK &&
               (def.unlockType == UNLOCK_TYPE_DYE || def.unlockType == UNLOCK_TYPE_OUTFIT);
    case ITEM_TYPE_CONTAINER:
        // Containers inside containers are not opened.
        for (uint32_t i = 0; i < def.contentCount; ++i) {
            ItemConstDef content;
            // The container test stands before the recursive call, which keeps the recursion to
            // one level even if a container lists itself. An unreadable entry fails the read and
            // is passed over.
            if (ItemConstReadDef(ItemConstGetContent(def, i), &content) && content.itemType != ITEM_TYPE_CONTAINER &&
                ItemConstCanPreview(content))
                return true;
        }
        return false;
    case ITEM_TYPE_WEAPON:
        return !WeaponHasNoModel(def.weaponType);
    case ITEM_TYPE_BACK:
    case ITEM_TYPE_MINI_PET:
        return true;
    default:
        return false;
    }
}

// Applies the armor, back and weapon rules of ItemConstCanPreview to a skin's definition; here the
// remaining kinds have no preview.
bool ItemConstCanPreviewSkin(const ItemConstDef* skin) {
    DATA_CHECK(skin, false, "skinDef");
    switch (skin->itemType) {
    case ITEM_TYPE_ARMOR:
        return skin->previewWord != 0;
    case ITEM_TYPE_BACK:
        return true;
    case ITEM_TYPE_WEAPON:
        return !WeaponHasNoModel(skin->weaponType);
    default:
        return false;
    }
}

// ---- Infusion slots ----

TextCoded ItemConstGetInfusionSlotText(uint32_t slotKind) {
    // The kind's name is encoded first and then passed as a parameter into the surrounding text,
    // so both parts stay text ids until the result is decoded.
    for (const InfusionSlotKind& kind : INFUSION_SLOT_KINDS)
        if (kind.kind == slotKind)
            return TextEncodeStrWithParams(INFUSION_SLOT_TEXT,
                                           {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextEncodeStr(kind.nameText))});
    return TextEncodeStr(INFUSION_SLOT_UNKNOWN_TEXT);
}

uint32_t ItemConstGetInfusionSlotIconFileId(uint32_t slotKind, bool flag) {
    for (const InfusionSlotKind& kind : INFUSION_SLOT_KINDS)
        if (kind.kind == slotKind)
            return flag ? kind.iconSet : kind.iconClear;
    return INFUSION_SLOT_UNKNOWN_ICON;
}

void ItemConstGetInfusionSlotIcon(uint32_t slotKind, bool flag, char16_t* fileName) {
    FileConvertIdToPath(ItemConstGetInfusionSlotIconFileId(slotKind, flag), 0, fileName);
}

// Fills out with the colour shifts of one preset entry and returns a bit for each slot written.
// Slots without a bit are left untouched in out, so the caller must go by the mask: colours in
// slots 0 and 2 give 5. An index past the preset's count gives 0.
uint32_t ItemConstGetPresetDyes(const void* preset, uint32_t index, CharColorShift out[PRESET_ENTRY_COLORS]) {
    ASSERTMSG(preset, "preset");
    if (!preset || index >= Word(preset, PRESET_ENTRY_COUNT))
        return 0;
    const uint32_t entries = Word(preset, PRESET_ENTRIES);
    const uint32_t entry = entries + index * PRESET_ENTRY_BYTES;
    // The whole entry is checked at once, which is why the loop can load each slot without testing
    // the range result for null.
    if (!entries || !ContentArenaRange(entry, PRESET_ENTRY_BYTES))
        return 0;
    constexpr uint32_t DYE_MATERIAL = 1;
    uint32_t set = 0;
    for (uint32_t slot = 0; slot < PRESET_ENTRY_COLORS; ++slot) {
        const uint32_t colorSlot = BytesLoadLe32(ContentArenaRange(entry + 4 * slot, 4));
        // An empty slot is normal and passed over quietly, while a slot leading to something other
        // than a dye colour is reported; in both cases the remaining slots are still read.
        if (!colorSlot)
            continue;
        const void* colorDef = ContentArenaRange(colorSlot, ContentSchema::RECORD_HEADER_BYTES);
        if (!DATA_CHECK_OK(colorDef && Word(colorDef, ContentSchema::RECORD_TYPE) == Content::CONTENT_TYPE_DYE_COLOR,
                           "ItemConstGetPresetDyes: colorDef"))
            continue;
        out[slot] = DyeColorGetMaterialShift(colorDef, DYE_MATERIAL);
        set |= 1u << slot;
    }
    return set;
}

// ---- Underlayers ----

bool ItemConstGetDefaultUnderlayers(uint32_t race, uint32_t sex, ItemConstUnderlayers* out) {
    *out = ItemConstUnderlayers{};
    // Both come from the server's character record.
    DATA_CHECK(race < CHAR_RACES && sex < 2, false, "ItemConstGetDefaultUnderlayers: race %u sex %u", race, sex);
    // The two pieces are the same for every race and sex; those arguments are checked but do not
    // choose between variants.
    out->upper = Token64(UNDERLAYER_UPPER_PIECE);
    out->lower = Token64(UNDERLAYER_LOWER_PIECE);
    const Content::CContext* content = ContentContext();
    for (uint32_t slot = 0; slot < COLOR_SLOTS; ++slot) {
        Guid guid;
        GuidFromStr(UNDERLAYER_COLOR_GUIDS[slot], &guid);
        // Without a content context each lookup gives null, so the check below reports every slot
        // and leaves its colour unset.
        const void* colorDef = content ? content->FindByGuid(guid) : nullptr;
        if (DATA_CHECK_OK(colorDef && Word(colorDef, ContentSchema::RECORD_TYPE) == Content::CONTENT_TYPE_DYE_COLOR,
                          "ItemConstGetDefaultUnderlayers: colorDef %s", UNDERLAYER_COLOR_GUIDS[slot]))
            out->colors[slot] = colorDef;
    }
    // True means that race and sex were valid, not that every colour was found, so callers must
    // expect unset entries in colors.
    return true;
}
