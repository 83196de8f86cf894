#pragma once
// The records the link codes name: items (a sword, a harpoon of a weapon
// type that may not be linked, a coat, a rune), skins that suit them or not,
// a skill, a point of interest, a WvW objective and its map, a recipe.

#include <cstdint>
#include <cstring>

#include "Core/Basics/StrGuid.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Item/ItemConst.h"

namespace DlTest {

constexpr uint32_t SWORD = 100;     // weapon, type 5
constexpr uint32_t HARPOON = 101;   // weapon, type 17: not linkable
constexpr uint32_t COAT = 102;      // armour, type 3, weight 2
constexpr uint32_t RUNE = 103;      // an upgrade
constexpr uint32_t SWORD_SKIN = 200;
constexpr uint32_t COAT_SKIN = 201;
constexpr uint32_t HEAVY_COAT_SKIN = 202;  // weight 3
constexpr uint32_t SKILL = 300;
constexpr uint32_t POI = 400;
constexpr uint32_t OBJECTIVE = 500;
constexpr uint32_t MAP = 600;
constexpr uint32_t RECIPE = 700;

inline void DlTestWriteContent(CContentPackBuilder* pack) {
    using namespace ContentSchema;
    const auto Number = [](uint32_t n) {
        Guid guid = {};
        std::memcpy(&guid, &n, 4);
        guid.data4[7] = 0xD1;
        return guid;
    };
    for (uint32_t type : {11u, 25u, 30u, 37u, 47u, 49u, 65u})
        pack->SetStandardTypeInfo(type);
    const uint32_t ns = pack->AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    uint32_t n = 0;
    const auto add = [&](uint32_t type, uint32_t id, const char16_t* name, uint32_t bytes) {
        const Guid guid = Number(++n);
        return pack->RecordOffset(pack->AddStandardRecord(type, ns, &guid, 0, id, name, nullptr, bytes));
    };
    // Type data: armour type at 4, weight at 8; a weapon's type at 8.
    const auto gear = [&](uint32_t type, uint32_t id, uint32_t itemType, uint32_t word4, uint32_t word8) {
        const bool skin = type == 49;
        const uint32_t record = add(type, id, nullptr, skin ? SKIN_RECORD_BYTES : ITEM_RECORD_BYTES);
        const uint32_t data = pack->AddBytes(ITEM_DATA_BYTES);
        pack->SetU32(data + 4, word4);
        pack->SetU32(data + 8, word8);
        pack->SetU32(record + (skin ? SKIN_TYPE : ITEM_TYPE), itemType);
        pack->SetLocalSlot(record + (skin ? SKIN_TYPE_DATA : ITEM_TYPE_DATA), data);
        if (!skin) {
            pack->SetU32(record + ITEM_NAME_TEXT, 5000 + id);
            pack->SetU32(record + ITEM_RARITY, 2);
        } else {
            pack->SetU32(record + 60, 5000 + id);
        }
        return record;
    };
    gear(25, SWORD, ConstItem::ITEM_TYPE_WEAPON, 0, 5);
    gear(25, HARPOON, ConstItem::ITEM_TYPE_WEAPON, 0, 17);
    gear(25, COAT, ConstItem::ITEM_TYPE_ARMOR, 3, 2);
    gear(25, RUNE, ConstItem::ITEM_TYPE_UPGRADE_COMPONENT, 0, 0);
    gear(49, SWORD_SKIN, ConstItem::ITEM_TYPE_WEAPON, 0, 5);
    gear(49, COAT_SKIN, ConstItem::ITEM_TYPE_ARMOR, 3, 2);
    gear(49, HEAVY_COAT_SKIN, ConstItem::ITEM_TYPE_ARMOR, 3, 3);
    add(47, SKILL, u"Skills.Fireball", RECORD_HEADER_BYTES);
    add(37, POI, u"Places.Mill", RECORD_HEADER_BYTES);
    add(65, OBJECTIVE, u"Wvw.Keep", RECORD_HEADER_BYTES);
    add(30, MAP, u"Maps.Border", RECORD_HEADER_BYTES);
    const uint32_t recipe = add(11, RECIPE, u"Recipes.Bread", RECIPE_RECORD_BYTES);
    pack->SetU32(recipe + RECIPE_NAME_TEXT, 5700);
}

}  // namespace DlTest
