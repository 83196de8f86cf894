#pragma once
// The stat scale of a character playing below its level: a table of
// factors indexed by the level difference, from configuration entry 585
// (a record of content type 313) or the record of the sidekick-scale Guid.

#include <cstdint>

// The factor for the character's level and its sidekick level, 0.1 to 2.0;
// 1.0 without a table.
float CharSidekickGetLevelScale(uint32_t level, uint32_t sidekickLevel);

// What the item constants answer for the scaling; until installed every
// stat and power is 0.
class ICharItemScaling {
public:
    // The definition's stat at a level.
    virtual float GetStat(const void* itemDef, uint32_t level) const = 0;
    // The armour or weapon power of the definition's type at a rarity and level.
    virtual float GetPower(const void* itemDef, uint32_t rarity, uint32_t level) const = 0;
    virtual uint32_t GetRarity(const void* itemDef) const = 0;
    // The rarity an item of that rarity counts as across a level difference.
    virtual uint32_t GetRarityForLevels(uint32_t rarity, uint32_t level, uint32_t sidekickLevel) const = 0;
    // The definition's strength pair at a level.
    virtual void GetStrengthPair(const void* itemDef, uint32_t level, float out[2]) const = 0;
    // The raw power of the definition's weapon type at a level, and of the definition itself.
    virtual float GetRawWeaponPower(const void* itemDef, uint32_t level) const = 0;
    virtual float GetOwnRawPower(const void* itemDef) const = 0;
    // The low and high strength of a weapon type at a power.
    virtual void GetStrengthForPower(uint32_t weaponType, float power, float out[2]) const = 0;

protected:
    ~ICharItemScaling() = default;
};
void CharSetItemScaling(const ICharItemScaling* scaling);

// An armour or weapon stat for a character playing at sidekickLevel; 0 for other items.
uint32_t CharSidekickScaleItemStat(uint32_t level, uint32_t sidekickLevel, const void* itemDef);
// The weapon's strength pair at sidekickLevel; {0, 0} for other items.
void CharSidekickScaleWeaponStrength(float out[2], uint32_t level, uint32_t sidekickLevel, const void* itemDef);
