#pragma once
// Items as the interface names them: the display name in its rarity colour
// with its stack count, and the short type names (rarity, weapon type,
// armour slot and weight, trinket kind) that lists and tooltips show under
// a name. Every function returns coded text in the text engine's scratch
// buffers (valid until the thread's next text operations recycle them).
// Definitions come from content and the server: a type, slot, weight or
// rarity outside the tables reads as the unnamed-item text, never a fault.

#include <cstdint>

#include "Engine/Text/TextFormat.h"
#include "Vara/World/Item/ItemConst.h"

namespace ItemClient {
class CItem;
}

namespace Ui {

// Flags of the name functions.
enum : uint32_t {
    IS_NAME_SECOND_COLORS = 0x1,  // the softer rarity colour table
    IS_NAME_NO_COUNT = 0x2,       // the count is taken as 1
    IS_NAME_PLAIN = 0x4,          // no colour span
    IS_NAME_NO_SUFFIX = 0x8,      // never the suffix of flagged definitions
};

// The texts the names are made of.
constexpr uint32_t IS_TEXT_UNNAMED = 179817;
constexpr uint32_t IS_TEXT_COLORED_NAME = 49467;
constexpr uint32_t IS_TEXT_COLORED_COUNT_NAME = 48954;
constexpr uint32_t IS_TEXT_COUNT_NAME = 278897;
constexpr uint32_t IS_TEXT_JOIN = 122300;
constexpr uint32_t IS_TEXT_BRACKETS = 288610;
constexpr uint32_t IS_TEXT_FLAG_SUFFIX = 163181;
constexpr uint32_t IS_TEXT_COLOR_SPAN = 47773;
constexpr uint32_t IS_TEXT_EMPTY = 49789;

// The display name of an item of the definition (skin may be null; its own
// rarity counts when its flags say so) named name, or the override when it
// is not empty.
TextCoded IsTextEncodeItemName(const ItemConstDef& def, const ItemConstDef* skin, TextCoded name, uint32_t count,
                               TextCoded nameOverride, uint32_t flags);
// An item object's: its definition, skin, name and stack count.
TextCoded IsTextEncodeItemObjectName(const ItemClient::CItem* item, uint32_t flags);
TextCoded IsTextEncodeItemObjectNameDefault(const ItemClient::CItem* item);

// Type names.
TextCoded IsTextEncodeItemTypeName(const ItemConstDef& def);
TextCoded IsTextEncodeRarityName(uint32_t rarity);
TextCoded IsTextEncodeWeaponTypeName(uint32_t weaponType);
TextCoded IsTextEncodeArmorWeightName(uint32_t weightClass);
TextCoded IsTextEncodeArmorSlotName(uint32_t weightClass, uint32_t slot);
TextCoded IsTextEncodeTrinketName(uint32_t trinketType);
// A skin's type name (a skin read as a definition: its type the skin type);
// empty for skin types without one.
TextCoded IsTextEncodeSkinTypeName(const ItemConstDef& skin);

// Small helpers.
const char16_t* IsTextEncodeHighlightColor();
const char16_t* IsTextEncodeFlagColor(const void* pointer);
bool IsTextEncodeIsRecipeUnlock(const ItemConstDef& def);
inline bool IsTextEncodeHasRaceRestriction(uint32_t flags) { return (flags & 0x7C) != 0; }
// A profession's restriction bit (professions 1 to 9; 0 for any other).
uint32_t IsTextEncodeProfessionFlag(uint32_t profession);

}  // namespace Ui
