// Item names and type names as coded text.

#include "Vara/Ui/Services/Item/IsTextEncode.h"

#include <iterator>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Text/TextApi.h"
#include "Vara/World/Item/ItCliItem.h"

namespace Ui {

namespace {

// Maps item definitions to coded text through fixed tables of text ids and builds the display
// name. IsTextEncodeItemName applies the parts from the inside out: the name or its override, then
// the bracketed suffix, then count and colour. IsTextEncodeItemTypeName picks by item type and
// hands over to the armour, trinket and weapon lookups, which share the bounds check in FromTable.
// Skins have their own path, since their armour names take the weight name as a parameter. The
// tables are indexed directly by definition values, so their order must follow those numbers.
constexpr uint32_t RARITY_NAMES[ConstItem::ITEM_RARITIES] = {48078, 46655, 46343, 49144, 48590, 47605, 216688, 46362};
// By slot: the first row for a weighted armour, the second for weight 0.
constexpr uint32_t ARMOR_SLOT_NAMES[2][ConstItem::ITEM_ARMOR_TYPES] = {
    {49002, 47076, 47808, 48527, 48527, 46889, 47648, 46299},
    {47993, 47256, 48064, 48916, 48916, 48469, 49001, 46485},
};
constexpr uint32_t ARMOR_WEIGHT_NAMES[ConstItem::ITEM_ARMOR_WEIGHT_CLASSES] = {46666, 49358, 46962, 46929};
constexpr uint32_t TRINKET_NAMES[ConstItem::ITEM_TRINKET_TYPES] = {48650, 48972, 47229};
// Weapon types 0 to 25 (the last two pairs share their names).
constexpr uint32_t WEAPON_TYPE_NAMES[] = {47013, 48328, 46786, 46805, 47410, 46405, 48910, 47580, 47681,
                                          49125, 48484, 46333, 49339, 48500, 49075, 47108, 48345, 48154,
                                          46981, 48854, 48494, 47180, 46714, 46714, 46522, 46522};

// Skin armour slot names (the weight name their parameter), by slot: the
// first row for a weighted skin, the second for weight 0; weight names of
// skins by weight class; gathering-tool kinds.
constexpr uint32_t SKIN_ARMOR_SLOT_NAMES[2][ConstItem::ITEM_ARMOR_TYPES] = {
    {300464, 300465, 300460, 300459, 300463, 300462, 300457, 46299},
    {47993, 47256, 48064, 48916, 48916, 48469, 49001, 46485},
};
constexpr uint32_t SKIN_WEIGHT_NAMES[ConstItem::ITEM_ARMOR_WEIGHT_CLASSES] = {46937, 47677, 46927, 48516};
// The three tool kinds share one text; the table still bounds the index, so a kind of 3 or more
// reads as unnamed.
constexpr uint32_t TOOL_SKIN_NAMES[3] = {49475, 49475, 49475};
constexpr uint32_t TEXT_BACK_SKIN = 300517;

constexpr uint32_t TEXT_BACK = 237414;
constexpr uint32_t TEXT_CONSUMABLE_KIND_6 = 248500;
constexpr uint32_t TEXT_CONSUMABLE = 103018;
constexpr uint32_t TEXT_MINI_PET = 237413;
constexpr uint32_t TEXT_TRAIT_GUIDE = 47314;
constexpr uint32_t TEXT_TROPHY = 183178;

// Definition flags that give a name its suffix, and those that withhold it.
constexpr uint32_t DEF_FLAGS_SUFFIX = 0x10 | 0x20;
constexpr uint32_t DEF_FLAGS_NO_SUFFIX = 0x02 | 0x04 | 0x08 | 0x40 | 0x80;

constexpr uint32_t CONSUMABLE_UNLOCK = 10;
constexpr uint32_t UNLOCK_RECIPE = 2;

// N is deduced from the array, so the bound follows the table when a row is added. An index
// outside it is reported under the name in what and yields the unnamed text.
template <size_t N>
TextCoded FromTable(const uint32_t (&table)[N], uint32_t index, const char* what) {
    DATA_CHECK(index < N, TextEncodeStr(IS_TEXT_UNNAMED), "item text: %s %u is outside its table", what, index);
    return TextEncodeStr(table[index]);
}

TextParam Colour(const char16_t* text) { return TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(text)); }

}  // namespace

