#pragma once
// Items for the Orrowin forge written with the content pack builder (type,
// rarity, flags and the sub-types in their type data), and the server's
// recipe entries (message 413) over them. The tests and vl2-charplay share
// these writers.

#include <cstdint>
#include <string>
#include <vector>

#include "Vara/Char/Cli/CharCliOrrowin.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "tests/Peers/MsgPeer.h"

namespace chartest {

// Armor of types 2 and 3 (weight class 1), a weapon of type 5, a trinket of
// type 1, all of rarity 4, and an item the forge refuses.
constexpr uint32_t FORGE_ARMOR_2 = 1, FORGE_ARMOR_3 = 2, FORGE_WEAPON = 3, FORGE_TRINKET = 4, FORGE_NO_FORGE = 5;

inline void WriteForgeItems(CContentPackBuilder& pack) {
    namespace OS = CharOrrowinSchema;
    const struct {
        uint32_t id, type, subA, subB, flags;
    } items[] = {{FORGE_ARMOR_2, 0, 2, 1, 0}, {FORGE_ARMOR_3, 0, 3, 1, 0}, {FORGE_WEAPON, 18, 5, 0, 0},
                 {FORGE_TRINKET, 15, 1, 0, 0}, {FORGE_NO_FORGE, 0, 2, 1, OS::ITEM_FLAG_NO_FORGE}};
    for (const auto& item : items) {
        const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(
            Content::CONTENT_TYPE_ITEM, 0, nullptr, 0, item.id, nullptr, nullptr, ContentSchema::ITEM_RECORD_BYTES));
        pack.SetU32(record + ContentSchema::ITEM_TYPE, item.type);
        pack.SetU32(record + ContentSchema::ITEM_FLAGS, item.flags);
        pack.SetU32(record + ContentSchema::ITEM_RARITY, 4);
        const uint32_t data = pack.AddBytes(ContentSchema::ITEM_DATA_BYTES);
        pack.SetU32(data + OS::ITEM_DATA_SUB_A, item.subA);
        pack.SetU32(data + OS::ITEM_DATA_SUB_B, item.subB);
        pack.SetLocalSlot(record + ContentSchema::ITEM_TYPE_DATA, data);
    }
}

inline const void* ForgeItem(uint32_t id) { return ContentContext()->FindByDataId(Content::CONTENT_TYPE_ITEM, id); }

// An attributes ingredient's value: item type, rarity, two sub-types.
constexpr uint32_t Attributes(uint32_t itemType, uint32_t rarity, uint32_t a, uint32_t b) {
    return itemType | rarity << 8 | a << 16 | b << 24;
}

struct ForgeIngredientDesc {
    uint8_t type, count;
    uint32_t value;
};
// Armor, weapon and trinket of any type, and the armor item itself.
inline const std::vector<ForgeIngredientDesc> FORGE_ANY_RECIPE = {
    {0, 1, Attributes(0, 4, 8, 4)}, {0, 1, Attributes(18, 4, 24, 0)}, {0, 1, Attributes(15, 4, 3, 0)}, {1, 1, FORGE_ARMOR_2}};
// The same with the exact types.
inline const std::vector<ForgeIngredientDesc> FORGE_EXACT_RECIPE = {
    {0, 1, Attributes(0, 4, 2, 1)}, {0, 1, Attributes(18, 4, 5, 0)}, {0, 1, Attributes(15, 4, 1, 0)}, {1, 1, FORGE_ARMOR_2}};

inline std::string ForgeEntry(uint32_t id, uint8_t match, const std::vector<ForgeIngredientDesc>& ingredients) {
    MsgPeerWriter writer(413);
    writer.Packed(id).Byte(match).Byte(static_cast<uint8_t>(ingredients.size()));
    for (const ForgeIngredientDesc& i : ingredients)
        writer.Byte(i.type).Byte(i.count).Packed(i.value);
    return writer;
}

}  // namespace chartest
