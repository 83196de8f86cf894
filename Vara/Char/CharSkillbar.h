#pragma once
// The skill-palette rules: which skill a skill-bar slot holds, found in the
// skill-palette records of the content by asking an owner query about the
// character (the skill bar answers for a character, the kennel for a pet).
// Palettes, skills and items are content records (ContentSchema); the
// functions answer null for a missing or damaged record.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/Char/CharCommon.h"

constexpr uint32_t SKILLBAR_COMMON_PALETTES = 35;  // palette 0 is the downed palette
constexpr uint32_t SKILLBAR_SLOTS = 19;
constexpr uint32_t SKILLBAR_WEAPON_TYPE_NONE = 24;

enum ESkillPaletteType : uint32_t {
    SKILL_PALETTE_ELITE = 1,
    SKILL_PALETTE_HEAL = 4,
    SKILL_PALETTE_PROFESSION = 7,
    SKILL_PALETTE_UTILITY = 9,
    SKILL_PALETTE_ANY_SLOT = 10,
    SKILL_PALETTE_TRANSFORMATION = 11,
};

// What the palette rules ask about the owner character and its player.
class ISkillbarOwner {
public:
    virtual bool HasEnduranceForSkill(const void* skill) const = 0;
    virtual bool HasHealthForSkill(const void* skill) const = 0;
    virtual bool HasResourceForSkill(const void* skill) const = 0;
    virtual bool HasSlot10Skill() const = 0;
    virtual bool IsSkillReady(const void* skill) const = 0;
    virtual bool QueryOwner3(uint32_t action, uint32_t a, uint32_t b) const = 0;
    virtual uint32_t GetLocale() const = 0;  // ECharLocale
    virtual uint32_t GetStanceClass() const = 0;
    virtual uint32_t GetEffectiveLevel() const = 0;
    virtual uint32_t GetLevel() const = 0;
    virtual uint32_t IsMapNonDefaultMode() const = 0;  // 0 or 1
    virtual const void* GetItemPalette1() const = 0;   // gathering tool
    virtual const void* GetItemPalette2() const = 0;   // active main hand
    virtual uint32_t GetItemWeaponType2() const = 0;
    virtual const void* GetItemPalette3() const = 0;  // active off hand
    virtual uint32_t GetItemWeaponType3() const = 0;
    virtual uint32_t GetCoreStatsProfession() const = 0;
    virtual uint32_t GetProfession() const = 0;
    virtual uint32_t GetContentWord1() const = 0;  // a rank
    virtual uint32_t GetContentWord2() const = 0;  // a content reference
    virtual const void* GetSlotSkill(uint32_t slot) const = 0;
    virtual const void* GetBuildPalette(uint32_t slot, uint32_t locale) const = 0;
    virtual const void* GetBuildPaletteForSlot(uint32_t slot) const = 0;
    virtual bool HasEffect(uint32_t effectId) const = 0;
    virtual bool AllowFlaggedPalettes() const = 0;
    virtual bool IsDeveloperView() const = 0;
    virtual bool IsDowned() const = 0;
    virtual bool PlayerHasSkill(const void* skill) const = 0;
    virtual bool PlayerHasRequirementA(uint32_t id) const = 0;
    virtual bool PlayerHasRequirementB(uint32_t id) const = 0;
    virtual bool PlayerHasRequirementC(uint32_t id) const = 0;
    // Whether the player's trait (a trait record) is active and its
    // specialization (a specialization record) chosen; none for others.
    virtual bool PlayerHasActiveTrait(const void* trait) const { (void)trait; return false; }
    virtual bool PlayerHasSpecialization(const void* specialization) const { (void)specialization; return false; }

protected:
    ~ISkillbarOwner() = default;
};

