#pragma once
// The buff side of a skill record (content type 47): the record names a
// buff block, which carries the buff's flags, status key, category,
// stacking kind and its counted list of modifiers. Offsets are bytes.

#include <cstdint>

#include "Vara/Content/ContentSchema.h"

namespace CombatSchema {

// Slot of the skill record: its buff block (0: the skill is no buff), laid
// out with the record's other fields.
constexpr uint32_t SKILL_BUFF = ContentSchema::SKILL_BUFF;

constexpr uint32_t BUFF_FLAGS = 0;           // u32
constexpr uint32_t BUFF_STATUS_KEY = 4;      // u32
constexpr uint32_t BUFF_CATEGORY = 8;        // u32
constexpr uint32_t BUFF_STACKING = 12;       // u32
constexpr uint32_t BUFF_MODIFIERS = 16;      // slot: modifier entries
constexpr uint32_t BUFF_MODIFIER_COUNT = 20; // u32
// The skills related to the buff that its tooltip previews (a related-skill
// list, ContentSchema::RELATED_*; 0 none); bytes 28 to 31 are 0.
constexpr uint32_t BUFF_RELATED_SKILLS = 24;  // slot
// The buff's descriptions: entries of one u32 text id each; the first is
// the text that says what the buff does.
constexpr uint32_t BUFF_DESCRIPTIONS = 32;       // slot: description entries
constexpr uint32_t BUFF_DESCRIPTION_COUNT = 36;  // u32
constexpr uint32_t BUFF_DESCRIPTION_BYTES = 4;
constexpr uint32_t BUFF_BYTES = 40;

// A modifier entry, kept in the buff block's array.
constexpr uint32_t MODIFIER_FORMULA = 0;  // u32 formula type (0 to 13)
constexpr uint32_t MODIFIER_BASE = 4;     // float
constexpr uint32_t MODIFIER_COEFF1 = 8;   // float
constexpr uint32_t MODIFIER_COEFF2 = 12;  // float
constexpr uint32_t MODIFIER_EVAL_TYPE = 16;    // u32 the statistic it changes (0 to 104)
constexpr uint32_t MODIFIER_FLAGS = 20;        // u32
constexpr uint32_t MODIFIER_SKILL_FILTER = 24; // slot: the skill it is limited to (0 none)
constexpr uint32_t MODIFIER_CONTEXT = 28;      // u32 the game mode it applies in (CombatContextApplies; 0 always)
constexpr uint32_t MODIFIER_BYTES = 32;
// A modifier with this flag is its buff's last one that counts.
constexpr uint32_t MODIFIER_FLAG_STOP = 0x1;
// Bits 1 and 2 of the flags are the buffs the modifier needs on its
// combatant (COMBAT_REQUIRE_CATEGORY_0 and _2, CombatBuffRequirementMet).

}  // namespace CombatSchema
