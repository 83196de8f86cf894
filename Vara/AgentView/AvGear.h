#pragma once
// What the character views read of items, skins, skills and buffs: plain
// records that the content layer fills (tests and tools build their own).
// The effects, the equipment and the sound component share them.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Vara/AgentView/AvConst.h"
#include "Vara/AgentView/AvEffectHost.h"
#include "Vara/AgentView/AvGadgetPort.h"
#include "Vara/Composite/Data/CpsColor.h"
#include "Services/Token/Token.h"

namespace AgentView {

constexpr uint32_t AV_EQUIP_SLOTS = 60;

enum : uint32_t {
    AV_ITEM_TYPE_ARMOR = 0,
    AV_ITEM_TYPE_BACK = 1,
    AV_ITEM_TYPE_GATHERING = 6,
    AV_ITEM_TYPE_WEAPON = 18,
};
// Non-weapons take this weapon type in the placement tables.
constexpr uint32_t AV_WEAPON_TYPE_NONE = 24;

// A skin kind that carries idle fidgets.
constexpr uint32_t AV_SKIN_KIND_IDLE_FIDGETS = 7;
// The weapon flag that sends a weapon to the bow hand.
constexpr uint32_t AV_WEAPON_FLAG_BOW_HAND = 0x2;

// One effect of a skill, buff, skin or item definition.
struct AvAttachEntry {
    AvEffectDef effect = 0;
    uint32_t targetKind = 0;  // 1 the character's model, 2 the source agent's
    Token64 attachPoint;
    uint32_t placement = 0;  // 0 to 8
    uint32_t slot = 0;       // 0 to 19
};

// Entry flags of a weapon's aura effects.
enum : uint32_t {
    AV_WEAPON_FX_VARIANT_SET = 0x1,
    AV_WEAPON_FX_VARIANT_CLEAR = 0x2,
    AV_WEAPON_FX_DAY = 0x4,
    AV_WEAPON_FX_NIGHT = 0x8,
};

struct AvWeaponEffectEntry {
    AvEffectDef mainHand = 0;
    AvEffectDef offHand = 0;
    uint32_t flags = 0;
};

// An item definition or an armour skin.
struct AvItemDef {
    uint32_t id = 0;
    const char16_t* name = u"";
    uint32_t itemType = AV_ITEM_TYPE_ARMOR;
    uint32_t weaponType = AV_WEAPON_TYPE_NONE;
    const char16_t* modelFile = nullptr;  // null: no model
    Token64 audioScript;
    uint32_t skinKind = 0;
    bool hidesWhenStowed = false;
    char16_t wieldCode = 0;  // 'b': a bow
    // A bow skin's own string model (null: the built-in string).
    const char16_t* bowStringFile = nullptr;
    uint32_t weaponFlags = 0;
    uint32_t animIndex = 0;  // 0 to 5
    // Armour: its kind (3 and 4 aquatic) and effect; skins: their slot.
    uint32_t armorKind = 0;
    AvEffectDef armorEffect = 0;
    uint32_t equipSlot = AV_EQUIP_SLOTS;
    // Weapons: the footfall effect, the skin's effects, the aura effects and
    // the sound token.
    AvEffectDef footfall = 0;
    const AvAttachEntry* skinEntries = nullptr;
    uint32_t skinEntryCount = 0;
    const AvWeaponEffectEntry* weaponEffects = nullptr;
    uint32_t weaponEffectCount = 0;
    Token64 soundToken;
    // Armour that a composited character wears: the composite piece its
    // skin shows (invalid: none).
    Token64 compositePiece;
};

// An item that the character holds.
struct AvItem {
    const AvItemDef* def = nullptr;
    bool visibleAppearance = true;
    uint32_t locationType = 2;  // 2: equipment
    // The skin shown instead of the item's own (an appearance override's).
    const AvItemDef* skinOverride = nullptr;
    // The colours of the piece's four dye channels (neutral: undyed).
    CompositeColor dyes[4] = {COMPOSITE_COLOR_NEUTRAL, COMPOSITE_COLOR_NEUTRAL, COMPOSITE_COLOR_NEUTRAL,
                              COMPOSITE_COLOR_NEUTRAL};
};

// The skin an item shows: its override when it has one, else its own.
inline const AvItemDef* AvItemSkin(const AvItem* item) {
    return item->skinOverride ? item->skinOverride : item->def;
}

// What an appearance override dresses a character's weapons and back item
// in: the first weapon skin of a weapon's type, and the back skin.
struct AvAppearanceOverride {
    const AvItemDef* const* weaponSkins = nullptr;
    uint32_t weaponSkinCount = 0;
    const AvItemDef* backSkin = nullptr;
};

// The skill-buff flag of a combat-only buff effect.
constexpr uint32_t AV_BUFF_FLAG_COMBAT_ONLY = 0x20;
// A skill as the character's effects read it (AV_SKILL_FLAG_OWN_EFFECTS
// keeps the weapon skin's effects out). World objects read skills as
// AvSkillDef (AvGadgetPort.h).
struct AvCharSkillDef {
    uint32_t id = 0;
    uint32_t flags = 0;
    bool hasBuff = false;
    uint32_t buffFlags = 0;
    const AvAttachEntry* entries = nullptr;
    uint32_t entryCount = 0;
};

// The first attach entry of a slot, or null.
const AvAttachEntry* AvFirstEntry(const AvAttachEntry* entries, uint32_t count, uint32_t slot);

}  // namespace AgentView