// Forwards every question to a wrapped query; the adapters below replace some.
class CSkillbarOwnerForward : public ISkillbarOwner {
public:
    explicit CSkillbarOwnerForward(const ISkillbarOwner& inner) : m_inner(inner) {}
    bool HasEnduranceForSkill(const void* skill) const override { return m_inner.HasEnduranceForSkill(skill); }
    bool HasHealthForSkill(const void* skill) const override { return m_inner.HasHealthForSkill(skill); }
    bool HasResourceForSkill(const void* skill) const override { return m_inner.HasResourceForSkill(skill); }
    bool HasSlot10Skill() const override { return m_inner.HasSlot10Skill(); }
    bool IsSkillReady(const void* skill) const override { return m_inner.IsSkillReady(skill); }
    bool QueryOwner3(uint32_t action, uint32_t a, uint32_t b) const override {
        return m_inner.QueryOwner3(action, a, b);
    }
    uint32_t GetLocale() const override { return m_inner.GetLocale(); }
    uint32_t GetStanceClass() const override { return m_inner.GetStanceClass(); }
    uint32_t GetEffectiveLevel() const override { return m_inner.GetEffectiveLevel(); }
    uint32_t GetLevel() const override { return m_inner.GetLevel(); }
    uint32_t IsMapNonDefaultMode() const override { return m_inner.IsMapNonDefaultMode(); }
    const void* GetItemPalette1() const override { return m_inner.GetItemPalette1(); }
    const void* GetItemPalette2() const override { return m_inner.GetItemPalette2(); }
    uint32_t GetItemWeaponType2() const override { return m_inner.GetItemWeaponType2(); }
    const void* GetItemPalette3() const override { return m_inner.GetItemPalette3(); }
    uint32_t GetItemWeaponType3() const override { return m_inner.GetItemWeaponType3(); }
    uint32_t GetCoreStatsProfession() const override { return m_inner.GetCoreStatsProfession(); }
    uint32_t GetProfession() const override { return m_inner.GetProfession(); }
    uint32_t GetContentWord1() const override { return m_inner.GetContentWord1(); }
    uint32_t GetContentWord2() const override { return m_inner.GetContentWord2(); }
    const void* GetSlotSkill(uint32_t slot) const override { return m_inner.GetSlotSkill(slot); }
    const void* GetBuildPalette(uint32_t slot, uint32_t locale) const override {
        return m_inner.GetBuildPalette(slot, locale);
    }
    // Asks the build palette with this query's locale, so an adapter's locale holds.
    const void* GetBuildPaletteForSlot(uint32_t slot) const override { return GetBuildPalette(slot, GetLocale()); }
    bool HasEffect(uint32_t effectId) const override { return m_inner.HasEffect(effectId); }
    bool AllowFlaggedPalettes() const override { return m_inner.AllowFlaggedPalettes(); }
    bool IsDeveloperView() const override { return m_inner.IsDeveloperView(); }
    bool IsDowned() const override { return m_inner.IsDowned(); }
    bool PlayerHasSkill(const void* skill) const override { return m_inner.PlayerHasSkill(skill); }
    bool PlayerHasRequirementA(uint32_t id) const override { return m_inner.PlayerHasRequirementA(id); }
    bool PlayerHasRequirementB(uint32_t id) const override { return m_inner.PlayerHasRequirementB(id); }
    bool PlayerHasRequirementC(uint32_t id) const override { return m_inner.PlayerHasRequirementC(id); }
    bool PlayerHasActiveTrait(const void* trait) const override { return m_inner.PlayerHasActiveTrait(trait); }
    bool PlayerHasSpecialization(const void* specialization) const override {
        return m_inner.PlayerHasSpecialization(specialization);
    }

private:
    const ISkillbarOwner& m_inner;
};

// The wrapped query with its locale replaced.
class CSkillbarOwnerLocale : public CSkillbarOwnerForward {
public:
    CSkillbarOwnerLocale(const ISkillbarOwner& inner, uint32_t locale)
        : CSkillbarOwnerForward(inner), m_locale(locale) {}
    uint32_t GetLocale() const override { return m_locale; }

private:
    uint32_t m_locale;
};

// The wrapped query holding one item in both hands, with its locale
// replaced; every skill counts as the player's.
class CSkillbarOwnerItem : public CSkillbarOwnerLocale {
public:
    CSkillbarOwnerItem(const ISkillbarOwner& inner, uint32_t locale, const void* item);
    const void* GetItemPalette2() const override { return m_palette; }
    uint32_t GetItemWeaponType2() const override { return m_weaponType; }
    const void* GetItemPalette3() const override { return m_palette; }
    uint32_t GetItemWeaponType3() const override { return m_weaponType; }
    bool PlayerHasSkill(const void*) const override { return true; }

private:
    const void* m_palette;
    uint32_t m_weaponType;
};

namespace CharSkillbar {

// Whether a candidate's weapon type condition holds for the weapon type the
// owner holds (none: any weapon; 25: no weapon or that type).
bool WeaponTypeMatches(uint32_t wanted, uint32_t held);
// The cached common palette (found by its Guid on first use).
const void* GetCommonSkillPalette(const void* (&palettes)[SKILLBAR_COMMON_PALETTES], uint32_t index);
// The palette's slot entry for the bar slot (0-18), or null.
const void* FindPaletteSlotEntry(const void* palette, uint32_t slot, const ISkillbarOwner& query);
// The first candidate skill of the slot's entry whose conditions hold, or null.
const void* FindPaletteSkill(const void* palette, uint32_t slot, const ISkillbarOwner& query);
const void* GetPaletteSkillForSlot(const void* palette, uint32_t slot, const ISkillbarOwner& query);
const void* GetDefaultSlotPalette(uint32_t slot, const ISkillbarOwner& query);
const void* GetDefaultSlotSkill(uint32_t slot, const ISkillbarOwner& query);
const void* GetSlotSkillOrDefault(uint32_t slot, const ISkillbarOwner& query);
// Every skill the slot's entries of the palette can hold now, in palette
// order, for the skill tooltip's pages: a usable candidate whose chain of
// predecessors is usable too, once each. Chain and alternative skills are
// all kept; of the first skills only one: the first, unless a later one
// needs a trait and it does not. Appended to pages (which may hold skills).
void GetPaletteSlotSkills(const void* palette, uint32_t slot, const ISkillbarOwner& query,
                          TArray<const void*>* pages);
// The skill of an elite, heal, profession or utility palette's own slot, in the locale.
const void* GetPaletteSkill(const void* palette, const ISkillbarOwner& query, uint32_t locale);
// Slots 12-16: the companion skill of the standard skill in slot - 12.
const void* GetCompanionSkill(uint32_t slot, const ISkillbarOwner& query);
bool SkillIsAttack(const void* skill);
// Whether a weapon-slot skill (slots 5-9) has skill flag bit 28 or 29 (A), bit 26 (B).
bool WeaponSkillHasFlagA(const ISkillbarOwner& query);
bool WeaponSkillHasFlagB(const ISkillbarOwner& query);
const void* GetItemSkillPalette(const void* item);
uint32_t GetItemWeaponType(const void* item);

}  // namespace CharSkillbar
