#pragma once
// The body of an item tooltip as coded text: the skin line, the header
// (rarity, weight, type), weapon strength and defence, the attributes
// compared with what the character has equipped, set progress, the
// requirements (level, professions, races, weapon proficiency) and the
// description, each coloured so a player sees at a glance whether the item
// is better, usable or already unlocked.
//
// The character's side (its level, what it may use, its weapon masks, its
// wardrobe and equipment) comes through IIsItemCharacter; without one (not
// a player) the lines that depend on it are left out. Item definitions come
// from content and the server: a type or kind outside the tables reads as
// the description alone, never a fault. Client context thread only.

#include <cstdint>

#include "Engine/Text/TextFormat.h"
#include "Vara/Ui/Services/MaterialIndex/MaterialIndex.h"
#include "Vara/World/Item/ItemConst.h"

namespace ItemClient {
class CItem;
}

namespace Ui {

// The answers a tooltip needs of the character it is shown to.
class IIsItemCharacter {
public:
    virtual uint32_t GetLevel() const = 0;
    virtual uint32_t GetProfession() const = 0;
    // The usability flags of (definition, skin): IS_USE_*.
    virtual uint32_t GetUsability(const ItemConstDef& def, const ItemConstDef* skin) const = 0;
    // The weapon types (bit per type) the character's two hands may hold.
    virtual uint32_t GetWeaponMask(unsigned hand) const = 0;
    // Whether the wardrobe holds the skin (a skin record).
    virtual bool HasSkin(const void* skinRecord) const = 0;
    // A specialization that unlocks the weapon type: its name and the value
    // of its entry; false when none does.
    virtual bool FindWeaponUnlock(uint32_t weaponType, TextCoded* name, uint32_t* value) const = 0;
    // The level off-hand weapons wait for, 0 when the character is not held back.
    virtual uint32_t GetOffHandLevelRestriction() const = 0;

protected:
    ~IIsItemCharacter() = default;
};

// Usability flags.
enum : uint32_t {
    IS_USE_UNUSABLE = 0x01,
    IS_USE_LEVEL = 0x10,
    IS_USE_PROFESSION = 0x40,
    IS_USE_80 = 0x80,
    IS_USE_100 = 0x100,
    IS_USE_RACE = 0x200,
};
constexpr uint32_t IS_USE_BLOCKING = 0x01 | 0x40 | 0x80 | 0x100 | 0x200;

constexpr uint32_t IS_ATTRIBUTES = 11;
// Consumables that unlock something, and the kind of unlock that teaches recipes.
constexpr uint32_t IS_CONSUMABLE_UNLOCK = 10;
constexpr uint32_t IS_UNLOCK_RECIPE = 2;
// The note of an equipped armour piece whose look the character shows.
constexpr uint32_t IS_TEXT_APPEARANCE_SHOWN = 57472;

// An item set an upgrade belongs to, with what the character's equipment reports.
struct IsItemSet {
    TextCoded name;
    uint32_t equipped = 0;            // members the equipment holds
    uint32_t memberCount = 0;
    const TextCoded* memberNames = nullptr;
    const bool* memberEquipped = nullptr;
};

// The inputs of the body builders.
struct IsTooltipInputs {
    const void* statRecord = nullptr;           // the item's attribute set
    const ItemConstDef* upgrade1 = nullptr;
    const ItemConstDef* upgrade2 = nullptr;
    const ItemConstDef* const* infusions = nullptr;
    unsigned infusionCount = 0;
    const IsItemSet* sets = nullptr;             // sets of the upgrades, in that order
    unsigned setCount = 0;
    const IIsItemCharacter* character = nullptr;  // null: not a player
    bool performStatComparison = false;
    const ItemConstDef* compareTo = nullptr;
    TextCoded descriptionOverride;
    // The definition's own texts (empty: it has none): its description, its
    // plain name and its skin's name.
    TextCoded description;
    TextCoded itemName;
    TextCoded skinName;
    // Whether the item wears a skin other than its own.
    bool transmuted = false;
    // A weapon skin's damage kind (5: none).
    uint32_t damageKind = 5;
    bool showUnlockState = false;
    // Consumables of kind 10: whether what they unlock is known already, and
    // a recipe unlock's two counts (equal when there is nothing to count).
    bool unlockKnown = false;
    bool unlockPresent = true;  // false: the unlock record is missing
    uint32_t unlockCounts[2] = {};
    // Mini pets: whether the collection owns it.
    bool miniPetOwned = false;
    // The description of the first bonus effect of the item's attribute set
    // (empty: it carries none).
    TextCoded bonusDescription;
    // Trait guides: the trait's text, whether the character knows the trait
    // already, and whether the account keeps a known trait from being
    // learnt again.
    TextCoded traitText;
    bool traitKnown = false;
    bool traitRelearnRefused = false;
};

// Body builders.
TextCoded IsTextEncodeItemDescription(const ItemClient::CItem* item, const IsTooltipInputs& in);
TextCoded IsTextEncodeItemDefDescription(const ItemConstDef& def, const ItemConstDef* skin, const void* skinRecord,
                                         const IsTooltipInputs& in);

// Line builders.
TextCoded IsTextEncodeItemHeader(const ItemConstDef& def, bool dim, const IIsItemCharacter* character);
// A transmuted item's skin line names the item (plainName) under its skin;
// an untransmuted one names the skin (skinName).
TextCoded IsTextEncodeSkinLine(const void* skinRecord, const ItemConstDef* skin, bool transmuted,
                               TextCoded plainName, TextCoded skinName, const IIsItemCharacter* character,
                               bool showNote);
TextCoded IsTextEncodeRangeCompare(ItemConstRange own, ItemConstRange compare);
TextCoded IsTextEncodeWeaponStrengthLine(const ItemConstDef& def, uint32_t level, bool compare,
                                         ItemConstRange compareRange, uint32_t damageKind);
// The strength line compared with one weapon (not a weapon: compared with
// nothing, the range green), or with a list (the lowest minimum and the
// highest maximum of its weapons; an empty list as none).
TextCoded IsTextEncodeWeaponStrength(const ItemConstDef& def, uint32_t level, const ItemConstDef* compareTo,
                                     uint32_t damageKind);
TextCoded IsTextEncodeWeaponStrengthList(const ItemConstDef& def, uint32_t level, const ItemConstDef* const* compareList,
                                         unsigned count, uint32_t damageKind);
TextCoded IsTextEncodeDefenseLine(const ItemConstDef& def, uint32_t level, bool compare,
                                  const ItemConstDef* compareTo);
TextCoded IsTextEncodeStatLine(uint32_t attribute, uint32_t value, bool performStatComparison,
                               uint32_t compareValue);
TextCoded IsTextEncodePercentStat(uint32_t attribute, float fraction);
TextCoded IsTextEncodeItemStats(const ItemConstDef& def, uint32_t level, const IsTooltipInputs& in);
TextCoded IsTextEncodeUpgradeSetProgress(const IsItemSet& set);
TextCoded IsTextEncodeRequirements(const ItemConstDef& def, const ItemConstDef* skin, const IsTooltipInputs& in);
TextCoded IsTextEncodeProfessionList(uint32_t restrictionMask, bool red);
TextCoded IsTextEncodeRaceList(uint32_t restrictionMask, bool red);
TextCoded IsTextEncodeWeaponProficiency(const ItemConstDef& def, const IIsItemCharacter* character);
TextCoded IsTextEncodeWeaponLevelRestriction(const ItemConstDef& def, const IIsItemCharacter* character);
TextCoded IsTextEncodeWeaponUsability(const ItemConstDef& def, const IIsItemCharacter* character);
// A mini pet's effect: stacks, name, seconds and its third value.
TextCoded IsTextEncodeMinipetEffect(uint32_t stacks, TextCoded name, uint32_t seconds, uint32_t value);

// Crafting: the nine disciplines' required ratings (-1: not used) and the
// character's ratings (-1: it has not the discipline).
TextCoded IsTextEncodeDisciplineList(const int32_t ratings[9], const int32_t characterRatings[9]);
// The disciplines that use the item (an item definition id) or the guild
// upgrade as a material, from the crafting material index; none when
// nothing does.
TextCoded IsTextEncodeMaterialDisciplines(uint32_t itemId, const int32_t characterRatings[9]);
TextCoded IsTextEncodeUpgradeDisciplines(uint32_t upgradeId, const int32_t characterRatings[9]);
// The recipes a recipe-unlock item teaches, discipline by discipline with
// each discipline's distinct ratings lowest first; none when no recipe has
// a discipline.
TextCoded IsTextEncodeUnlockDisciplines(const MaterialRecipe* const* recipes, unsigned count,
                                        const int32_t characterRatings[9]);

}  // namespace Ui
