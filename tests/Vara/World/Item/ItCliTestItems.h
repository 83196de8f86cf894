#pragma once
// Generated item content the item tests, the fuzz target and the benchmark
// share: one item definition of every item type 0 to 18 (data id 100 +
// type) with its kind data, and a few variants; stat records, skins and a
// dye colour they name.

#include <cstdint>
#include <map>
#include <string>

#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"

namespace ItCliTestItems {

constexpr uint32_t DEF_BASE = 100;
constexpr uint32_t Def(uint32_t type) { return DEF_BASE + type; }
constexpr uint32_t GATHERING_UNLIMITED = 206;
constexpr uint32_t CONTAINER_UNSTACKED = 204;  // holds a tool
constexpr uint32_t CONTAINER_NESTED = 205;     // holds the container of type 4
constexpr uint32_t LIST_CONSUMABLE = 303;      // lists the weapon and stat record A
constexpr uint32_t GIZMO_UNSTACKED = 207;
// Containers that open in a window: one whose key is the trophy (two per
// opening), one without its pictures, one that names itself as its key.
constexpr uint32_t CONTAINER_WINDOW = 208, CONTAINER_WINDOW_NO_ART = 209, CONTAINER_WINDOW_SELF_KEY = 210;
constexpr uint32_t CHEST_BASE_FILE = 0x01000301, CHEST_LID_FILE = 0x01000302;
constexpr uint32_t UPGRADE_B = 217;
constexpr uint32_t DYE_UNLOCK = 300;
constexpr uint32_t DYE_UNLOCK_LATER = 301;
constexpr uint32_t DYE_UNLOCK_HIDDEN = 302;
constexpr uint32_t STATS_A = 1, STATS_B = 2;
constexpr uint32_t SKIN_ARMOR = 1, SKIN_BACK = 2, SKIN_WEAPON = 3;
constexpr uint32_t DYE_A = 77, DYE_HIDDEN = 78;
constexpr uint32_t WEAPON_TYPE = 5;
constexpr uint32_t TOOL_USES = 25, GATHERING_USES = 10;
constexpr uint32_t BAG_SLOTS = 12;
// Display fields: the weapon's name text, icons of the armour skin and the
// trinket, the model files of the weapon skin and of the back skin (the
// gathering tool's look).
constexpr uint32_t WEAPON_NAME_TEXT = 5000;
// Unlock consumables of unlock types 0 to 10 (UNLOCK_BASE + type, each
// unlocking stat record B), one of type 5 without its record, and a plain
// consumable a restricted player may use (kind flags bit 1).
constexpr uint32_t UNLOCK_BASE = 310, UNLOCK_MISSING = 321, UNRESTRICTED = 322;
// Consumables with an appearance-change record of mode 4: one of kind 0,
// and one of another kind (the record is a kind-0 consumable's only).
constexpr uint32_t NAME_CHANGE = 323, NAME_CHANGE_OTHER_KIND = 324;
constexpr uint32_t WEAPON_FILE_A = 0x01000101, WEAPON_FILE_B = 0x01000102, BACK_FILE_A = 0x01000201;
constexpr uint32_t DYE_COLOR_TYPE = 125;

inline void Add(CContentPackBuilder& pack, uint32_t ns) {
    using namespace ContentSchema;
    for (uint32_t type : {25u, 26u, 49u, DYE_COLOR_TYPE})
        pack.SetStandardTypeInfo(type);
    // A slot at content offset 0 would read as none.
    (void)pack.AddBytes(8);
    const auto record = [&](uint32_t type, uint32_t id, uint32_t bytes) {
        return pack.RecordOffset(pack.AddStandardRecord(type, ns, nullptr, 0, id, u"Items.Test", nullptr, bytes));
    };
    const uint32_t stats[2] = {record(26, STATS_A, RECORD_HEADER_BYTES + 8), record(26, STATS_B, RECORD_HEADER_BYTES + 8)};
    uint32_t skins[3];
    const uint32_t skinTypes[3] = {0, 1, 18};
    for (uint32_t i = 0; i < 3; ++i) {
        skins[i] = record(49, SKIN_ARMOR + i, SKIN_RECORD_BYTES);
        pack.SetU32(skins[i] + SKIN_TYPE, skinTypes[i]);
    }
    pack.SetTextSlot(skins[0] + ITEM_ICON_FILE, u"armour-skin.tex");
    pack.SetU32(skins[2] + SKIN_FILE_A, WEAPON_FILE_A);
    pack.SetU32(skins[2] + SKIN_FILE_B, WEAPON_FILE_B);
    pack.SetU32(skins[1] + SKIN_FILE_A, BACK_FILE_A);
    const uint32_t dyes[2] = {record(DYE_COLOR_TYPE, DYE_A, RECORD_HEADER_BYTES),
                              record(DYE_COLOR_TYPE, DYE_HIDDEN, RECORD_HEADER_BYTES)};
    std::map<uint32_t, uint32_t> items;  // data id -> record offset
    const auto item = [&](uint32_t id, uint32_t type, uint32_t dataBytes, uint32_t flags = 0) {
        const uint32_t at = record(25, id, ITEM_RECORD_BYTES);
        items[id] = at;
        pack.SetU32(at + ITEM_TYPE, type);
        pack.SetU32(at + ITEM_FLAGS, flags);
        pack.SetU32(at + ITEM_RARITY, 3);
        pack.SetU32(at + ITEM_REQUIRED_LEVEL, 10);
        pack.SetU32(at + ITEM_LEVEL, 20);
        const uint32_t data = pack.AddBytes(dataBytes);
        pack.SetLocalSlot(at + ITEM_TYPE_DATA, data);
        return data;
    };
    const auto equipment = [&](uint32_t data, uint32_t at) {
        pack.SetLocalSlot(data + at + EQUIPMENT_DEFAULT_STATS, stats[0]);
        pack.SetU32(data + at + EQUIPMENT_INFUSION_COUNT, 2);
        pack.SetU32(data + at + EQUIPMENT_INFUSION_FLAGS, 4);
        pack.SetU32(data + at + EQUIPMENT_INFUSION_FLAGS + 4, 8);
    };
    uint32_t containers[3] = {};
    uint32_t keyedWindow = 0;
    for (uint32_t type = 0; type < 19; ++type) {
        switch (type) {
        case 0: {
            const uint32_t data = item(Def(type), type, ARMOR_DATA_EQUIPMENT + EQUIPMENT_BYTES);
            pack.SetLocalSlot(data + ITEM_DATA_SKIN, skins[0]);
            pack.SetU32(data + ARMOR_DATA_TYPE, 2);
            pack.SetU32(data + ARMOR_DATA_WEIGHT, 3);
            pack.SetU32(data + ARMOR_DATA_PREVIEW, 1);
            equipment(data, ARMOR_DATA_EQUIPMENT);
            break;
        }
        case 1: {
            const uint32_t data = item(Def(type), type, BACK_DATA_EQUIPMENT + EQUIPMENT_BYTES);
            pack.SetLocalSlot(data + ITEM_DATA_SKIN, skins[1]);
            equipment(data, BACK_DATA_EQUIPMENT);
            break;
        }
        case 15: {
            const uint32_t data = item(Def(type), type, TRINKET_DATA_EQUIPMENT + EQUIPMENT_BYTES);
            pack.SetTextSlot(items[Def(type)] + ITEM_ICON_FILE, u"trinket.tex");
            pack.SetU32(data + TRINKET_DATA_KIND, 1);
            equipment(data, TRINKET_DATA_EQUIPMENT);
            break;
        }
        case 18: {
            const uint32_t data = item(Def(type), type, WEAPON_DATA_EQUIPMENT + EQUIPMENT_BYTES);
            pack.SetLocalSlot(data + ITEM_DATA_SKIN, skins[2]);
            pack.SetU32(items[Def(type)] + ITEM_NAME_TEXT, WEAPON_NAME_TEXT);
            pack.SetU32(data + ITEM_DATA_WEAPON_TYPE, WEAPON_TYPE);
            pack.SetU32(data + WEAPON_DATA_STRENGTH, 1);
            pack.SetU32(data + WEAPON_DATA_MIN_POWER, 90);
            pack.SetU32(data + WEAPON_DATA_MAX_POWER, 110);
            equipment(data, WEAPON_DATA_EQUIPMENT);
            break;
        }
        case 6: {
            const uint32_t data = item(Def(type), type, GATHERING_DATA_BYTES);
            pack.SetLocalSlot(data + ITEM_DATA_SKIN, skins[1]);
            pack.SetU32(data + GATHERING_DATA_MAX_USES, GATHERING_USES);
            pack.SetLocalSlot(data + GATHERING_DATA_STATS, stats[1]);
            const uint32_t unlimited = item(GATHERING_UNLIMITED, type, GATHERING_DATA_BYTES);
            pack.SetU32(unlimited + GATHERING_DATA_FLAGS, 1);
            break;
        }
        case 13: {
            const uint32_t data = item(Def(type), type, TOOL_DATA_BYTES);
            pack.SetU32(data + TOOL_DATA_MAX_USES, TOOL_USES);
            pack.SetU32(data + TOOL_DATA_KIND, 2);
            break;
        }
        case 4:
            containers[0] = item(Def(type), type, CONTAINER_DATA_BYTES);
            pack.SetU32(containers[0] + CONTAINER_DATA_FLAGS, 1);
            containers[1] = item(CONTAINER_UNSTACKED, type, CONTAINER_DATA_BYTES);
            containers[2] = item(CONTAINER_NESTED, type, CONTAINER_DATA_BYTES);
            for (uint32_t id : {CONTAINER_WINDOW, CONTAINER_WINDOW_NO_ART, CONTAINER_WINDOW_SELF_KEY}) {
                const uint32_t data = item(id, type, CONTAINER_DATA_BYTES);
                pack.SetU32(data + CONTAINER_DATA_TYPE, 2);
                const uint32_t window = pack.AddBytes(CONTAINER_UI_BYTES);
                pack.SetU32(window + CONTAINER_UI_KEY_COUNT, 2);
                if (id != CONTAINER_WINDOW_NO_ART) {
                    pack.SetU32(window + CONTAINER_UI_BASE_IMAGE, CHEST_BASE_FILE);
                    pack.SetU32(window + CONTAINER_UI_LID_IMAGE, CHEST_LID_FILE);
                }
                if (id == CONTAINER_WINDOW_SELF_KEY)
                    pack.SetLocalSlot(window + CONTAINER_UI_KEY, items[id]);
                if (id == CONTAINER_WINDOW)
                    keyedWindow = window;
                pack.SetLocalSlot(data + CONTAINER_DATA_UI, window);
            }
            break;
        case 2:
            pack.SetU32(item(Def(type), type, BAG_DATA_BYTES) + BAG_DATA_SLOTS, BAG_SLOTS);
            break;
        case 11:
            pack.SetLocalSlot(item(Def(type), type, 4) + ITEM_DATA_SKIN, skins[1]);
            break;
        case 7:
            pack.SetU32(item(Def(type), type, GIZMO_DATA_BYTES) + GIZMO_DATA_FLAGS, 1);
            (void)item(GIZMO_UNSTACKED, type, GIZMO_DATA_BYTES);
            // An icon text longer than a path: read as none.
            pack.SetTextSlot(items[GIZMO_UNSTACKED] + ITEM_ICON_FILE, std::u16string(300, u'a').c_str());
            break;
        case 17: {
            for (uint32_t id : {Def(type), UPGRADE_B}) {
                const uint32_t data = item(id, type, UPGRADE_DATA_BYTES);
                pack.SetU32(data + UPGRADE_DATA_APPLIES_TO, 0x7FFFFF);
                pack.SetLocalSlot(data + UPGRADE_DATA_STATS, stats[1]);
            }
            break;
        }
        default:
            (void)item(Def(type), type, CONSUMABLE_DATA_BYTES);
            break;
        }
    }
    // Record lists: the containers' contents and a list consumable's records.
    const auto list = [&](uint32_t data, uint32_t listAt, uint32_t countAt, std::initializer_list<uint32_t> offsets) {
        const uint32_t slots = pack.AddBytes(4 * static_cast<uint32_t>(offsets.size()));
        uint32_t i = 0;
        for (uint32_t offset : offsets)
            pack.SetLocalSlot(slots + 4 * i++, offset);
        pack.SetLocalSlot(data + listAt, slots);
        pack.SetU32(data + countAt, i);
    };
    list(containers[0], CONTAINER_DATA_CONTENTS, CONTAINER_DATA_COUNT, {items[Def(13)], items[Def(1)]});
    list(containers[1], CONTAINER_DATA_CONTENTS, CONTAINER_DATA_COUNT, {items[Def(13)]});
    list(containers[2], CONTAINER_DATA_CONTENTS, CONTAINER_DATA_COUNT, {items[Def(4)]});
    // The windowed container's key: the trophy.
    pack.SetLocalSlot(keyedWindow + CONTAINER_UI_KEY, items[Def(16)]);
    const uint32_t listed = item(LIST_CONSUMABLE, 3, CONSUMABLE_DATA_BYTES);
    pack.SetU32(listed + CONSUMABLE_DATA_KIND, 9);
    list(listed, CONSUMABLE_DATA_LIST, CONSUMABLE_DATA_LIST_COUNT, {items[Def(18)], stats[0]});
    // Dye unlocks: a later one of the same dye replaces the first; a hidden
    // one (flags bit 0) is not looked at.
    const struct {
        uint32_t id, dye, flags;
    } unlocks[] = {{DYE_UNLOCK, 0, 0}, {DYE_UNLOCK_LATER, 0, 0}, {DYE_UNLOCK_HIDDEN, 1, 1}};
    for (uint32_t type = 0; type <= 10; ++type) {
        const uint32_t data = item(UNLOCK_BASE + type, 3, CONSUMABLE_DATA_BYTES);
        pack.SetU32(data + CONSUMABLE_DATA_KIND, 10);
        pack.SetU32(data + CONSUMABLE_DATA_UNLOCK_TYPE, type);
        pack.SetLocalSlot(data + CONSUMABLE_DATA_UNLOCKED, stats[1]);
    }
    const uint32_t missing = item(UNLOCK_MISSING, 3, CONSUMABLE_DATA_BYTES);
    pack.SetU32(missing + CONSUMABLE_DATA_KIND, 10);
    pack.SetU32(missing + CONSUMABLE_DATA_UNLOCK_TYPE, 5);
    pack.SetU32(item(UNRESTRICTED, 3, CONSUMABLE_DATA_BYTES) + CONSUMABLE_DATA_FLAGS, 2);
    for (uint32_t id : {NAME_CHANGE, NAME_CHANGE_OTHER_KIND}) {
        const uint32_t data = item(id, 3, CONSUMABLE_DATA_BYTES);
        const uint32_t change = pack.AddBytes(APPEARANCE_CHANGE_BYTES);
        pack.SetU32(change + APPEARANCE_CHANGE_MODE, 4);
        pack.SetLocalSlot(data + CONSUMABLE_DATA_APPEARANCE_CHANGE, change);
        if (id == NAME_CHANGE_OTHER_KIND)
            pack.SetU32(data + CONSUMABLE_DATA_KIND, 7);
    }
    for (const auto& u : unlocks) {
        const uint32_t data = item(u.id, 3, CONSUMABLE_DATA_BYTES, u.flags);
        pack.SetU32(data + CONSUMABLE_DATA_KIND, 10);
        pack.SetU32(data + CONSUMABLE_DATA_UNLOCK_TYPE, 4);
        pack.SetLocalSlot(data + CONSUMABLE_DATA_UNLOCKED, dyes[u.dye]);
    }
}

}  // namespace ItCliTestItems
