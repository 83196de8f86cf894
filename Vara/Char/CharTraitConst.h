#pragma once
// Trait, proficiency and skill-slot constants.

#include <cstdint>

// Whether a trait's profession mask (u16 at byte 52, bits 7-15) excludes the profession.
bool ConstCharTraitExcludesProfession(uint32_t profession, const void* traitDef);
uint32_t ConstCharTraitTierForSlot(uint32_t slotIndex);
uint32_t ConstCharTraitTierFirstSlot(uint32_t tier);
uint32_t ConstCharTraitTierOfCount(uint32_t count);
uint32_t ConstCharTraitTierText(uint32_t tier);  // 0 for tier 0
uint32_t ConstCharTraitLineText(uint32_t line);  // lines 0-69
bool ConstCharProficiencyHas(uint32_t weaponType, uint32_t mask);
bool ConstCharProficiencyHasEither(uint32_t weaponType, uint32_t mainHandMask, uint32_t offHandMask);
// The palette slot value of a skill-bar slot (standard, and with the transformation slots).
uint32_t ConstCharSkillSlotIndex(uint32_t slotType);
uint32_t ConstCharSkillSlotIndexEx(uint32_t slotType);
uint32_t ConstCharSkillSlotText(uint32_t slotType);  // 0 for slots without a text
uint32_t ConstCharMapFourWayA(uint32_t value);       // 0->2, 1->3, 2->0, 3->1
uint32_t ConstCharMapFourWayB(uint32_t value);       // 0->3, 1->0, 2->2, 3->1

// Award tiers from their content record: a list of 12-byte entries whose
// first word is the tier's threshold.
uint32_t ConstCharAwardTierValue(uint32_t tier);      // 0 without the tier
uint32_t ConstCharAwardTierOf(uint32_t value);        // the first tier above the value, else the last