TextCoded IsTextEncodeItemName(const ItemConstDef& def, const ItemConstDef* skin, TextCoded name, uint32_t count,
                               TextCoded nameOverride, uint32_t flags) {
    // The override replaces the name but still gets the suffix, count and colour below.
    TextCoded text = !nameOverride.IsEmpty() ? nameOverride : name;
    // With neither a name nor an override the unnamed text returns at once, without suffix, count
    // or colour.
    if (text.IsEmpty())
        return TextEncodeStr(IS_TEXT_UNNAMED);
    // A suffix needs one of the granting flags and none of the withholding ones. Flags 0x10 give
    // it; 0x12 do not, because 0x02 withholds it.
    if ((def.flags & DEF_FLAGS_SUFFIX) && !(def.flags & DEF_FLAGS_NO_SUFFIX) && !(flags & IS_NAME_NO_SUFFIX)) {
        const TextCoded suffix =
            TextEncodeStrWithParams(IS_TEXT_BRACKETS, {TextParam::Coded(13, TextEncodeStr(IS_TEXT_FLAG_SUFFIX))});
        text = TextEncodeStrWithParams(IS_TEXT_JOIN, {TextParam::Coded(13, text), TextParam::Coded(14, suffix)});
    }
    // Must come before both the plain and the coloured branch, as each picks its text by whether
    // count exceeds 1.
    if (flags & IS_NAME_NO_COUNT)
        count = 1;
    if (flags & IS_NAME_PLAIN) {
        // A count of 0 is treated like 1, so an empty stack shows the bare name and not a zero.
        if (count <= 1)
            return text;
        return TextEncodeStrWithParams(IS_TEXT_COUNT_NAME,
                                       {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, count), TextParam::Coded(13, text)});
    }
    const char16_t* colour = ItemConstGetRarityColorText(def, skin, (flags & IS_NAME_SECOND_COLORS) != 0);
    if (count <= 1)
        return TextEncodeStrWithParams(IS_TEXT_COLORED_NAME, {Colour(colour), TextParam::Coded(14, text)});
    return TextEncodeStrWithParams(IS_TEXT_COLORED_COUNT_NAME,
                                   {Colour(colour), TextParam::Number(TEXT_PARAM_NUMBER_FIRST, count),
                                    TextParam::Coded(14, text)});
}

TextCoded IsTextEncodeItemObjectName(const ItemClient::CItem* item, uint32_t flags) {
    ASSERTMSG(item, "item != NULL");
    // The skin definition is a local that IsTextEncodeItemName is given by pointer. If the record
    // is absent or cannot be read, null is passed and the item's definition alone decides the
    // colour.
    ItemConstDef skin;
    const void* skinRecord = item->GetSkinDef();
    const bool hasSkin = skinRecord && ItemConstReadDef(skinRecord, &skin);
    return IsTextEncodeItemName(item->GetDef(), hasSkin ? &skin : nullptr, item->GetName(), item->GetStackQuantity(),
                                TextCoded(), flags);
}

TextCoded IsTextEncodeItemObjectNameDefault(const ItemClient::CItem* item) { return IsTextEncodeItemObjectName(item, 0); }

TextCoded IsTextEncodeItemTypeName(const ItemConstDef& def) {
    switch (def.itemType) {
        case ConstItem::ITEM_TYPE_ARMOR:
            return IsTextEncodeArmorSlotName(def.weightClass, def.armorType);
        case ConstItem::ITEM_TYPE_BACK:
            return TextEncodeStr(TEXT_BACK);
        case ConstItem::ITEM_TYPE_CONSUMABLE:
            // Consumable kind 6 has a text of its own; the others share one with containers,
            // gizmos and tools.
            return TextEncodeStr(def.consumableType == 6 ? TEXT_CONSUMABLE_KIND_6 : TEXT_CONSUMABLE);
        case ConstItem::ITEM_TYPE_CONTAINER:
        case ConstItem::ITEM_TYPE_GIZMO:
        case ConstItem::ITEM_TYPE_TOOL:
            return TextEncodeStr(TEXT_CONSUMABLE);
        case ConstItem::ITEM_TYPE_MINI_PET:
            return TextEncodeStr(TEXT_MINI_PET);
        case ConstItem::ITEM_TYPE_TRAIT_GUIDE:
            return TextEncodeStr(TEXT_TRAIT_GUIDE);
        case ConstItem::ITEM_TYPE_TRINKET:
            return IsTextEncodeTrinketName(def.trinketType);
        case ConstItem::ITEM_TYPE_TROPHY:
            return TextEncodeStr(TEXT_TROPHY);
        case ConstItem::ITEM_TYPE_WEAPON:
            return IsTextEncodeWeaponTypeName(def.weaponType);
        default:
            // Bags, gathering tools, upgrade components and types the
            // tables do not know.
            DataCheckFailed(__FILE__, __LINE__, "item text: item type %u has no type name", def.itemType);
            return TextEncodeStr(IS_TEXT_UNNAMED);
    }
}

TextCoded IsTextEncodeRarityName(uint32_t rarity) { return FromTable(RARITY_NAMES, rarity, "rarity"); }

TextCoded IsTextEncodeWeaponTypeName(uint32_t weaponType) {
    return FromTable(WEAPON_TYPE_NAMES, weaponType, "weapon type");
}

TextCoded IsTextEncodeArmorWeightName(uint32_t weightClass) {
    return FromTable(ARMOR_WEIGHT_NAMES, weightClass, "armor weight");
}

TextCoded IsTextEncodeArmorSlotName(uint32_t weightClass, uint32_t slot) {
    // Weight class 0 selects the second row, and any other weight the first. Slot 0 therefore
    // reads 49002 for weight 2 and 47993 for weight 0. The weight itself is not range-checked here
    // because it only chooses between the two rows.
    return FromTable(ARMOR_SLOT_NAMES[weightClass == 0 ? 1 : 0], slot, "armor slot");
}

TextCoded IsTextEncodeTrinketName(uint32_t trinketType) {
    return FromTable(TRINKET_NAMES, trinketType, "trinket kind");
}

TextCoded IsTextEncodeSkinTypeName(const ItemConstDef& skin) {
    switch (skin.itemType) {
        case ConstItem::ITEM_TYPE_ARMOR: {
            const uint32_t row = skin.weightClass == 0 ? 1 : 0;
            // Two tables are indexed directly below, so both the slot and the weight class must be
            // checked here first. A failure in either gives the unnamed text.
            DATA_CHECK(skin.armorType < ConstItem::ITEM_ARMOR_TYPES &&
                           skin.weightClass < ConstItem::ITEM_ARMOR_WEIGHT_CLASSES,
                       TextEncodeStr(IS_TEXT_UNNAMED), "item text: skin armor slot %u weight %u outside the tables",
                       skin.armorType, skin.weightClass);
            // The weight name is passed for both rows, including the weight 0 row, whose ids are
            // the same as in ARMOR_SLOT_NAMES.
            return TextEncodeStrWithParams(SKIN_ARMOR_SLOT_NAMES[row][skin.armorType],
                                           {TextParam::Coded(13, TextEncodeStr(SKIN_WEIGHT_NAMES[skin.weightClass]))});
        }
        case ConstItem::ITEM_TYPE_BACK:
            return TextEncodeStr(TEXT_BACK_SKIN);
        case ConstItem::ITEM_TYPE_GATHERING:
            return FromTable(TOOL_SKIN_NAMES, skin.kindSubType, "gathering tool kind");
        case ConstItem::ITEM_TYPE_WEAPON:
            return IsTextEncodeWeaponTypeName(skin.weaponType);
        default:
            // Unlike the item type names, an unlisted skin type gives an empty text and reports
            // nothing, so the caller can leave the line out.
            return TextCoded();
    }
}

const char16_t* IsTextEncodeHighlightColor() { return ItemConstGetRarityTextByIndex(2, false); }

const char16_t* IsTextEncodeFlagColor(const void* pointer) {
    // Only whether the pointer is null matters; it is not dereferenced. Non-null gives the same
    // colour as the highlight.
    return ItemConstGetRarityTextByIndex(pointer ? 2 : 0, false);
}

// The unlocked pointer is part of the test: a recipe unlock whose record is missing does not count
// as one.
bool IsTextEncodeIsRecipeUnlock(const ItemConstDef& def) {
    return def.itemType == ConstItem::ITEM_TYPE_CONSUMABLE && def.consumableType == CONSUMABLE_UNLOCK &&
           def.unlockType == UNLOCK_RECIPE && def.unlocked != nullptr;
}

uint32_t IsTextEncodeProfessionFlag(uint32_t profession) {
    // Indexed by profession, with entry 0 a filler so that the number can be used as it is;
    // profession 2 gives 0x4000. The nine bits run from 0x80 to 0x8000 and so stay clear of the
    // race bits in 0x7C.
    static constexpr uint32_t FLAGS[] = {0, 0x200, 0x4000, 0x80, 0x1000, 0x2000, 0x100, 0x400, 0x800, 0x8000};
    DATA_CHECK(profession >= 1 && profession < std::size(FLAGS), 0u, "item text: profession %u has no restriction bit",
               profession);
    return FLAGS[profession];
}

}  // namespace Ui
